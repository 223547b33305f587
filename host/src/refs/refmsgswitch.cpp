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
