// The XRef object, controller and material with their three interfaces, and the XRef core
// interface (see sdk/xref.h). Settings are saved with the scene; every change by a script or an
// interface sends REFMSG_CHANGE and is one step of the undo system.

#include "sdk/xref.h"

#include <algorithm>
#include <iterator>

#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "src/classes/answer_tweaks.h"
#include "src/classes/builtin_class.h"
#include "src/files/matrix_chunk.h"
#include "src/scene/lambdarestore.h"
#include "src/script/registry.h"

namespace host {
namespace {

constexpr USHORT kTextsChunk = 0x0100;         // four wide strings, one sub-chunk each
constexpr USHORT kProxySwitchesChunk = 0x0110; // display proxy, render proxy, use local, refresh
constexpr USHORT kTransformChunk = 0x0120;     // the controller's transform, four rows

struct XRefSettings {
    WStr file, item, proxyFile, proxyItem;
    int displayProxy = 0, renderProxy = 0, useLocal = 0, needsRefresh = 0;
};

// The items alive, for the core interface's refresh.
class XRefItem;
std::vector<XRefItem*>& Items() {
    static std::vector<XRefItem*> items;
    return items;
}
int& RefreshCalls() {
    static int calls = 0;
    return calls;
}

// The settings and the dispatch of the three interfaces; Owner sends the change messages.
class XRefItem {
public:
    XRefItem() { Items().push_back(this); }
    virtual ~XRefItem() { std::erase(Items(), this); }
    XRefItem(const XRefItem&) = delete;
    XRefItem& operator=(const XRefItem&) = delete;

    XRefSettings settings;
    virtual void Changed() = 0;
    virtual Animatable* Owner() = 0;

    // A change of the settings by a script or an interface: one step of the undo system.
    template <class Edit> void Change(Edit edit) {
        XRefSettings next = settings;
        edit(next);
        SetUndoable(
            Owner(), settings, next,
            [this](const XRefSettings& v) {
                settings = v;
                Changed();
            },
            L"XRef settings");
    }

