// The built-in profile: what a fresh machine prints with before anyone writes a WIN.INI.
#include "platform/kernel/profile.h"

namespace kernel::profile {

// Every printer's port is named in [ports]: PDF: and TXT: deliver into a folder, FILE: asks for a
// file name, LPT1: goes to the default CUPS queue.
std::string_view DefaultProfile() {
    return "[windows]\n"
           "device=PDF Printer,PDF,PDF:\n"
           "\n"
           "[devices]\n"
           "PDF Printer=PDF,PDF:\n"
           "PostScript Printer=PSCRIPT,FILE:\n"
           "Generic / Text Only=TTY,TXT:\n"
           "CUPS Printer=PSCRIPT,LPT1:\n"
           "\n"
           "[PrinterPorts]\n"
           "PDF Printer=PDF,PDF:,15,45\n"
           "PostScript Printer=PSCRIPT,FILE:,15,45\n"
           "Generic / Text Only=TTY,TXT:,15,45\n"
           "CUPS Printer=PSCRIPT,LPT1:,15,45\n"
           "\n"
           "[ports]\n"
           "PDF:=dir:~/Printed\n"
           "TXT:=dir:~/Printed\n"
           "FILE:=\n"
           "LPT1:=cups\n"
           "\n"
           "[intl]\n"
           "sDecimal=.\n";
}

}  // namespace kernel::profile
