#pragma once
// Raising the system's errors and showing them to the user in the "Reference Error" dialog.

#include "sdk/reference.h"
#include "sdk/winui.h"
#include "sdk/wstr.h"

// Raises a MAXException (code 0) with text, followed by "\n\n" and the inner exception's
// message when there is one.
[[noreturn]] void ThrowWithCause(const WStr& text, const MAXException* inner);
// Shows text, with "\nLast Operation: " and the string-table text of opId when opId is 0 or
// more, and "\n\n" with the inner message when there is one, as ShowErrorDialog does.
void ReportError(const WStr& text, int opId, const MAXException* inner);
// Unless the host is quiet: stores text with every "\n" turned into "\r\n", sounds the error
// beep and shows the "Reference Error" dialog modally over the host's main window.
void ShowErrorDialog(const WStr& text);
// Whether the host is not in quiet mode (server mode counting as quiet).
bool IsHostNotQuiet();
// The dialog's procedure: fills edit 1023 with the dialog text, closes on OK and WM_CLOSE.
INT_PTR ErrorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The text the dialog shows (the last one stored).
const WStr& GetErrorDialogText();

// A description of target for error texts: its class name, address, superclass and Class_ID,
// and for parameter blocks and one controller class the descriptions of their dependents.
// "NULL" for null; "Unable To Retrieve Data" when anything fails on the way.
WStr DescribeDependents(ReferenceMaker* target);
