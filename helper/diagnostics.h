#pragma once
// The error report of the helper's operations.

#include "sdk/wstr.h"

class TorvanesHelper;

// Appends "\n", the reference's summary, "\nLastOperation: " with the step's text (step 0 or
// more) and the inner message; sets the operation state to 0, shows the "Reference Error"
// dialog (not in quiet mode), then unloads the reference and ends the bracket when asked.
void ReportHelperError(TorvanesHelper* helper, const WStr& message, BOOL unload, BOOL endBracket,
                       int lastOperation, const MAXException* inner);
