#include "sdk/reference.h"

namespace {
std::uint64_t SerialOf(const ReferenceTarget* target) {
    return target ? target->HostSerial() : 0;
}
} // namespace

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
    if (it == map_.end()) return nullptr;
    const Mapping& m = it->second;
    if (!host::IsLive(target, m.originalSerial)) return nullptr;
    if (m.clone && !host::IsLive(m.clone, m.cloneSerial)) return nullptr;
    return m.clone;
}

void RemapDir::AddEntry(ReferenceTarget* original, ReferenceTarget* clone) {
    if (!original) return;
    const Mapping mapping{original->HostSerial(), clone, SerialOf(clone)};
    auto [it, added] = map_.emplace(original, mapping);
    if (added) {
        entries_.emplace_back(original, clone);
        return;
    }
    it->second = mapping;
    for (auto& entry : entries_)
        if (entry.first == original) entry.second = clone;
}

void RemapDir::AddPostPatchProc(PostPatchProc* proc, bool deleteAfter) {
    if (proc) procs_.emplace_back(proc, deleteAfter);
}

void RemapDir::RedirectToClones() {
    // By index: a maker's SetReference may record more entries (they are patched too).
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        auto [original, clone] = entries_[e];
        if (!clone || clone == original || FindMapping(original) != clone) continue;
        const std::uint64_t serial = clone->HostSerial();
        for (int i = 0; host::IsLive(clone, serial) && i < clone->NumRefs(); ++i) {
            ReferenceTarget* target = clone->GetReference(i);
            ReferenceTarget* copy = target ? FindMapping(target) : nullptr;
            if (copy && copy != target) clone->ReplaceReference(i, copy, FALSE);
        }
    }
}

void RemapDir::Backpatch() {
    RedirectToClones();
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

ReferenceTarget* CloneRefHierarchy(ReferenceTarget* target) {
    if (!target) return nullptr;
    RemapDir* remap = host::NewRemapDir();
    ReferenceTarget* clone = remap->CloneRef(target);
    const std::uint64_t serial = SerialOf(clone);
    remap->DeleteThis();
    return clone && host::IsLive(clone, serial) ? clone : nullptr;
}

namespace host {
RemapDir* NewRemapDir() {
    return new RemapDir;
}
} // namespace host
