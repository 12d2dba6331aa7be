// This process's session socket: accepts connections of the same user inside the task's wait,
// reads one framed request per connection and writes back the handler's answer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/session/peer.h"
#include "platform/session/wire.h"

namespace session {

class Server {
public:
    // Answers a request; may run nested message loops (a modal dialog inside a handler), during
    // which further requests are served.
    using Handler = std::function<wire::Packet(const wire::Packet& request, const PeerCredentials& peer)>;

    // Takes ownership of a listening, non-blocking socket and serves it through the event loop.
    Server(int listen_fd, Handler handler);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int refused() const { return refused_; }
    int answered() const { return answered_; }

private:
    struct Conn;
    void OnAccept();
    void OnReadable(int fd);
    void Refuse(Conn& c, const std::string& why, wire::Refusal r, bool answer);
    void Finish(std::unique_ptr<Conn> c);
    void DropStale();

    int listen_fd_ = -1;
    int wait_id_ = 0;
    Handler handler_;
    std::map<int, std::unique_ptr<Conn>> conns_;
    int refused_ = 0;
    int answered_ = 0;
    std::shared_ptr<bool> alive_;
};

// Writes a refusal to the process's event log and to standard error.
void LogRefusal(const std::string& why, pid_t peer);

}  // namespace session
