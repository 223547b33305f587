// The stand-in's standard helper and light: the dummy and the omni light.

#include "sdk/inode.h"
#include "sdk/object.h"
#include "src/scene/chunks.h"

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
    void GetClassName(WStr& s, bool) const override { s = WStr(L"Omnilight"); }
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

    // The list's size and flags and the light switch; the listed nodes are the references.
    IOResult Save(ISave* isave) override {
        using namespace chunks;
        WriteValue(isave, kExclChunk, ExclHeader{excl_.Count(), excl_.Flags()});
        WriteValue(isave, kUseLightChunk, DWORD(useLight_));
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        using namespace chunks;
        return ForEachChunk(iload, [this, iload](USHORT id) -> IOResult {
            if (id == kExclChunk) {
                ExclHeader h{};
                if (ReadValue(iload, h) != IO_OK || h.count < 0 || h.count > kMaxLoadedEntries)
                    return IO_ERROR;
                excl_.SetCountForLoad(h.count);
                excl_.SetFlag(~0u, FALSE);
                excl_.SetFlag(h.flags, TRUE);
            } else if (id == kUseLightChunk) {
                DWORD on = 1;
                if (ReadValue(iload, on) != IO_OK) return IO_ERROR;
                useLight_ = on != 0;
            }
            return IO_OK;
        });
    }

protected:
    void SetReference(int i, RefTargetHandle target) override { excl_.SetRef(i, target); }

private:
    enum : USHORT {
        kExclChunk = 0x0100,
        kUseLightChunk = 0x0110,
    };
    struct ExclHeader {
        int count;
        ULONG flags;
    };
    // A longer list in a file is corrupt data.
    static constexpr int kMaxLoadedEntries = 1 << 20;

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
