#include "types/RefAnimXRef.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/assetuser.h"
#include "sdk/fp.h"
#include "sdk/hold.h"
#include "sdk/refmessages.h"

namespace {

FPInterface* XRefInterfaceOf(Animatable* a, Interface_ID id) {
    return a ? dynamic_cast<FPInterface*>(a->GetInterface(id)) : nullptr;
}

// Calls the interface's n-th declared function (1-based) without arguments.
bool CallNth(FPInterface* fpi, int n, FPValue& result) {
    FPInterfaceDesc* desc = fpi ? fpi->GetDesc() : nullptr;
    if (!desc || n < 1 || n > desc->NumFunctions()) return false;
    return fpi->Invoke(desc->GetFunction(n - 1).id, result) == FPS_OK;
}

WStr TextOf(const FPValue& v) {
    return v.type == TYPE_STRING && v.s ? WStr(v.s) : WStr();
}

// The source or proxy file: the asset's name resolved to a full path (the name itself when
// no such file exists).
WStr PathOf(const FPValue& v) {
    const WStr name = TextOf(v);
    if (name.isNull()) return name;
    const MaxSDK::AssetManagement::AssetUser asset(name, MaxSDK::AssetManagement::kOtherAsset);
    const WStr full = asset.GetFullFilePath();
    return full.isNull() ? name : full;
}

bool Truth(int v) {
    return v != 0;
}

} // namespace

void RefAnimXRef::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    if (i == 0 && Anim) Capture();
}

void RefAnimXRef::Capture() {
    if (TestOverriddenFlag(REFANIM_MODIFIED)) return;
    FileName = ItemName = ProxyFileName = ProxyItemName = WStr();
    DisplayProxy = RenderProxy = UseLocal = 0;
    FPValue v;
    if (FPInterface* item = XRefInterfaceOf(Anim, kItemInterface)) {
        if (CallNth(item, 1, v)) FileName = PathOf(v);
        if (CallNth(item, 2, v)) ItemName = TextOf(v);
    }
    if (FPInterface* proxy = XRefInterfaceOf(Anim, kProxyInterface)) {
        if (CallNth(proxy, 1, v)) ProxyFileName = PathOf(v);
        if (CallNth(proxy, 2, v)) ProxyItemName = TextOf(v);
        if (CallNth(proxy, 5, v)) DisplayProxy = v.b ? 1 : 0;
        if (CallNth(proxy, 7, v)) RenderProxy = v.b ? 1 : 0;
    }
    if (FPInterface* third = XRefInterfaceOf(Anim, kThirdInterface))
        if (third->Invoke(kUseLocalFunction, v) == FPS_OK) UseLocal = v.i & 0xffff;
}

RefResult RefAnimXRef::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    Refresh();
    return result;
}

RefTargetHandle RefAnimXRef::Clone(RemapDir& remap) {
    auto* copy = new RefAnimXRef();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimXRef::Collect(Animatable* root) {
    RefAnim::Collect(root);
    if (!Anim || TestOverriddenFlag(REFANIM_MODIFIED)) return;
    bool differs = false;
    FPValue v;
    if (FPInterface* item = XRefInterfaceOf(Anim, kItemInterface)) {
        differs = (CallNth(item, 1, v) && !(PathOf(v) == FileName)) ||
                  (CallNth(item, 2, v) && !(TextOf(v) == ItemName));
    } else {
        differs = !FileName.isNull() || !ItemName.isNull();
    }
    if (!differs) {
        if (FPInterface* proxy = XRefInterfaceOf(Anim, kProxyInterface)) {
            differs = (CallNth(proxy, 1, v) && !(PathOf(v) == ProxyFileName)) ||
                      (CallNth(proxy, 2, v) && !(TextOf(v) == ProxyItemName)) ||
                      (CallNth(proxy, 5, v) && Truth(v.b) != Truth(DisplayProxy)) ||
                      (CallNth(proxy, 7, v) && Truth(v.b) != Truth(RenderProxy));
        }
    }
    if (!differs)
        if (FPInterface* third = XRefInterfaceOf(Anim, kThirdInterface))
            differs = third->Invoke(kUseLocalFunction, v) == FPS_OK &&
                      Truth(v.i & 0xffff) != Truth(UseLocal);
    if (differs) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimXRef::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                        RefMessage message, BOOL) {
    HoldMarkWithEdit(hTarget, message);
    return REF_STOP;
}

void RefAnimXRef::Override(Animatable* root) {
    RefAnim::Override(root);
    RegisterWithHelper();
}

void RefAnimXRef::Refresh() {
    FPInterface* item = XRefInterfaceOf(Anim, kItemInterface);
    FPValue needs;
    if (!item || !CallNth(item, 4, needs) || !needs.b) return;
    FPInterface* core = GetCOREInterface(kCoreInterface);
    FPInterfaceDesc* desc = core ? core->GetDesc() : nullptr;
    if (!desc || desc->NumFunctions() < 1) return;
    core->Invoke(desc->GetFunction(0).id);
}

WStr RefAnimXRef::GetDataText() {
    WStr text = RefAnim::GetDataText();
    WStr fields;
    fields.printf(L"FileName: %s\nItemName: %s\nProxyFileName: %s\nProxyItemName: %s\n"
                  L"DisplayProxy: %d\nRenderProxy: %d\nUseLocal: %d",
                  FileName.data(), ItemName.data(), ProxyFileName.data(), ProxyItemName.data(),
                  DisplayProxy, RenderProxy, UseLocal);
    return text + fields;
}

WStr RefAnimXRef::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMXREF));
}

namespace {

class RefAnimXRefClassDesc : public TorvanesClassDesc {
public:
    RefAnimXRefClassDesc()
        : TorvanesClassDesc(L"RefAnimXRef", IDS_CLASS_REFANIMTEXMAP, REFANIM_SUPERCLASS_ID,
                            RefAnimXRef::kClassID) {}
    void* Create(BOOL) override { return new RefAnimXRef(); }
};

} // namespace

ClassDesc2* GetRefAnimXRefDesc() {
    static RefAnimXRefClassDesc theDesc;
    return &theDesc;
}
