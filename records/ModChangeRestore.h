#pragma once
// ModChangeRestore: the undo record of a rename or a switch of a merged modifier as its node
// record noted it. It keeps the record's lists of renamed and switched modifiers, the switches
// that the modifier's own entry holds, and the RefAnim paths that a rename moved to the new
// name, each as it was before the change and as it was when the change was undone. Undo and
// redo put the modifier's name and switches back without the record hearing of it, so without
// this record an undone rename or switch would stay in the lists and come back at the next
// reload.

#include <cstdint>
#include <vector>

#include "records/RefModifier.h"
#include "sdk/hold.h"

class RefAnim;
class RefNode;

class ModChangeRestore : public RestoreObj {
public:
    // Taken before the record changes anything for the modifier whose entry (of WSRefMods
    // when worldSpace, else of OSRefMods) has the merged name and index given.
    ModChangeRestore(RefNode* record, bool worldSpace, const WStr& name, int index);
    // The rename moves anim's path from the modifier's name from to the name to.
    void AddMovedPath(RefAnim* anim, const WStr& from, const WStr& to);

    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 64; }
    WStr Description() override { return WStr(L"Recorded modifier change"); }

private:
    struct Side {
        std::vector<ModChangedName> renamed;
        std::vector<ModChangedToggles> toggled;
        BYTE toggles = 0;
    };
    struct MovedPath {
        RefAnim* anim;
        std::uint64_t serial;
        WStr from;
        WStr to;
    };
    Side Take() const;
    void Install(const Side& side);
    // The modifier's entry in its list, or null.
    RefModifier* Entry() const;
    void MovePaths(bool back);

    RefNode* record_;
    std::uint64_t serial_;
    bool worldSpace_;
    WStr name_;
    int index_;
    Side undo_;
    Side redo_;
    std::vector<MovedPath> paths_;
};
