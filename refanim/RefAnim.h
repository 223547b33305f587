#pragma once
// RefAnim: the record of one tracked animatable of a referenced scene item, and the base class
// of every type-specific record. This is the record's core: its data, its one reference (the
// tracked animatable) and its identity; the record framework builds its operations on it.

#include "core/classids.h"
#include "sdk/reference.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class ClassDesc2;
class RefBase;

// Bits of a record's override state.
constexpr BYTE REFANIM_REPLACED = 1;
constexpr BYTE REFANIM_MODIFIED = 2;
constexpr BYTE REFANIM_LOCDEP = 4;
constexpr BYTE REFANIM_ADDED = 8;
constexpr BYTE REFANIM_REMOVED = 16;
constexpr BYTE REFANIM_RENAMED = 32;
constexpr BYTE REFANIM_TOGGLED = 64;

class RefAnim : public ReferenceTarget {
public:
    // The plain record's identifier; its type code is the first part.
    static constexpr Class_ID kClassID{0x10001, 0};

    // An empty record: no owner, no animatable, empty paths, state 0, last operation -1.
    RefAnim();
    // Drops the record's references and frees its paths.
    ~RefAnim() override;

    Class_ID ClassID() override { return kClassID; }
    SClass_ID SuperClassID() override { return REFANIM_SUPERCLASS_ID; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? Anim : nullptr; }

    // The tracked animatable (reference 0), or null.
    virtual Animatable* GetAnim() { return Anim; }
    // Copies of the paths (the name path shares the record's string objects).
    virtual Tab<WStr*> GetPath() { return Path; }
    virtual Tab<int> GetPathByNumber() { return PathByNumber; }
    virtual BYTE GetOverriddenState() { return OverriddenState; }
    virtual int GetForceOverride() { return ForceOverride; }
    virtual int GetLastOperation() { return LastOperation; }
    virtual int GetUnsavedInt() { return UnsavedInt; }
    virtual RefBase* GetOwner() { return Owner; }
    // The record type the classifier gave the animatable: the first part of the Class_ID.
    virtual int GetTypeCode() { return static_cast<int>(ClassID().PartA()); }
    // The record's type name for dumps and error reports (string 210 "RefAnim").
    virtual WStr GetTypeName();

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) Anim = target;
    }

    RefBase* Owner = nullptr;
    ReferenceTarget* Anim = nullptr;
    // Sub-animatable names and numbers from the owner's root animatable down to Anim.
    Tab<WStr*> Path;
    Tab<int> PathByNumber;
    BYTE OverriddenState = 0;
    int ForceOverride = 0;
    // String-table id of the last step performed; -1 before the first.
    int LastOperation = -1;
    int UnsavedInt = 0;
};

ClassDesc2* GetRefAnimDesc();
