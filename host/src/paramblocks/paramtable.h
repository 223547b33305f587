#pragma once
// Table edits of a parameter block that the SDK's blocks offer as Insert and that the stand-in's
// own classes need (the list controllers' weights).

#include "sdk/iparamb2.h"

namespace host {

// Inserts num default items of table parameter id at start (0 to the count), marks (id, -1) as
// last notified and sends REFMSG_CHANGE; undoable while holding. Answers the new count, or -1
// for a missing or plain parameter or a start outside the table.
int InsertTableItems(IParamBlock2* pb, ParamID id, int start, int num);

} // namespace host
