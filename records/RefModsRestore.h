#pragma once
// RefModsRestore: the undo record of a node record's modifier image. It keeps deep copies of
// WSRefMods, OSRefMods and DeletedMods and of the two modifier counts as they were when the
// undo step first changed them, and the same as they were when the step was undone, and
// installs the one or the other (with the modifiers as the record's references). RenamedMods
// and ToggledMods are not part of it. One per record and undo step: the record's held flag is
// set from the snapshot to the end of the step.

#include <cstdint>
#include <vector>

#include "records/RefModifier.h"
#include "sdk/hold.h"
#include "sdk/tab.h"

class RefNode;

// The record's animatable flag while a RefModsRestore of the open undo step holds its lists.
constexpr DWORD kRefModsHeldFlag = 0x1000;

class RefModsRestore : public RestoreObj {
public:
    // Copies of the record's lists and counts as they are now.
    explicit RefModsRestore(RefNode* record);
    ~RefModsRestore() override;
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 120; }
    void EndHold() override;
    WStr Description() override { return WStr(L"RefModsRestore"); }

private:
    // One side of the record: entries with the serials of their modifiers (a modifier that
    // was freed meanwhile comes back as an entry without modifier).
    struct Lists {
        Tab<RefModifier*> ws;
        Tab<RefModifier*> os;
        Tab<ModDeleted*> deleted;
        std::vector<std::uint64_t> wsSerials;
        std::vector<std::uint64_t> osSerials;
        int wsCount = 0;
        int osCount = 0;
    };
    bool Live() const;
    void Take(Lists& into);
    void Install(Lists& from);
    static void Free(Lists& lists);

    RefNode* record_;
    std::uint64_t serial_;
    Lists undo_;
    Lists redo_;
};
