#include "sdk/reference.h"
#include "src/refs/refgraph.h"

DependentIterator::DependentIterator(ReferenceTarget* target)
    : target_(target), targetSerial_(target ? target->HostSerial() : 0) {
    if (target) host::RefGraph::Snapshot(target, makers_);
    losses_ = host::DependentLosses();
}

ReferenceMaker* DependentIterator::Next() {
    // Nothing left the graph since the snapshot: the target and every maker are as they were.
    if (losses_ == host::DependentLosses())
        return next_ < makers_.size() ? makers_[next_++].first : nullptr;
    while (next_ < makers_.size()) {
        auto [maker, serial] = makers_[next_++];
        if (!host::IsLive(target_, targetSerial_)) return nullptr;
        if (host::IsLive(maker, serial) && host::RefGraph::IsDependent(maker, target_))
            return maker;
    }
    return nullptr;
}
