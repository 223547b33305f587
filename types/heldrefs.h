#pragma once
// The references 1..n of a record that keeps references of its own to what its animatable
// references (the held items). Entry i is the record's reference i + 1; entries may be null (an
// item the host deleted). Reads beyond the table answer null and writes beyond it are ignored,
// so the host's restore of references after a load can never reach past it.

#include <vector>

#include "sdk/reference.h"

class HeldRefTable {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    ReferenceTarget* At(int i) const {
        return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)] : nullptr;
    }
    void Set(int i, ReferenceTarget* target) {
        if (i >= 0 && i < Count()) items_[static_cast<std::size_t>(i)] = target;
    }
    // New entries are null; a negative count empties the table.
    void Resize(int count) {
        items_.assign(static_cast<std::size_t>(count > 0 ? count : 0), nullptr);
    }
    // The first entry that holds target, or -1.
    int IndexOf(ReferenceTarget* target) const {
        for (int i = 0; i < Count(); ++i)
            if (items_[static_cast<std::size_t>(i)] == target) return i;
        return -1;
    }

private:
    std::vector<ReferenceTarget*> items_;
};

// Deletes the maker's references first..first + count - 1 (those that are set); stops when the
// maker itself goes.
void DeleteRefRange(ReferenceMaker* maker, int first, int count);
