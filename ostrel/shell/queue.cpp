/* UPDATEQUEUE: the print queue's counters, current entry, Item and Count, Ignore and All. */
#include "ostrel/shell/shell.h"

int32_t lQueueCount;
int32_t lQueueCurrent;

int32_t QUEUECURRENT(int32_t lCount, int32_t lSelected, int32_t lPrevious)
{
    if (lCount < 1)
        return 0;
    /* With no current entry, lPrevious is the index of the entry just deleted (so the one that
       followed it now stands there), or 0 for a queue that was empty. */
    int32_t lCurrent = lSelected >= 0 ? lSelected : lPrevious;
    if (lCurrent < 0)
        lCurrent = 0;
    if (lCurrent >= lCount)
        lCurrent = lCount - 1;
    return lCurrent;
}

void UPDATEQUEUE(HWND hDlg)
{
    int32_t lCount = (int32_t)SendDlgItemMessage(hDlg, IDC_QUEUE, CB_GETCOUNT, 0, 0);
    lQueueCount = lCount < 0 ? 0 : lCount;
    SetDlgItemInt(hDlg, IDC_COUNT, (UINT)lQueueCount, TRUE);

    int32_t lSelected = (int32_t)SendDlgItemMessage(hDlg, IDC_QUEUE, CB_GETCURSEL, 0, 0);
    lQueueCurrent = QUEUECURRENT(lQueueCount, lSelected, lQueueCurrent);

    EnableWindow(GetDlgItem(hDlg, ID_ALL), lQueueCount >= 2);

    if (lQueueCount >= 1) {
        EnableWindow(GetDlgItem(hDlg, ID_IGNORE), TRUE);
        SetDlgItemInt(hDlg, IDC_ITEM, (UINT)(lQueueCurrent + 1), TRUE);
        SendDlgItemMessage(hDlg, IDC_QUEUE, CB_SETCURSEL, (WPARAM)lQueueCurrent, 0);
    } else {
        lQueueCurrent = 0;
        EnableWindow(GetDlgItem(hDlg, ID_IGNORE), FALSE);
        SetDlgItemInt(hDlg, IDC_ITEM, 0, TRUE);
        SetDlgItemText(hDlg, IDC_QUEUE, "");
    }
}
