// Escape and SetAbortProc: the DC's device answers; a DC without one (the screen) supports none.
#include "platform/gdi/device.h"
#include "win/print.h"

extern "C" {

int Escape(HDC hdc, int escape, int count, LPCSTR in, void* out) {
    gdi::Device* dev = gdi::DeviceOfDC(hdc);
    if (!dev) return 0;
    return dev->Escape(hdc, escape, count, in, out);
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
    return Escape(hdc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(proc), nullptr) > 0 ? 1 : SP_ERROR;
}

}  // extern "C"
