#pragma once
// SubAnimSnapshot: a record's snapshot of its target's sub-animatable tree, kept in one array in
// preorder. A place holds its animatable (not a reference), its number under its parent, how
// many children were looked at below it (one per sub-animatable number, in number order) and
// where its subtree ends. Children that were empty slots take no place of their own: a number
// below the count without a place reads as an empty slot. Custom-attribute containers and list
// controllers also keep their children's path names, so that a re-match can name a place that
// is gone.
//
// A snapshot is built once in preorder (Add a place under its parent, add its children, End it)
// and read through Node values, which stay valid until the snapshot is built again, cleared or
// changed by SetAnim.

#include <vector>

#include "sdk/animatable.h"
#include "sdk/wstr.h"

class SubAnimSnapshot {
    struct Place;

public:
    // One place of the snapshot, an empty slot, or none (outside the tree): an empty slot and
    // none have no animatable and no children.
    class Node {
    public:
        Node() = default;
        // Whether the place exists (an empty slot does).
        explicit operator bool() const { return snap_ != nullptr; }
        Animatable* Anim() const;
        // Whether this is a slot that was empty when the snapshot was taken.
        bool IsEmptySlot() const { return snap_ && index_ < 0; }
        int NumChildren() const;
        // Child i (number i); none when i is out of range.
        Node Child(int i) const;
        // The child of the parent numbered one higher; none after the last.
        Node NextSibling() const;
        // The children's path names; none outside custom-attribute containers and list
        // controllers.
        int NumNames() const;
        const WStr& Name(int i) const;

    private:
        friend class SubAnimSnapshot;
        Node(const SubAnimSnapshot* snap, int index, int parent, int number, int next)
            : snap_(snap), index_(index), parent_(parent), number_(number), next_(next) {}
        const Place& At() const;

        const SubAnimSnapshot* snap_ = nullptr;
        // The place; -1 for an empty slot.
        int index_ = -1;
        // The parent's place; -1 for the root.
        int parent_ = -1;
        int number_ = 0;
        // The first place among the siblings after this one (the parent's end when none).
        int next_ = 0;
    };

    SubAnimSnapshot() = default;
    SubAnimSnapshot(const SubAnimSnapshot&) = delete;
    SubAnimSnapshot& operator=(const SubAnimSnapshot&) = delete;
    SubAnimSnapshot(SubAnimSnapshot&&) = default;
    SubAnimSnapshot& operator=(SubAnimSnapshot&&) = default;

    // The root place; none before the first snapshot and after Clear.
    Node Root() const;
    // Drops every place (keeps the storage for the next snapshot).
    void Clear();
    // Puts anim at node's place (a node record's new base object): an empty slot becomes a
    // place without children, a place keeps the children it has.
    void SetAnim(Node node, Animatable* anim);

    // ---- Building, in preorder -----------------------------------------------------------
    // Appends a place for anim as the next child of parent (-1: the root) and answers its index.
    int Add(int parent, Animatable* anim);
    // Counts an empty slot as the next child of parent.
    void AddEmptySlot(int parent);
    // Closes the subtree of the place at index once its children are added.
    void End(int index);
    // Keeps names as the children's path names of the place at index.
    void SetNames(int index, std::vector<WStr> names);
    // Takes over the places of built (with room for exactly them when this snapshot has too
    // little) and leaves built empty with its storage.
    void CopyFrom(SubAnimSnapshot& built);
    // Takes a copy of other's places (a snapshot kept for undo).
    void Assign(const SubAnimSnapshot& other);

private:
    struct Place {
        Animatable* anim;
        // The number under the parent.
        int number;
        // Children looked at, empty slots included.
        int numChildren;
        // The index past the subtree.
        int end;
    };
    struct NameRun {
        int place;
        std::vector<WStr> names;
    };

    const Place& PlaceAt(int index) const { return places_[static_cast<std::size_t>(index)]; }
    Place& PlaceAt(int index) { return places_[static_cast<std::size_t>(index)]; }
    // The child numbered number of the place at parent: a place, an empty slot or none.
    Node ChildOf(int parent, int number) const;
    // The node of number under parent, searching the places from first on.
    Node SiblingFrom(int parent, int number, int first) const;

    std::vector<Place> places_;
    std::vector<NameRun> names_;
};
