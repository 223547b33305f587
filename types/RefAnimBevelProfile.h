#pragma once
// The record of a Bevel Profile modifier. Besides the modifier (reference 0) it holds the
// modifier's references 1, 2 and 3 (the shape, the curve and the preset), which a user changes
// locally, and reference 0, whose change messages (with those of references 1 and 2) tell an
// echo of a parameter edit apart from a change of the modifier itself: the modifier relays such
// a change right after it reached the record. A reference the user replaced marks only itself
// (found at a collect); an edit of the preset, or of the modifier itself, marks the preset.
// After a reload the locally changed references go back into the reloaded modifier, the others
// are the file's, and the record follows that modifier. The changed flags are undone with the
// Modified mark: an undone edit leaves no flag that would hold back the next one.
//
// Chunks: 0x29 the base data, 0x2a Ref1Changed, 0x2b Ref3Changed, 0x2c Ref2Changed (4 bytes
// each; the last read only when present).

#include "refanim/RefAnim.h"

class RefAnimBevelProfile : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30025, 0};
    static constexpr USHORT kRef1ChangedChunk = 0x2a;
    static constexpr USHORT kRef3ChangedChunk = 0x2b;
    static constexpr USHORT kRef2ChangedChunk = 0x2c;
    // The record's references besides the modifier.
    enum : int { kProfileRef1 = 1, kProfileRef3 = 2, kProfileParams = 3, kProfileRef2 = 4 };

    ~RefAnimBevelProfile() override;
    Class_ID ClassID() override { return kClassID; }
    BOOL MayTransferReference(int i) override;
    int NumRefs() override { return 5; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // The base's, then references 1 to 4 from the modifier's 1, 3, 0 and 2.
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetTypeName() override;

    int GetRef1Changed() const { return Ref1Changed; }
    int GetRef2Changed() const { return Ref2Changed; }
    int GetRef3Changed() const { return Ref3Changed; }
    int GetEchoPending() const { return EchoPending; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    class ChangedFlagsRestore;

    // Records the mark (Modified with undo unless set) and the changed flag.
    void MarkRef3Changed();
    // Sets a changed flag, with undo when the hold is holding.
    void SetChanged(int& changed);
    // When the modifier's reference modIndex is no longer the held one: the mark, the changed
    // flag and the modifier's reference held instead.
    void TakeReplaced(int modIndex, int ownIndex, int& changed);

    ReferenceTarget* ProfileRef1 = nullptr;
    int Ref1Changed = 0;
    ReferenceTarget* ProfileRef3 = nullptr;
    int Ref3Changed = 0;
    ReferenceTarget* ProfileParams = nullptr;
    ReferenceTarget* ProfileRef2 = nullptr;
    int Ref2Changed = 0;
    int EchoPending = 0;
};

ClassDesc2* GetRefAnimBevelProfileDesc();
