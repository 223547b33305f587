#include <cstdio>

#include "sdk/hold.h"
#include "sdk/reference.h"
#include "src/refs/refgraph.h"
#include "src/refs/refrestore.h"
#include "src/refs/scriptholds.h"

using host::IsLive;
using host::RefGraph;

namespace {
// Deeper nesting than this means messages are echoing in a loop.
constexpr int kMaxNotifyDepth = 64;
int notifyDepth = 0;

struct DepthGuard {
    DepthGuard() { ++notifyDepth; }
    ~DepthGuard() { --notifyDepth; }
};
} // namespace

ReferenceTarget::~ReferenceTarget() {
    RefGraph::ForgetTarget(this);
}

void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    const auto& hooks = host::GetCustAttribContainerHooks();
    if (from && to && hooks.copy && from->GetCustAttribContainer()) hooks.copy(from, to, remap);
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID,
                                            RefMessage message, SClass_ID sclass, BOOL propagate) {
    if (!host::RefMsgsEnabled()) return REF_SUCCEED;
    if (notifyDepth >= kMaxNotifyDepth) {
        std::fprintf(stderr, "host: reference message 0x%x cut off at nesting depth %d\n",
                     static_cast<unsigned>(message), kMaxNotifyDepth);
        return REF_SUCCEED;
    }
    DepthGuard depth;
    const std::uint64_t serial = HostSerial();
    for (auto [maker, makerSerial] : RefGraph::Snapshot(this)) {
        if (!IsLive(this, serial) || !host::RefMsgsEnabled()) break;
        if (!IsLive(maker, makerSerial) || !RefGraph::IsDependent(maker, this)) continue;
        if (sclass != NOTIFY_ALL_SCLASSES && maker->SuperClassID() != sclass) continue;
        PartID part = partID;
        RefResult answer = maker->NotifyRefChanged(changeInt, this, part, message, propagate);
        if (answer == REF_STOP || !propagate || !IsLive(maker, makerSerial)) continue;
        if (auto* relay = dynamic_cast<ReferenceTarget*>(maker))
            relay->NotifyDependents(changeInt, part, message, sclass, propagate);
    }
    return REF_SUCCEED;
}

int ReferenceTarget::DoEnumDependents(DependentEnumProc* proc) {
    RefGraph::ClearVisited(proc);
    return DoEnumDependentsImpl(proc);
}

void ReferenceTarget::TransferReferences(RefTargetHandle newTarget) {
    if (newTarget == this) return;
    const std::uint64_t serial = HostSerial();
    for (auto [maker, makerSerial] : RefGraph::Snapshot(this)) {
        if (!IsLive(this, serial)) return;
        if (maker == newTarget) continue;
        for (int i : RefGraph::IndicesOf(maker, this))
            if (IsLive(maker, makerSerial) && host::ReferenceAt(maker, i) == this &&
                maker->MayTransferReference(i))
                maker->ReplaceReference(i, newTarget, FALSE);
    }
}

void ReferenceTarget::MaybeAutoDelete() {
    if (parked_ || deleting_ || TestAFlag(A_LOCK_TARGET) || RefGraph::NumDependents(this) > 0 ||
        KeptByOwner() || host::HasScriptHold(HostSerial()))
        return;
    DeleteMe();
}

RefResult ReferenceTarget::DeleteMe() {
    if (parked_ || deleting_) return REF_SUCCEED;
    deleting_ = true;
    const std::uint64_t serial = HostSerial();
    // Only the direct dependents hear it: for theirs the sender would not be the one deleted.
    NotifyDependents(FOREVER, PART_ALL, REFMSG_TARGET_DELETED, NOTIFY_ALL_SCLASSES, FALSE);
    if (!IsLive(this, serial)) return REF_SUCCEED;
    for (auto [maker, makerSerial] : RefGraph::Snapshot(this))
        if (IsLive(maker, makerSerial) && IsLive(this, serial))
            RefGraph::NullReferencesTo(maker, this);
    if (!IsLive(this, serial)) return REF_SUCCEED;
    DeleteAllRefs();
    if (!IsLive(this, serial)) return REF_SUCCEED;
    deleting_ = false;
    if (theHold.Holding()) {
        parked_ = true;
        theHold.Put(new host::ParkRestore(this));
    } else {
        DeleteThis();
    }
    return REF_SUCCEED;
}

int ReferenceTarget::NumDependents() const {
    return RefGraph::NumDependents(this);
}
