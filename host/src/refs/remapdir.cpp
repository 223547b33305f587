#include "sdk/reference.h"

RemapDir::~RemapDir() {
    for (auto& [proc, deleteAfter] : procs_)
        if (deleteAfter) delete proc;
}

ReferenceTarget* RemapDir::CloneRef(ReferenceTarget* target) {
    if (!target) return nullptr;
    if (ReferenceTarget* clone = FindMapping(target)) return clone;
    ReferenceTarget* clone = target->Clone(*this);
    // Clone may have recorded the mapping itself (through AddEntry).
    if (clone && !FindMapping(target)) AddEntry(target, clone);
    return clone;
}

ReferenceTarget* RemapDir::FindMapping(ReferenceTarget* target) const {
    auto it = map_.find(target);
    return it == map_.end() ? nullptr : it->second;
}

void RemapDir::AddEntry(ReferenceTarget* original, ReferenceTarget* clone) {
    if (!original) return;
    auto [it, added] = map_.emplace(original, clone);
    if (added) {
        entries_.emplace_back(original, clone);
        return;
    }
    it->second = clone;
    for (auto& entry : entries_)
        if (entry.first == original) entry.second = clone;
}

void RemapDir::AddPostPatchProc(PostPatchProc* proc, bool deleteAfter) {
    if (proc) procs_.emplace_back(proc, deleteAfter);
}

void RemapDir::Backpatch() {
    // A proc may add procs; those run in the same pass.
    for (std::size_t i = 0; i < procs_.size(); ++i)
        procs_[i].first->Proc(*this);
    for (auto& [proc, deleteAfter] : procs_)
        if (deleteAfter) delete proc;
    procs_.clear();
}

void RemapDir::DeleteThis() {
    Backpatch();
    delete this;
}

namespace host {
RemapDir* NewRemapDir() {
    return new RemapDir;
}
} // namespace host
