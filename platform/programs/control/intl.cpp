// [intl] sDecimal.
#include "platform/programs/control/intl.h"

namespace control {

// Reads and stores the decimal separator in the profile, giving "." when the entry is missing or
// empty. SetDecimal checks the text before it writes, so a refused separator leaves the old one in
// place.
std::string CurrentDecimal() {
    auto v = ProfileValue("intl", "sDecimal");
    return v && !v->empty() ? *v : ".";
}

Outcome SetDecimal(const std::string& sep) {
    if (sep.empty()) return Outcome::Refused("The decimal separator is empty.");
    if (sep.size() != 1) return Outcome::Refused("The decimal separator must be a single character.");
    unsigned char c = static_cast<unsigned char>(sep[0]);
    // Setting bit 0x20 folds capitals onto small letters ('A', 0x41, becomes 0x61), so one range
    // covers both.
    if (c <= 0x20 || c >= 0x7F || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return Outcome::Refused("\"" + sep + "\" cannot separate decimals: use a mark such as \".\" or \",\".");
    if (!ProfileWrite("intl", "sDecimal", sep.c_str())) return Outcome::Refused(kWriteFailed);
    return Outcome::Fine();
}

}  // namespace control
