// International settings: the decimal separator ([intl] sDecimal).
#pragma once

#include <string>

#include "platform/programs/control/profileio.h"

namespace control {

std::string CurrentDecimal();  // "." when none is set
// One character that is neither a letter, a digit nor a blank; programs use only the first.
Outcome SetDecimal(const std::string& sep);

}  // namespace control
