#include "src/refs/refrestore.h"

#include "src/refs/refgraph.h"

namespace host {

namespace {
std::uint64_t SerialOf(const Animatable* anim) {
    return anim ? anim->HostSerial() : 0;
}
} // namespace

RefRestore::RefRestore(ReferenceMaker* maker, int index, ReferenceTarget* before,
                       ReferenceTarget* after)
    : maker_(maker), makerSerial_(maker->HostSerial()), index_(index), before_(before),
      beforeSerial_(SerialOf(before)), after_(after), afterSerial_(SerialOf(after)) {}

RefRestore::~RefRestore() {
    if (undone_ && after_ && IsLive(after_, afterSerial_)) after_->MaybeAutoDelete();
}

void RefRestore::Set(ReferenceTarget* target, std::uint64_t serial) {
    if (!IsLive(maker_, makerSerial_) || (target && !IsLive(target, serial))) return;
    RefGraph::SetAndLink(maker_, index_, target);
}

void RefRestore::Restore(int) {
    Set(before_, beforeSerial_);
    undone_ = true;
}

void RefRestore::Redo() {
    Set(after_, afterSerial_);
    undone_ = false;
}

ParkRestore::ParkRestore(ReferenceTarget* target)
    : target_(target), serial_(target->HostSerial()) {}

ParkRestore::~ParkRestore() {
    if (undone_ || !IsLive(target_, serial_) || !target_->IsParked()) return;
    RefGraph::SetParked(target_, false);
    target_->DeleteThis();
}

void ParkRestore::Restore(int) {
    if (IsLive(target_, serial_)) RefGraph::SetParked(target_, false);
    undone_ = true;
}

void ParkRestore::Redo() {
    if (IsLive(target_, serial_)) RefGraph::SetParked(target_, true);
    undone_ = false;
}

} // namespace host
