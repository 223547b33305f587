#include "sdk/reference.h"

namespace {
bool refMsgsEnabled = true;
}

void DisableRefMsgs() {
    refMsgsEnabled = false;
}
void EnableRefMsgs() {
    refMsgsEnabled = true;
}

namespace host {
bool RefMsgsEnabled() {
    return refMsgsEnabled;
}
} // namespace host

namespace host::test {
void SendChangeTracking(ReferenceTarget* target, bool on) {
    if (target) target->NotifyDependents(FOREVER, on ? 1 : 0, REFMSG_CHANGE_TRACKING);
}
} // namespace host::test
