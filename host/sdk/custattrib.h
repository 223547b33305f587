#pragma once
// Custom attributes, the per-animatable container that holds them, and the generic container of
// reference targets.

#include <vector>

#include "sdk/reference.h"

class CustAttrib;

// A set of extra parameters attached to an animatable (superclass 0x1160). Stand-in attributes
// refuse animation copy by default (CanCopyAnim answers FALSE; settable per instance). A
// custom attribute sends REFMSG_CUSTATTRIB_CHANGED (625) when one of its values changes.
class CustAttrib : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return SCLASS_CUSTATTRIB; }
    virtual const wchar_t* GetName(bool localized = true) { return L"Custom Attribute"; }

    BOOL CanCopyAnim() override { return canCopyAnim_; }
    void SetCanCopyAnim(BOOL on) { canCopyAnim_ = on; }

private:
    BOOL canCopyAnim_ = FALSE;
};

// The stand-in's own custom attribute: parameter block 0 with a float "value" (id 0) and a
// string "note" (id 1); a change of either sends REFMSG_CUSTATTRIB_CHANGED.
inline constexpr Class_ID PARAM_ATTRIB_CLASS_ID{0x50415241, 0x4D415454};

inline constexpr Class_ID CUSTATTRIB_CONTAINER_CLASS_ID{0x5ddb3626, 0x23b708db};

// The container of an animatable's custom attributes (superclass 0x100): attribute i is
// reference i and sub-animatable i. Edits are undoable while holding and send
// REFMSG_SUBANIM_STRUCTURE_CHANGED (258) to the dependents.
class ICustAttribContainer : public ReferenceTarget {
public:
    explicit ICustAttribContainer(Animatable* owner = nullptr) : owner_(owner) {}

    Class_ID ClassID() override { return CUSTATTRIB_CONTAINER_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CUSTATTRIB_CONTAINER; }
    void GetClassName(WStr& s, bool localized = true) const override { s = L"CustAttribContainer"; }

    int GetNumCustAttribs() const { return static_cast<int>(items_.size()); }
    // Null outside 0..GetNumCustAttribs()-1.
    CustAttrib* GetCustAttrib(int i) const;
    void AppendCustAttrib(CustAttrib* ca);
    // i in 0..GetNumCustAttribs(); answers whether it was inserted.
    bool InsertCustAttrib(int i, CustAttrib* ca);
    void SetCustAttrib(int i, CustAttrib* ca);
    // Removes attribute i (deleted when nothing else references it).
    void RemoveCustAttrib(int i);
    // The animatable the container belongs to.
    Animatable* GetOwner() const { return owner_; }
    void SetOwner(Animatable* owner) { owner_ = owner; }
    // The owner frees its container; losing the last dependent does not.
    bool KeptByOwner() override { return owner_ != nullptr; }

    int NumSubs() override { return GetNumCustAttribs(); }
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i, bool localized = true) override;
    int SubNumToRefNum(int subNum) override { return subNum; }
    int NumRefs() override { return GetNumCustAttribs(); }
    RefTargetHandle GetReference(int i) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // The attribute count (the host restores the attributes as references after Load).
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    // Slot surgery for undo.
    void InsertSlot(int i);
    void EraseSlot(int i);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    Animatable* owner_;
    std::vector<CustAttrib*> items_;
};

inline constexpr Class_ID REFTARG_CONTAINER_CLASS_ID{0xA1692EDF, 0xD681173F};

// A list of reference targets held as references (superclass 0x200), items may be null. A
// reference transfer re-points its entries like any reference. Edits are undoable and send
// REFMSG_SUBANIM_STRUCTURE_CHANGED (258).
class IRefTargContainer : public ReferenceTarget {
public:
    Class_ID ClassID() override { return REFTARG_CONTAINER_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_REFTARGET_CONTAINER; }
    void GetClassName(WStr& s, bool localized = true) const override {
        s = L"ReferenceTargetContainer";
    }

    int GetNumItems() const { return static_cast<int>(items_.size()); }
    ReferenceTarget* GetItem(int i) const; // null outside the list
    int AppendItem(ReferenceTarget* t);    // answers the new item's index
    bool InsertItem(int i, ReferenceTarget* t);
    bool SetItem(int i, ReferenceTarget* t);
    bool RemoveItem(int i);

    int NumRefs() override { return GetNumItems(); }
    RefTargetHandle GetReference(int i) override;
    int NumSubs() override { return GetNumItems(); }
    Animatable* SubAnim(int i) override { return GetItem(i); }
    int SubNumToRefNum(int subNum) override { return subNum; }
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    void InsertSlot(int i);
    void EraseSlot(int i);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    std::vector<ReferenceTarget*> items_;
};

// Call parameter of NOTIFY_SUBANIM_STRUCTURE_CHANGED (213) for custom-attribute edits.
struct NotifyCustAttribChange {
    ReferenceTarget* object; // the owner
    CustAttrib* attrib;
};

namespace host {
// User-level attribute edits: as the container's own (allocating it when missing), then
// broadcast NOTIFY_SUBANIM_STRUCTURE_CHANGED (213) with a NotifyCustAttribChange when the owner
// is a reference target.
void AppendCustAttrib(Animatable* owner, CustAttrib* ca);
void RemoveCustAttrib(Animatable* owner, int i);
} // namespace host
