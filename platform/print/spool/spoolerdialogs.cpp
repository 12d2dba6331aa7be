// The spooler's own message box and its question for an output file name (PRINTTOFILE, from the
// driver module's resources).
#include <cstdio>
#include <cstring>

#include "platform/print/driver/dialogs.h"
#include "platform/print/driver/printerdevice.h"
#include "win/kernel.h"
#include "win/user.h"

namespace print {
namespace {

// Shows the spooler's problems on stderr and in a message box, and asks for an output file in a
// modal dialog. AskOutputFileName keeps a FileQuestion on its stack and passes its address through
// DialogBoxParam; PrintToFileProc saves that address at WM_INITDIALOG and stores the typed name
// there before ending with IDOK. The caller reads the answer once the dialog has closed.
struct FileQuestion {
    std::string document;
    std::string answer;
};

BOOL PrintToFileProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    static FileQuestion* q;
    switch (msg) {
        case WM_INITDIALOG:
            q = reinterpret_cast<FileQuestion*>(lp);
            // 259 characters and the closing zero fill the 260 bytes of buf below.
            SendDlgItemMessage(dlg, IDC_OUTPUTFILE, EM_LIMITTEXT, 259, 0);
            return TRUE;
        case WM_COMMAND:
            if (wp == IDOK) {
                char buf[260] = {};
                GetDlgItemText(dlg, IDC_OUTPUTFILE, buf, sizeof buf);
                if (!*buf) {
                    MessageBox(dlg, "Type the name of the file to print to.", "Print To File", MB_OK | MB_ICONEXCLAMATION);
                    // The dialog stays open on an empty name, so an IDOK result carries some text.
                    return TRUE;
                }
                q->answer = buf;
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (wp == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void ReportSpoolerProblem(const std::string& text) {
    std::fprintf(stderr, "Print spooler: %s\n", text.c_str());
    MessageBox(0, text.c_str(), "Print Spooler", MB_OK | MB_ICONEXCLAMATION);
}

std::optional<std::string> AskOutputFileName(const std::string& driver, const std::string& document) {
    HMODULE mod = GetModuleHandle(driver.c_str());
    if (!mod) return std::nullopt;
    FileQuestion q{document, {}};
    // Cancel and a dialog that could not be created both end as nullopt.
    if (DialogBoxParam(mod, "PRINTTOFILE", GetActiveWindow(), PrintToFileProc, reinterpret_cast<LPARAM>(&q)) != IDOK)
        return std::nullopt;
    return q.answer;
}

}  // namespace print
