#include "sdk/reference.h"
#include "src/refs/refgraph.h"

DependentIterator::DependentIterator(ReferenceTarget* target)
    : target_(target), targetSerial_(target ? target->HostSerial() : 0) {
    if (target) host::RefGraph::Snapshot(target, makers_);
}

ReferenceMaker* DependentIterator::Next() {
    while (next_ < makers_.size()) {
        auto [maker, serial] = makers_[next_++];
        if (!host::IsLive(target_, targetSerial_)) return nullptr;
        if (host::IsLive(maker, serial) && host::RefGraph::IsDependent(maker, target_))
            return maker;
    }
    return nullptr;
}
