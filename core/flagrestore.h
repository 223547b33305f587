#pragma once
// Undoable changes of bits in the records' flag words (8, 16 and 32 bits wide). Undo puts back
// exactly the bits of the mask as they were before the change, redo the bits as they were when
// the change was undone; bits outside the mask are never touched.

#include <cstdint>
#include <type_traits>

#include "sdk/hold.h"

template <class Word> class FlagRestore : public RestoreObj {
    static_assert(std::is_unsigned_v<Word> && sizeof(Word) <= 4);

public:
    // Records the bits of mask in *flags as they are now.
    FlagRestore(Word* flags, Word mask) : flags_(flags), mask_(mask), undoBits_(*flags & mask) {}

    void Restore(int isUndo) override {
        if (isUndo) redoBits_ = *flags_ & mask_;
        Apply(undoBits_);
    }
    void Redo() override { Apply(redoBits_); }
    // The record's size as the undo buffer counts it: 17, 18 and 20 bytes.
    int Size() override { return 16 + static_cast<int>(sizeof(Word)); }

private:
    void Apply(std::uint32_t bits) {
        *flags_ = static_cast<Word>((*flags_ & ~mask_) | (bits & mask_));
    }

    Word* flags_;
    Word mask_;
    std::uint32_t undoBits_;
    std::uint32_t redoBits_ = 0;
};

using CharFlagRestore = FlagRestore<BYTE>;
using ShortFlagRestore = FlagRestore<USHORT>;
using LongFlagRestore = FlagRestore<DWORD>;

// Sets (on non-zero) or clears the bits of mask in *flags. With undoable non-zero and the hold
// holding, the change is recorded for undo first. Answers the new word.
BYTE SetFlagUndoable(BYTE* flags, BYTE mask, int on, int undoable);
USHORT SetFlagUndoable(USHORT* flags, USHORT mask, int on, int undoable);
DWORD SetFlagUndoable(DWORD* flags, DWORD mask, int on, int undoable);

// The bits of mask that are set in *flags.
inline BYTE TestFlag(const BYTE* flags, BYTE mask) {
    return static_cast<BYTE>(*flags & mask);
}
inline USHORT TestFlag(const USHORT* flags, USHORT mask) {
    return static_cast<USHORT>(*flags & mask);
}
inline DWORD TestFlag(const DWORD* flags, DWORD mask) {
    return *flags & mask;
}
