#pragma once
// The record of a Boolean compound object (the geometry or the shape Boolean). It remembers the
// object's operands (objects, names, active states, solo index) whenever it takes the object,
// and marks it locally changed when they differ: names at a collect, active states and the solo
// index on a change message, operand objects when the Boolean reports a replaced operand. The
// re-application after a reload is the base's. Nothing of this is saved.

#include "refanim/RefAnim.h"

class RefAnimBoolean : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3002d, 0};

    ~RefAnimBoolean() override;
    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    void Collect(Animatable* root) override;
    void PrintData() override;
    WStr GetDataText() override;
    WStr GetTypeName() override;

    // Nothing for an object without either Boolean interface (its previous data stay).
    virtual void StoreOperands();

    int NumStoredOperands() const { return OperandNames.Count(); }
    Animatable* GetStoredObject(int i) const { return OperandObjects[i]; }
    const WStr& GetStoredName(int i) const { return *OperandNames[i]; }
    int GetStoredActive(int i) const { return ActiveStates[i]; }
    int GetStoredSolo() const { return SoloIndex; }

protected:
    // Reference 0 set: the operands are stored again.
    void SetReference(int i, RefTargetHandle target) override;

private:
    void FreeNames();
    void MarkByMessage();

    Tab<Animatable*> OperandObjects;
    Tab<WStr*> OperandNames;
    Tab<int> ActiveStates;
    int SoloIndex = 0;
    // The Modified mark came from a collect that saw other names and nothing else; a later
    // collect that sees the file's names again takes it back.
    bool MarkedByNamesOnly = false;
};

ClassDesc2* GetRefAnimBooleanDesc();
