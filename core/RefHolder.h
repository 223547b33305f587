#pragma once
// An invisible scene object that only holds references, so that what it references stays alive
// and is saved while nothing else in the scene points at it. Scripts set its number of
// references through the mixin interface "RefHolder".

#include "core/classnames.h"
#include "sdk/fp.h"
#include "sdk/object.h"

// The mixin: its interface identifier is RefHolder's Class_ID.
class RefHolderInterface : public FPMixinInterface {
public:
    static constexpr Interface_ID kID{0x8663dfa5, 0x3f273890};
    enum FunctionIDs : FunctionID { kSetNumRefs = 0 };

    // The most references a holder takes: SetNumRefs beyond it fails, so every holder saved can
    // be loaded again.
    static constexpr int kMaxRefs = 1 << 24;

    // Sets the number of references; new entries are null, entries kept keep their targets. A
    // negative count empties the holder; a count above kMaxRefs throws the host's exception and
    // changes nothing.
    virtual void SetNumRefs(int count) = 0;

    FPInterfaceDesc* GetDesc() override;
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class RefHolder : public GeomObject, public RefHolderInterface {
public:
    static constexpr Class_ID kClassID{0x8663dfa5, 0x3f273890};
    // Saved data: the number of references (32-bit signed).
    static constexpr USHORT kCountChunk = 0x0000;

    // An empty holder.
    RefHolder() = default;
    // A holder of count null references.
    explicit RefHolder(int count);
    ~RefHolder() override = default;

    Class_ID ClassID() override { return kClassID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    using GeomObject::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override;

    int NumRefs() override { return refs_.Count(); }
    // Null for an index outside the list.
    RefTargetHandle GetReference(int i) override;
    void SetNumRefs(int count) override;

    IOResult Save(ISave* isave) override;
    // Takes the count from its chunk before the host restores the references.
    IOResult Load(ILoad* iload) override;
    // A holder of the same count whose references are the remap directory's clones.
    RefTargetHandle Clone(RemapDir& remap) override;

    BOOL HasUVW() override { return TRUE; }
    int IsRenderable() override { return 0; }

protected:
    // An index outside the list is ignored.
    void SetReference(int i, RefTargetHandle target) override;

private:
    Tab<ReferenceTarget*> refs_;
};
