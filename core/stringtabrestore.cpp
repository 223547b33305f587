#include "core/stringtabrestore.h"

#include <utility>

namespace {

// Replaces the strings of `to` with new copies of those of `from`.
void ReplaceWithCopy(WStrTab& to, const WStrTab& from) {
    WStrTab copy = CopyStringTab(from);
    ClearStringTab(to);
    to = std::move(copy);
}

} // namespace

StringTabRestore::StringTabRestore(WStrTab* target)
    : target_(target), undoCopy_(CopyStringTab(*target)) {}

StringTabRestore::~StringTabRestore() {
    ClearStringTab(undoCopy_);
    ClearStringTab(redoCopy_);
}

void StringTabRestore::Restore(int isUndo) {
    if (isUndo) ReplaceWithCopy(redoCopy_, *target_);
    ReplaceWithCopy(*target_, undoCopy_);
}

void StringTabRestore::Redo() {
    ReplaceWithCopy(*target_, redoCopy_);
}
