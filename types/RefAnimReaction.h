#pragma once
// The record of reaction controllers. A reaction controller changes whenever the object it
// follows changes, so its change messages are local edits only when they are no echoes: the
// record also refers to the followed object (reference 1, SourceRef) and, after a message from
// it, takes up to EchoCount + 2 messages from the controller as echoes (or only one, when the
// controller's reaction master is not of the counting kind). A change from the controller
// that is no echo marks it Modified. After a reload a LocDep record puts the reloaded
// controller in the old one's place in every dependent (except the reaction dependents).

#include "refanim/RefAnim.h"

class RefAnimReaction : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30024, 0};

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // SourceRef := the controller's holder's reference 0, then the base's.
    RefResult SetAnim(Animatable* a) override;
    void OverrideLocDep(Animatable* a) override;
    void TransferRefsSimple(Animatable* oldAnim, Animatable* newAnim) override;
    // As TransferRefsSimple; nothing is deleted.
    void TransferAndDelete(Animatable* oldAnim, Animatable* newAnim) override;
    WStr GetTypeName() override;

    ReferenceTarget* GetSourceRef() { return SourceRef; }
    int GetCountsEchoes() const { return CountsEchoes; }
    int GetEchoCounter() const { return EchoCounter; }
    int GetEchoCount() const { return EchoCount; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    ReferenceTarget* SourceRef = nullptr;
    int CountsEchoes = 1;
    int EchoCounter = 0;
    int EchoCount = 0;
};

ClassDesc2* GetRefAnimReactionDesc();
