#pragma once
// The record of one referenced scene item (a node or a material): the common base of RefNode
// and RefMaterial, and a registered class of its own that the host can create for loading.
// The record holds its item as reference 0 and attaches itself to the item as a property, so
// that the item finds its record.

#include "core/classids.h"
#include "sdk/reference.h"
#include "sdk/wstr.h"

class ClassDesc2;
class TorvanesHelper;

// The property id under which a record hangs in its item's property list.
constexpr DWORD REFBASE_PROPERTY_ID = 0x8663dfa6;

class RefBase : public ReferenceTarget, public AnimProperty {
public:
    // loading: the host creates the record to read it from a scene file.
    explicit RefBase(BOOL loading);
    // Drops the record's references (and so leaves its item's property list).
    ~RefBase() override;

    Class_ID ClassID() override { return REFBASE_CLASS_ID; }
    SClass_ID SuperClassID() override { return REFBASE_SUPERCLASS_ID; }
    // The record's type name for dumps and error reports.
    virtual WStr GetTypeName();
    // References of old content are never moved onto a record.
    BOOL AcceptsTransferredRefs() override { return FALSE; }

    // The property part: found under REFBASE_PROPERTY_ID, never deleted with the item's list.
    BOOL DontDelete() override { return TRUE; }
    DWORD ID() override { return REFBASE_PROPERTY_ID; }

    // The owning helper (not a reference); null until a helper takes the record.
    TorvanesHelper* GetHelper() const { return helper_; }
    void SetHelper(TorvanesHelper* helper) { helper_ = helper; }

    // Reference 0: the referenced scene item.
    ReferenceTarget* GetTarget() const { return target_; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }

protected:
    // Moves the record's property from the old item to the new one.
    void SetReference(int i, RefTargetHandle target) override;

private:
    TorvanesHelper* helper_ = nullptr;
    ReferenceTarget* target_ = nullptr;
};

// The record attached to anim (by its property), whatever its class; null when it has none.
RefBase* GetRefBaseOf(Animatable* anim);

ClassDesc2* GetRefBaseDesc();
