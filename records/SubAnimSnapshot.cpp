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
    return snap_->PlaceAt(index_);
}

Animatable* SubAnimSnapshot::Node::Anim() const {
    return snap_ && index_ >= 0 ? At().anim : nullptr;
}

int SubAnimSnapshot::Node::NumChildren() const {
    return snap_ && index_ >= 0 ? At().numChildren : 0;
}

SubAnimSnapshot::Node SubAnimSnapshot::Node::Child(int i) const {
    if (i < 0 || i >= NumChildren()) return {};
    return snap_->SiblingFrom(index_, i, index_ + 1);
}

SubAnimSnapshot::Node SubAnimSnapshot::Node::NextSibling() const {
    if (!snap_ || parent_ < 0) return {};
    const int number = number_ + 1;
    if (number >= snap_->PlaceAt(parent_).numChildren) return {};
    return snap_->SiblingFrom(parent_, number, next_);
}

int SubAnimSnapshot::Node::NumNames() const {
    if (!snap_ || index_ < 0) return 0;
    for (const NameRun& run : snap_->names_)
        if (run.place == index_) return static_cast<int>(run.names.size());
    return 0;
}

const WStr& SubAnimSnapshot::Node::Name(int i) const {
    if (i < 0 || i >= NumNames()) return NoName();
    for (const NameRun& run : snap_->names_)
        if (run.place == index_) return run.names[static_cast<std::size_t>(i)];
    return NoName();
}

SubAnimSnapshot::Node SubAnimSnapshot::Root() const {
    if (places_.empty()) return {};
    return {this, 0, -1, 0, static_cast<int>(places_.size())};
}

SubAnimSnapshot::Node SubAnimSnapshot::SiblingFrom(int parent, int number, int first) const {
    const int end = PlaceAt(parent).end;
    int place = first;
    while (place < end && PlaceAt(place).number < number)
        place = PlaceAt(place).end;
    if (place < end && PlaceAt(place).number == number)
        return {this, place, parent, number, PlaceAt(place).end};
    return {this, -1, parent, number, place};
}

// ---- Changing ----------------------------------------------------------------------------------

void SubAnimSnapshot::Clear() {
    places_.clear();
    names_.clear();
}

void SubAnimSnapshot::SetAnim(Node node, Animatable* anim) {
    if (node.snap_ != this) return;
    if (node.index_ >= 0) {
        PlaceAt(node.index_).anim = anim;
        return;
    }
    // An empty slot gets a place of its own, after the places of the siblings numbered below it:
    // the subtrees that hold it (the parent's and its ancestors') and the places after it grow
    // by one.
    const int at = node.next_;
    for (int k = 0; k <= node.parent_; ++k)
        if (node.parent_ < PlaceAt(k).end) ++PlaceAt(k).end;
    places_.insert(places_.begin() + at, Place{anim, node.number_, 0, at + 1});
    for (std::size_t k = static_cast<std::size_t>(at) + 1; k < places_.size(); ++k)
        ++places_[k].end;
    for (NameRun& run : names_)
        if (run.place >= at) ++run.place;
}

// ---- Building ----------------------------------------------------------------------------------

int SubAnimSnapshot::Add(int parent, Animatable* anim) {
    const int index = static_cast<int>(places_.size());
    int number = 0;
    if (parent >= 0) number = PlaceAt(parent).numChildren++;
    places_.push_back(Place{anim, number, 0, index + 1});
    return index;
}

void SubAnimSnapshot::AddEmptySlot(int parent) {
    if (parent >= 0) ++PlaceAt(parent).numChildren;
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

void SubAnimSnapshot::Assign(const SubAnimSnapshot& other) {
    places_ = other.places_;
    names_ = other.names_;
}
