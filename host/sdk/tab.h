#pragma once
// The host's growable array of plain values.

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

template <class T> class Tab {
public:
    Tab() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    // Sets the number of entries. Entries added by growing are not initialised: callers set
    // them. Plain entries are filled with the byte kUnsetByte so that code which forgets to
    // set them fails in tests instead of reading zeros by luck.
    void SetCount(int n) {
        const std::size_t old = items_.size();
        items_.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        if constexpr (std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>)
            if (items_.size() > old)
                std::memset(static_cast<void*>(items_.data() + old), kUnsetByte,
                            (items_.size() - old) * sizeof(T));
    }
    static constexpr unsigned char kUnsetByte = 0xCD;
    void ZeroCount() { items_.clear(); }
    // Reserves room for n entries; never drops entries.
    void Resize(int n) {
        if (n > 0) items_.reserve(static_cast<std::size_t>(n));
    }
    void Shrink() { items_.shrink_to_fit(); }

    // Appends n entries copied from p (default entries when p is null) and reserves room for
    // extra more; answers the index of the first appended entry.
    int Append(int n, const T* p, int extra = 0) {
        int at = Count();
        if (n < 0) n = 0;
        // Grows geometrically: appending one entry at a time stays linear overall.
        const std::size_t needed = items_.size() + static_cast<std::size_t>(n) +
                                   static_cast<std::size_t>(std::max(extra, 0));
        if (needed > items_.capacity()) items_.reserve(std::max(needed, 2 * items_.capacity()));
        if (p)
            items_.insert(items_.end(), p, p + n);
        else
            items_.resize(items_.size() + static_cast<std::size_t>(n));
        return at;
    }
    // Inserts n entries copied from p before index at (0..Count()); answers at.
    int Insert(int at, int n, const T* p) {
        if (at < 0 || at > Count()) throw host::OutOfRangeException();
        if (n <= 0) return at;
        if (p)
            items_.insert(items_.begin() + at, p, p + n);
        else
            items_.insert(items_.begin() + at, static_cast<std::size_t>(n), T());
        return at;
    }
    // Removes n entries from start (clipped to the end); answers the new count.
    int Delete(int start, int n) {
        if (start < 0 || start > Count()) throw host::OutOfRangeException();
        int end = std::min(Count(), start + std::max(n, 0));
        items_.erase(items_.begin() + start, items_.begin() + end);
        return Count();
    }

    // Range-checked in every build.
    T& operator[](int i) { return items_[Checked(i)]; }
    const T& operator[](int i) const { return items_[Checked(i)]; }
    // Address of entry i; i == Count() gives the end of the array.
    T* Addr(int i) {
        if (i < 0 || i > Count()) throw host::OutOfRangeException();
        return items_.data() + i;
    }
    const T* Addr(int i) const {
        if (i < 0 || i > Count()) throw host::OutOfRangeException();
        return items_.data() + i;
    }

private:
    std::size_t Checked(int i) const {
        if (i < 0 || i >= Count()) throw host::OutOfRangeException();
        return static_cast<std::size_t>(i);
    }

    std::vector<T> items_;
};

class INode;

// A list of nodes; a class (not an alias) so that it can be declared ahead.
class INodeTab : public Tab<INode*> {
public:
    using Tab<INode*>::Tab;
    // Appends node unless it is in the list already; answers its index.
    int AppendNode(INode* node) {
        for (int i = 0; i < Count(); ++i)
            if ((*this)[i] == node) return i;
        return Append(1, &node);
    }
};

using NodeKeyTab = Tab<ULONG>;
