// The automation protocol's operations, separate from the socket that carries them.
#pragma once

#include <functional>

#include "platform/kernel/json.h"

namespace user::automation {

// Answers one request. Immediate answers go to `reply` before Handle returns; "wait" requests
// answer later, from the idle hook or when their time runs out.
void Handle(const json::Value& request, int client, const std::function<void(json::Value)>& reply);
// Checks pending waits: `idle` when the task is about to block with nothing to do.
void CheckWaits(bool idle);
bool HasWaits();
void DropClient(int client);

json::Value Error(const std::string& why);

}  // namespace user::automation
