// The stand-in's standard helper and light: the dummy and the omni light.

#include "sdk/inode.h"
#include "sdk/object.h"

namespace host {
namespace {

class DummyObject final : public HelperObject {
public:
    Class_ID ClassID() override { return DUMMY_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = WStr(L"Dummy"); }
    void InitNodeName(WStr& name) override { name = WStr(L"Dummy"); }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new DummyObject();
        BaseClone(this, copy, remap);
        return copy;
    }
};

// An omni light whose references are the nodes of its exclusion list.
class OmniLight final : public LightObject {
public:
    OmniLight() { excl_.Bind(this, 0); }

    Class_ID ClassID() override { return OMNI_LIGHT_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = WStr(L"Omni"); }
    void InitNodeName(WStr& name) override { name = WStr(L"Omni"); }
    int IsRenderable() override { return 0; }

    int NumRefs() override { return excl_.Count(); }
    RefTargetHandle GetReference(int i) override { return excl_.GetRef(i); }
    // The light only follows its listed nodes; their changes are not its own.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }

    ExclList* GetExclList() override { return &excl_; }
    BOOL GetUseLight() override { return useLight_; }
    void SetUseLight(int onOff) override {
        useLight_ = onOff != 0;
        NotifyDependents(FOREVER, 3, REFMSG_CHANGE);
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new OmniLight();
        *copy->GetExclList() = excl_;
        copy->useLight_ = useLight_;
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override { excl_.SetRef(i, target); }

private:
    ExclList excl_;
    bool useLight_ = true;
};

} // namespace

HelperObject* NewDummyObject() {
    return new DummyObject();
}

LightObject* NewOmniLight() {
    return new OmniLight();
}

} // namespace host
