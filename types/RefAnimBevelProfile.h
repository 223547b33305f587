#pragma once
// The record of a Bevel Profile modifier. Besides the modifier (reference 0) it holds the
// modifier's references 1 and 3, which a user changes locally, and references 0 and 2, whose
// change messages tell an echo of a parameter edit apart from a change of the modifier itself:
// the modifier relays such a change right after it reached the record. After a reload the
// locally changed references go back into the reloaded modifier, and the record follows that
// modifier.
//
// Chunks: 0x29 the base data, 0x2a Ref1Changed, 0x2b Ref3Changed (4 bytes each).

#include "refanim/RefAnim.h"

class RefAnimBevelProfile : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30025, 0};
    static constexpr USHORT kRef1ChangedChunk = 0x2a;
    static constexpr USHORT kRef3ChangedChunk = 0x2b;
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
    int GetRef3Changed() const { return Ref3Changed; }
    int GetEchoPending() const { return EchoPending; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // Records the mark (Modified with undo unless set) and the changed flag.
    void MarkRef3Changed();

    ReferenceTarget* ProfileRef1 = nullptr;
    int Ref1Changed = 0;
    ReferenceTarget* ProfileRef3 = nullptr;
    int Ref3Changed = 0;
    ReferenceTarget* ProfileParams = nullptr;
    ReferenceTarget* ProfileRef2 = nullptr;
    int EchoPending = 0;
};

ClassDesc2* GetRefAnimBevelProfileDesc();
