// The entry of the CUPS client module: its table.
#include "platform/print/spool/cupsclient.h"

extern "C" const print::CupsClient* ost_cups_client() {
    static const print::CupsClient client{print::cups::QueueUsable, print::cups::Submit, print::cups::Queues};
    return &client;
}
