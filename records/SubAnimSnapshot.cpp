#include "records/SubAnimSnapshot.h"

#include <utility>

namespace {

const WStr& NoName() {
    static const WStr none;
    return none;
}

} // namespace

// ---- Reading -----------------------------------------------------------------------------------

const SubAnimSnapshot::Place& SubAnimSnapshot::Node::At() const {
    return snap_->places_[static_cast<std::size_t>(index_)];
}

Animatable* SubAnimSnapshot::Node::Anim() const {
    return snap_ ? At().anim : nullptr;
}

bool SubAnimSnapshot::Node::IsEmptySlot() const {
    return snap_ && At().numChildren < 0;
}

int SubAnimSnapshot::Node::NumChildren() const {
    return snap_ && At().numChildren > 0 ? At().numChildren : 0;
}

SubAnimSnapshot::Node SubAnimSnapshot::Node::Child(int i) const {
    if (i < 0 || i >= NumChildren()) return {};
    int child = index_ + 1;
    for (int k = 0; k < i; ++k)
        child = snap_->places_[static_cast<std::size_t>(child)].end;
    return {snap_, child, At().end};
}

SubAnimSnapshot::Node SubAnimSnapshot::Node::NextSibling() const {
    if (!snap_) return {};
    const int next = At().end;
    if (next >= parentEnd_) return {};
    return {snap_, next, parentEnd_};
}

int SubAnimSnapshot::Node::NumNames() const {
    if (!snap_) return 0;
    for (const NameRun& run : snap_->names_)
        if (run.place == index_) return static_cast<int>(run.names.size());
    return 0;
}

const WStr& SubAnimSnapshot::Node::Name(int i) const {
    if (!snap_ || i < 0) return NoName();
    for (const NameRun& run : snap_->names_)
        if (run.place == index_)
            return i < static_cast<int>(run.names.size()) ? run.names[static_cast<std::size_t>(i)]
                                                          : NoName();
    return NoName();
}

SubAnimSnapshot::Node SubAnimSnapshot::Root() const {
    if (places_.empty()) return {};
    return {this, 0, static_cast<int>(places_.size())};
}

// ---- Changing ----------------------------------------------------------------------------------

void SubAnimSnapshot::Clear() {
    places_.clear();
    names_.clear();
}

void SubAnimSnapshot::SetAnim(Node node, Animatable* anim) {
    if (node.snap_ != this) return;
    Place& place = places_[static_cast<std::size_t>(node.index_)];
    place.anim = anim;
    if (place.numChildren < 0) place.numChildren = 0;
}

// ---- Building ----------------------------------------------------------------------------------

int SubAnimSnapshot::Add(int parent, Animatable* anim) {
    const int index = static_cast<int>(places_.size());
    places_.push_back(Place{anim, 0, index + 1});
    if (parent >= 0) ++places_[static_cast<std::size_t>(parent)].numChildren;
    return index;
}

void SubAnimSnapshot::AddEmptySlot(int parent) {
    const int index = Add(parent, nullptr);
    places_[static_cast<std::size_t>(index)].numChildren = -1;
}

void SubAnimSnapshot::End(int index) {
    places_[static_cast<std::size_t>(index)].end = static_cast<int>(places_.size());
}

void SubAnimSnapshot::SetNames(int index, std::vector<WStr> names) {
    names_.push_back(NameRun{index, std::move(names)});
}

void SubAnimSnapshot::CopyFrom(SubAnimSnapshot& built) {
    if (places_.capacity() < built.places_.size()) {
        // Exactly the room the places need: a snapshot lives as long as its record.
        std::vector<Place> room;
        room.reserve(built.places_.size());
        places_.swap(room);
    }
    places_.assign(built.places_.begin(), built.places_.end());
    names_ = std::move(built.names_);
    built.Clear();
}
