#pragma once
// NamePath: sub-animatable names from an owner's root animatable down to a tracked one.
//
// A path is a handle on an immutable chain of levels. Each level holds one name and its parent
// level, and each (parent level, name) pair exists once: equal paths share their levels and
// compare by identity, and the levels a path shares with others (every node's transform
// controller has the same path) are stored once. A level counts its holders (paths and child
// levels) and leaves the intern table with the last of them.
//
// The intern table is process-wide rather than a helper's: paths live on after the records and
// helpers that made them (copies handed to scripts and to undo records, a type record's own
// tables, records that belong to no helper yet), and equal paths of different helpers share
// levels too. The table is never destroyed, so paths held in static storage stay valid to the
// end. Plug-in code runs on the host's main thread only; the counts are plain integers.
//
// Copies cost a pointer and a count. The writers (Append, Set, Delete, SetCount, ZeroCount)
// point the handle at another chain (copy on write): no other holder of the old chain sees the
// change. Reads answer the strings the levels hold; Count is constant time, an index walks up
// from the last level.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "sdk/wstr.h"

namespace namepath {
// One level of a path; immutable but for its holder count and the links to its siblings, which
// only the intern table uses.
struct Level {
    const Level* parent; // null on the first level
    WStr name;
    int depth; // levels from the root, this one included
    mutable int holders;
    // The children of a level, most recently found first: a walk asks for the same few
    // children again and again, and finds them without hashing their names.
    mutable const Level* firstChild = nullptr;
    mutable const Level* nextSibling = nullptr;
    mutable const Level* previousSibling = nullptr;
    mutable int childCount = 0;
};
// The level (parent, name) with one holder more; made when it did not exist.
const Level* Intern(const Level* parent, const WStr& name);
inline void Hold(const Level* level) noexcept {
    if (level) ++level->holders;
}
// One holder less; frees the level, and then its parents, that no one holds any more.
void Release(const Level* level) noexcept;
// How many levels exist (for tests of sharing and release).
std::size_t LevelCount() noexcept;
} // namespace namepath

class NamePath {
public:
    NamePath() = default;
    NamePath(std::initializer_list<WStr> names);
    NamePath(const NamePath& other) noexcept : tail_(other.tail_) { namepath::Hold(tail_); }
    NamePath(NamePath&& other) noexcept : tail_(std::exchange(other.tail_, nullptr)) {}
    NamePath& operator=(const NamePath& other) noexcept {
        namepath::Hold(other.tail_);
        namepath::Release(std::exchange(tail_, other.tail_));
        return *this;
    }
    NamePath& operator=(NamePath&& other) noexcept {
        if (this != &other)
            namepath::Release(std::exchange(tail_, std::exchange(other.tail_, nullptr)));
        return *this;
    }
    ~NamePath() { namepath::Release(tail_); }

    int Count() const { return tail_ ? tail_->depth : 0; }
    // Range-checked like the host's arrays (host::OutOfRangeException).
    const WStr& operator[](int i) const;
    // The path without its last name (the empty path stays empty).
    NamePath Parent() const;
    // The path with name appended.
    NamePath Plus(const WStr& name) const;

    // Appends n names copied from names (empty names when null); answers the index of the
    // first. extra is accepted for the host arrays' signature and ignored.
    int Append(int n, const WStr* names, int extra = 0);
    // Replaces the name at i (range-checked).
    void Set(int i, const WStr& name);
    // Removes n names from start (clipped to the end); answers the new count.
    int Delete(int start, int n);
    // Cuts the path to n names or appends empty names up to n.
    void SetCount(int n);
    void ZeroCount() { namepath::Release(std::exchange(tail_, nullptr)); }
    // Room is never reserved: accepted for the host arrays' signature.
    void Resize(int) {}

    // Equal names in the same order: the same chain.
    bool operator==(const NamePath& other) const { return tail_ == other.tail_; }
    // Whether the first prefix.Count() names are prefix's.
    bool StartsWith(const NamePath& prefix) const {
        return prefix.Count() <= Count() &&
               (prefix.Count() == 0 || LevelAt(prefix.Count() - 1) == prefix.tail_);
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = WStr;
        using difference_type = std::ptrdiff_t;
        using pointer = const WStr*;
        using reference = const WStr&;
        const_iterator() = default;
        const_iterator(const NamePath* path, int index) : path_(path), index_(index) {}
        reference operator*() const { return (*path_)[index_]; }
        pointer operator->() const { return &(*path_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const NamePath* path_ = nullptr;
        int index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }

private:
    explicit NamePath(const namepath::Level* held) noexcept : tail_(held) {}
    // The level at index i (0 <= i < Count()).
    const namepath::Level* LevelAt(int i) const;

    const namepath::Level* tail_ = nullptr;
};