    IOResult SaveSettings(ISave* isave) {
        ULONG written = 0;
        isave->BeginChunk(kTextsChunk);
        for (const WStr* text :
             {&settings.file, &settings.item, &settings.proxyFile, &settings.proxyItem}) {
            isave->BeginChunk(0);
            isave->WriteWString(text->data());
            isave->EndChunk();
        }
        isave->EndChunk();
        const int switches[4] = {settings.displayProxy, settings.renderProxy, settings.useLocal,
                                 settings.needsRefresh};
        isave->BeginChunk(kProxySwitchesChunk);
        isave->Write(switches, sizeof switches, &written);
        isave->EndChunk();
        return IO_OK;
    }
    static bool IsSettingsChunk(USHORT id) {
        return id == kTextsChunk || id == kProxySwitchesChunk;
    }
    IOResult LoadSettings(ILoad* iload) {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (IsSettingsChunk(iload->CurChunkID()) && LoadSettingsChunk(iload) != IO_OK)
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }
    // The open chunk, one that IsSettingsChunk accepts.
    IOResult LoadSettingsChunk(ILoad* iload) {
        if (iload->CurChunkID() == kTextsChunk) {
            WStr* texts[4] = {&settings.file, &settings.item, &settings.proxyFile,
                              &settings.proxyItem};
            for (WStr* text : texts) {
                wchar_t* read = nullptr;
                if (iload->OpenChunk() != IO_OK || iload->ReadWStringChunk(read) != IO_OK ||
                    iload->CloseChunk() != IO_OK)
                    return IO_ERROR;
                *text = WStr(read);
            }
            return IO_OK;
        }
        int switches[4] = {};
        ULONG read = 0;
        if (iload->Read(switches, sizeof switches, &read) != IO_OK || read != sizeof switches)
            return IO_ERROR;
        settings.displayProxy = switches[0] != 0;
        settings.renderProxy = switches[1] != 0;
        settings.useLocal = switches[2];
        settings.needsRefresh = switches[3] != 0;
        return IO_OK;
    }
};

WStr TextArg(FPParams* p, int i) {
    if (!p || i >= p->Count()) return WStr();
    const FPValue& v = (*p)[i];
    return v.type == TYPE_STRING && v.s ? WStr(v.s) : WStr();
}
int IntArg(FPParams* p, int i) {
    return p && i < p->Count() ? (*p)[i].i : 0;
}

#define XREF_INTERFACE(Name, ID, InternalName, ...)                                                \
    class Name : public FPMixinInterface {                                                         \
    public:                                                                                        \
        explicit Name(XRefItem* item) : item_(item) {}                                             \
        FPInterfaceDesc* GetDesc() override {                                                      \
            static FPInterfaceDesc desc(ID, InternalName, 0, nullptr, FP_MIXIN, {__VA_ARGS__});    \
            return &desc;                                                                          \
        }                                                                                          \
        FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override;   \
                                                                                                   \
    private:                                                                                       \
        XRefItem* item_;                                                                           \
    };

XREF_INTERFACE(ItemInterface, XREF_ITEM_INTERFACE, L"xrefItem", {1, L"getSrcFile", TYPE_STRING},
               {2, L"getSrcItemName", TYPE_STRING},
               {3, L"setSource", TYPE_VOID, {{L"file", TYPE_STRING}, {L"item", TYPE_STRING}}},
               {4, L"needsRefresh", TYPE_BOOL})
XREF_INTERFACE(ProxyInterface, XREF_PROXY_INTERFACE, L"xrefProxy",
               {1, L"getProxyFile", TYPE_STRING}, {2, L"getProxyItemName", TYPE_STRING},
               {3, L"setProxy", TYPE_VOID, {{L"file", TYPE_STRING}, {L"item", TYPE_STRING}}},
               {4, L"setDisplayProxy", TYPE_VOID, {{L"on", TYPE_BOOL}}},
               {5, L"getDisplayProxy", TYPE_BOOL},
               {6, L"setRenderProxy", TYPE_VOID, {{L"on", TYPE_BOOL}}},
               {7, L"getRenderProxy", TYPE_BOOL})
XREF_INTERFACE(ThirdInterface, XREF_THIRD_INTERFACE, L"xrefOptions",
               {256, L"getUseLocal", TYPE_INT},
               {257, L"setUseLocal", TYPE_VOID, {{L"on", TYPE_INT}}})

#undef XREF_INTERFACE

FPStatus ItemInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    XRefSettings& s = item_->settings;
    switch (fid) {
    case 1:
        result = FPValue::String(s.file.data());
        return FPS_OK;
    case 2:
        result = FPValue::String(s.item.data());
        return FPS_OK;
    case 3:
        item_->Change([p](XRefSettings& next) {
            next.file = TextArg(p, 0);
            next.item = TextArg(p, 1);
            next.needsRefresh = 1;
        });
        return FPS_OK;
    case 4:
        result = FPValue::Bool(s.needsRefresh ? TRUE : FALSE);
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

FPStatus ProxyInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    XRefSettings& s = item_->settings;
    switch (fid) {
    case 1:
        result = FPValue::String(s.proxyFile.data());
        return FPS_OK;
    case 2:
        result = FPValue::String(s.proxyItem.data());
        return FPS_OK;
    case 3:
        item_->Change([p](XRefSettings& next) {
            next.proxyFile = TextArg(p, 0);
            next.proxyItem = TextArg(p, 1);
        });
        return FPS_OK;
    case 4:
        item_->Change([p](XRefSettings& next) { next.displayProxy = IntArg(p, 0) != 0; });
        return FPS_OK;
    case 5:
        result = FPValue::Bool(s.displayProxy ? TRUE : FALSE);
        return FPS_OK;
    case 6:
        item_->Change([p](XRefSettings& next) { next.renderProxy = IntArg(p, 0) != 0; });
        return FPS_OK;
    case 7:
        result = FPValue::Bool(s.renderProxy ? TRUE : FALSE);
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

FPStatus ThirdInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    XRefSettings& s = item_->settings;
    switch (fid) {
    case 256:
        result = FPValue::Int(s.useLocal & 0xffff);
        return FPS_OK;
    case 257:
        item_->Change([p](XRefSettings& next) { next.useLocal = IntArg(p, 0); });
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

// A host class with the three interfaces.
template <class Base> class XRefOwner : public Base, public XRefItem {
public:
    using Base::Base;
    void Changed() override { this->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }
    Animatable* Owner() override { return this; }
    using Base::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == XREF_ITEM_INTERFACE) return &item_;
        if (id == XREF_PROXY_INTERFACE) return &proxy_;
        if (id == XREF_THIRD_INTERFACE) return &third_;
        return Base::GetInterface(id);
    }

private:
    ItemInterface item_{this};
    ProxyInterface proxy_{this};
    ThirdInterface third_{this};
};

class XRefObject final : public XRefOwner<Object> {
public:
    Class_ID ClassID() override { return XREF_OBJECT_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_XREF_OBJECT; }
    void GetClassName(WStr& s, bool) const override { s = L"XRef_Object"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new XRefObject;
        copy->settings = settings;
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override { return SaveSettings(isave); }
    IOResult Load(ILoad* iload) override { return LoadSettings(iload); }
};

class XRefMaterial final : public XRefOwner<Mtl> {
public:
    XRefMaterial() { InitName(WStr(L"XRef Material")); }
    Class_ID ClassID() override { return XREF_MATERIAL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"XRef_Material"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new XRefMaterial;
        copy->InitName(GetName());
        copy->settings = settings;
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        SaveMtlBase(isave);
        return SaveSettings(isave);
    }
    IOResult Load(ILoad* iload) override {
        // The material base's chunk, then the settings' chunks, at one level.
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (IsSettingsChunk(iload->CurChunkID())) {
                if (LoadSettingsChunk(iload) != IO_OK) return IO_ERROR;
            } else if (LoadMtlBaseChunk(iload) != IO_OK) {
                return IO_ERROR;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }
};

// The XRef controller: a leaf transform controller whose value is the source controller's, which
// the stand-in keeps as one local transform (set as any transform controller's is). Its leaf and
// animation-copy answers are per instance, as for the other classes of the tracked-classes table.
class XRefController final : public XRefOwner<TweakableAnswers<Control>> {
public:
    XRefController() : XRefOwner(TRUE, TRUE) {}
    Class_ID ClassID() override { return XREF_CONTROLLER_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    void GetClassName(WStr& s, bool) const override { s = L"XRef_Controller"; }

    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
        auto* m = static_cast<Matrix3*>(val);
        *m = method == CTRL_RELATIVE ? local_ * *m : local_;
    }
    void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
        const Matrix3& v = *static_cast<const Matrix3*>(val);
        local_ = method == CTRL_RELATIVE ? v * local_ : v;
        Changed();
    }
    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != SCLASS_CTRL_MATRIX3) return;
        Interval valid = FOREVER;
        from->GetValue(0, &local_, valid, CTRL_ABSOLUTE);
        Changed();
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new XRefController;
        CopyAnswersTo(copy);
        copy->settings = settings;
        copy->local_ = local_;
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        SaveSettings(isave);
        return SaveMatrixChunk(isave, kTransformChunk, local_);
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            const USHORT id = iload->CurChunkID();
            if (IsSettingsChunk(id)) {
                if (LoadSettingsChunk(iload) != IO_OK) return IO_ERROR;
            } else if (id == kTransformChunk) {
                if (LoadMatrixChunk(iload, local_) != IO_OK) return IO_ERROR;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    Matrix3 local_;
};

BuiltinClassDesc theXRefObjectClass(L"XRef_Object", SCLASS_XREF_OBJECT, XREF_OBJECT_CLASS_ID,
                                    MakeFactory<XRefObject>(), L"XRef");
BuiltinClassDesc theXRefControllerClass(L"XRef_Controller", SCLASS_CTRL_MATRIX3,
                                        XREF_CONTROLLER_CLASS_ID, MakeFactory<XRefController>(),
                                        L"Controllers");
BuiltinClassDesc theXRefMaterialClass(L"XRef_Material", SCLASS_MATERIAL, XREF_MATERIAL_CLASS_ID,
                                      MakeFactory<XRefMaterial>(), L"Materials");

class XRefCore : public FPInterfaceDesc {
public:
    XRefCore()
        : FPInterfaceDesc(XREF_CORE_INTERFACE, L"XRefCore", 0, nullptr, FP_CORE,
                          {{1, L"UpdateChangedXRefs", TYPE_VOID}, {2, L"RefreshCount", TYPE_INT}}) {
    }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override {
        if (fid == 1) {
            ++RefreshCalls();
            const std::vector<XRefItem*> items = Items();
            for (XRefItem* item : items)
                if (item->settings.needsRefresh) {
                    item->settings.needsRefresh = 0;
                    item->Changed();
                }
            return FPS_OK;
        }
        if (fid == 2) {
            result = FPValue::Int(RefreshCalls());
            return FPS_OK;
        }
        return FPS_NO_SUCH_FUNCTION;
    }
};

XRefCore theXRefCore;

} // namespace

int XRefRefreshCount() {
    return RefreshCalls();
}

} // namespace host

// ---- Scripts: the settings as properties (stand-in names) ---------------------------------------

namespace host::script {

namespace {

XRefSettings* SettingsOf(ReferenceTarget* t) {
    auto* item = dynamic_cast<XRefItem*>(t);
    return item ? &item->settings : nullptr;
}

Provider XRefProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<maxscript::Value> {
        using maxscript::SameName;
        using maxscript::Value;
        XRefSettings* s = SettingsOf(t);
        if (!s) return std::nullopt;
        if (SameName(name, L"srcFileName")) return Value::String(s->file.str());
        if (SameName(name, L"srcItemName")) return Value::String(s->item.str());
        if (SameName(name, L"proxyFileName")) return Value::String(s->proxyFile.str());
        if (SameName(name, L"proxyItemName")) return Value::String(s->proxyItem.str());
        if (SameName(name, L"displayProxy")) return Value::Bool(s->displayProxy != 0);
        if (SameName(name, L"renderProxy")) return Value::Bool(s->renderProxy != 0);
        if (SameName(name, L"useLocal")) return Value::Bool(s->useLocal != 0);
        if (SameName(name, L"needsRefresh")) return Value::Bool(s->needsRefresh != 0);
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const maxscript::Value& v) {
        using maxscript::SameName;
        auto* item = dynamic_cast<XRefItem*>(t);
        if (!item) return false;
        const wchar_t* const settable[] = {L"srcFileName",   L"srcItemName",  L"proxyFileName",
                                           L"proxyItemName", L"displayProxy", L"renderProxy",
                                           L"useLocal"};
        if (std::none_of(std::begin(settable), std::end(settable),
                         [&](const wchar_t* n) { return SameName(name, n); }))
            return false;
        item->Change([&](XRefSettings& s) {
            if (SameName(name, L"srcFileName")) {
                s.file = WStr(v.ToString());
                s.needsRefresh = 1;
            } else if (SameName(name, L"srcItemName")) {
                s.item = WStr(v.ToString());
                s.needsRefresh = 1;
            } else if (SameName(name, L"proxyFileName")) {
                s.proxyFile = WStr(v.ToString());
            } else if (SameName(name, L"proxyItemName")) {
                s.proxyItem = WStr(v.ToString());
            } else if (SameName(name, L"displayProxy")) {
                s.displayProxy = v.ToBool() ? 1 : 0;
            } else if (SameName(name, L"renderProxy")) {
                s.renderProxy = v.ToBool() ? 1 : 0;
            } else {
                s.useLocal = v.ToBool() ? 1 : 0;
            }
        });
        return true;
    };
    return p;
}

} // namespace

void InstallXRefScripting() {
    RegisterProvider(SCLASS_MATERIAL, XREF_MATERIAL_CLASS_ID, XRefProvider());
    RegisterProvider(SCLASS_XREF_OBJECT, XREF_OBJECT_CLASS_ID, XRefProvider());
    RegisterProvider(SCLASS_CTRL_MATRIX3, XREF_CONTROLLER_CLASS_ID, XRefProvider());
}

} // namespace host::script
