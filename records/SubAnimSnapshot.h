#pragma once
// SubAnimSnapshot: a record's snapshot of its target's sub-animatable tree, kept in one array in
// preorder. Each place holds its animatable (not a reference; null for an empty slot), how many
// children were looked at below it (one per sub-animatable number, in number order) and where
// its subtree ends. Custom-attribute containers and list controllers also keep their children's
// path names, so that a re-match can name a place that is gone.
//
// A snapshot is built once in preorder (Add a place under its parent, add its children, End it)
// and read through Node values, which stay valid until the snapshot is built again or cleared.

#include <vector>

#include "sdk/animatable.h"
#include "sdk/wstr.h"

class SubAnimSnapshot {
    struct Place;

public:
    // One place of the snapshot, or none (outside the tree): none and an empty slot have no
    // animatable and no children.
    class Node {
    public:
        Node() = default;
        // Whether the place exists (an empty slot does).
        explicit operator bool() const { return snap_ != nullptr; }
        Animatable* Anim() const;
        // Whether this is a slot that was empty when the snapshot was taken.
        bool IsEmptySlot() const;
        int NumChildren() const;
        // Child i (number i); none when i is out of range.
        Node Child(int i) const;
        // The next place among its parent's children; none after the last.
        Node NextSibling() const;
        // The children's path names; none outside custom-attribute containers and list
        // controllers.
        int NumNames() const;
        const WStr& Name(int i) const;

    private:
        friend class SubAnimSnapshot;
        Node(const SubAnimSnapshot* snap, int index, int parentEnd)
            : snap_(snap), index_(index), parentEnd_(parentEnd) {}
        const Place& At() const;

        const SubAnimSnapshot* snap_ = nullptr;
        int index_ = 0;
        // The end of the parent's subtree: where the siblings stop.
        int parentEnd_ = 0;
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
    // Puts anim at node's place (a node record's new base object); an empty slot becomes a
    // place without children, a place keeps the children it has.
    void SetAnim(Node node, Animatable* anim);

    // ---- Building, in preorder -----------------------------------------------------------
    // Appends a place for anim as the next child of parent (-1: the root) and answers its index.
    int Add(int parent, Animatable* anim);
    // Appends an empty slot as the next child of parent.
    void AddEmptySlot(int parent);
    // Closes the subtree of the place at index once its children are added.
    void End(int index);
    // Keeps names as the children's path names of the place at index.
    void SetNames(int index, std::vector<WStr> names);
    // Takes over the places of built (with room for exactly them when this snapshot has too
    // little) and leaves built empty with its storage.
    void CopyFrom(SubAnimSnapshot& built);

private:
    struct Place {
        Animatable* anim;
        // Children looked at; -1 for an empty slot.
        int numChildren;
        // The index past the subtree.
        int end;
    };
    struct NameRun {
        int place;
        std::vector<WStr> names;
    };

    std::vector<Place> places_;
    std::vector<NameRun> names_;
};
