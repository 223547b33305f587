#pragma once
// The record of a derived object nested in another object's pipeline (a derived object whose
// parent is not a node). It describes the stack as it was when the record last took the
// derived object: the modifiers over all nested derived objects, how many derived objects are
// nested, each modifier's name and its three switches (bit 1 on, bit 2 in viewports, bit 4 in
// renders). Adding, removing, renaming or switching a modifier marks the record Modified (from
// the derived object's messages 80, 247, 249 and 258, while idle or loading).
//
// After a reload a Modified (or Replaced) record puts its local derived object back in place of
// the reloaded one when every node that uses the reloaded one is a node the reference is going
// to delete; otherwise, and for an unmodified record, it adopts the reloaded derived object.
// Nothing of its own is saved: the description is captured again whenever it takes a derived
// object.

#include <vector>

#include "refanim/RefAnim.h"

class IDerivedObject;

class RefAnimDerivObj : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb002f, 0};

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    void Override(Animatable* root) override;
    WStr GetDataText() override;
    WStr GetTypeName() override;

    int GetNumMods() const { return NumMods; }
    int GetNumNestedDerivObj() const { return NumNestedDerivObj; }
    const std::vector<WStr>& GetModNames() const { return ModNames; }
    const std::vector<BYTE>& GetModToggles() const { return ModToggles; }

protected:
    // Taking a derived object captures its stack.
    void SetReference(int i, RefTargetHandle target) override;

private:
    void Capture(IDerivedObject* d);
    // Whether the stack's switches (or names) differ from the description at some position
    // the description does not reach or holds otherwise.
    bool TogglesDiffer(IDerivedObject* d);
    bool NamesDiffer(IDerivedObject* d);
    bool CountsDiffer(IDerivedObject* d);
    void MarkChanged();

    int NumMods = 0;
    int NumNestedDerivObj = 0;
    std::vector<WStr> ModNames;
    std::vector<BYTE> ModToggles;
};

ClassDesc2* GetRefAnimDerivObjDesc();
