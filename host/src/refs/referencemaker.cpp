#include "sdk/hold.h"
#include "sdk/reference.h"
#include "src/refs/refgraph.h"
#include "src/refs/refrestore.h"

using host::IsLive;
using host::RefGraph;

ReferenceMaker::~ReferenceMaker() {
    RefGraph::ForgetMaker(this);
}

RefResult ReferenceMaker::ReplaceReference(int i, RefTargetHandle target, BOOL delOld) {
    if (i < 0 || i >= NumRefs() || target == this) return REF_FAIL;
    ReferenceTarget* old = GetReference(i);
    if (old == target) return REF_SUCCEED;
    const std::uint64_t oldSerial = old ? old->HostSerial() : 0;
    // Recorded before the maker sees the change, ahead of anything the maker puts itself.
    if (theHold.Holding()) theHold.Put(new host::RefRestore(this, i, old, target));
    RefGraph::SetAndLink(this, i, target);
    if (delOld && old && IsLive(old, oldSerial) && RefGraph::NumDependents(old) == 0)
        old->MaybeAutoDelete();
    return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteReference(int i) {
    return ReplaceReference(i, nullptr, TRUE);
}

RefResult ReferenceMaker::DeleteAllRefs() {
    const std::uint64_t serial = HostSerial();
    // Only a deletion can free the maker, so liveness is asked after each one (a maker may
    // have millions of empty slots).
    for (int i = 0; i < NumRefs(); ++i) {
        if (!GetReference(i)) continue;
        DeleteReference(i);
        if (!IsLive(this, serial)) return REF_SUCCEED;
    }
    // Links that no index accounts for any more (the maker changed its layout on its own).
    for (ReferenceTarget* target : RefGraph::Targets(this)) {
        if (!RefGraph::IsDependent(this, target)) continue;
        RefGraph::Unlink(this, target);
        if (RefGraph::NumDependents(target) == 0) target->MaybeAutoDelete();
        if (!IsLive(this, serial)) break;
    }
    return REF_SUCCEED;
}

int ReferenceMaker::DoEnumDependentsImpl(DependentEnumProc* proc) {
    if (!RefGraph::MarkVisited(proc, this)) return 0;
    int answer = proc->proc(this);
    if (answer == DEP_ENUM_HALT) return 1;
    if (answer == DEP_ENUM_SKIP) return 0;
    auto* target = dynamic_cast<ReferenceTarget*>(this);
    if (!target) return 0;
    const std::uint64_t serial = HostSerial();
    for (auto [maker, makerSerial] : RefGraph::Snapshot(target)) {
        if (!IsLive(target, serial)) break;
        if (!IsLive(maker, makerSerial) || !RefGraph::IsDependent(maker, target)) continue;
        if (maker->DoEnumDependentsImpl(proc)) return 1;
    }
    return 0;
}

namespace host {
void RestoreReference(ReferenceMaker* maker, int i, ReferenceTarget* target) {
    if (maker && maker != target) RefGraph::SetAndLink(maker, i, target, false);
}
} // namespace host
