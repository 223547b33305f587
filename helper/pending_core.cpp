// Helper operations still answered by nothing; each moves to the file of its own kind as it is
// built.

#include "helper/TorvanesHelper.h"

int TorvanesHelper::Action(int, ReferenceTarget*) {
    return 0;
}
void TorvanesHelper::ShowDupNames() {}
