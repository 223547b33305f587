#pragma once
// Undoable change of a record's list of strings: undo puts back the list as it was when the
// restore object was made, redo the list as it was when the change was undone. Make it only
// while theHold is holding and Put it before changing the list.

#include "core/stringtab.h"
#include "sdk/hold.h"

class StringTabRestore : public RestoreObj {
public:
    // Keeps target and a deep copy of it as it is now.
    explicit StringTabRestore(WStrTab* target);
    ~StringTabRestore() override;
    StringTabRestore(const StringTabRestore&) = delete;
    StringTabRestore& operator=(const StringTabRestore&) = delete;

    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 40; }

private:
    WStrTab* target_;
    WStrTab undoCopy_;
    WStrTab redoCopy_;
};
