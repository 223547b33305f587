#include "core/flagrestore.h"

namespace {

template <class Word> Word SetFlag(Word* flags, Word mask, int on, int undoable) {
    if (undoable && theHold.Holding()) theHold.Put(new FlagRestore<Word>(flags, mask));
    *flags = static_cast<Word>(on ? (*flags | mask) : (*flags & ~mask));
    return *flags;
}

} // namespace

BYTE SetFlagUndoable(BYTE* flags, BYTE mask, int on, int undoable) {
    return SetFlag(flags, mask, on, undoable);
}

USHORT SetFlagUndoable(USHORT* flags, USHORT mask, int on, int undoable) {
    return SetFlag(flags, mask, on, undoable);
}

DWORD SetFlagUndoable(DWORD* flags, DWORD mask, int on, int undoable) {
    return SetFlag(flags, mask, on, undoable);
}
