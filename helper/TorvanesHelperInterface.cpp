#include "helper/TorvanesHelperInterface.h"

#include "helper/TorvanesHelper.h"
#include "sdk/classdesc.h"

namespace {

using I = TorvanesHelperInterface;

FPInterfaceDesc& HelperInterfaceDesc() {
    static FPInterfaceDesc desc(
        I::kID, L"TorvanesHelper", 0, GetTorvanesHelperDesc(), FP_MIXIN,
        {
            {I::kReload, L"Reload", TYPE_INT},
            {I::kUnload, L"Unload", TYPE_INT},
            {I::kMerge, L"Merge", TYPE_INT},
            {I::kDismiss, L"Dismiss", TYPE_INT},
            {I::kReset, L"Reset", TYPE_INT},
            {I::kOverwrite, L"Overwrite", TYPE_INT},
            {I::kSaveAs, L"SaveAs", TYPE_INT, {{L"fileName", TYPE_STRING}}},
            {I::kPrintData,
             L"PrintData",
             TYPE_VOID,
             {FPKeyword(L"mode", TYPE_INDEX, FPValue::Index(0))}},
            {I::kAction,
             L"Action",
             TYPE_INT,
             {{L"index", TYPE_INT}, FPKeyword(L"ref", TYPE_REFTARG, FPValue::Null(TYPE_REFTARG))}},
            {I::kNumRefNodes, L"NumRefNodes", TYPE_INT},
            {I::kGetRefNode, L"GetRefNode", TYPE_REFTARG, {{L"index", TYPE_INDEX}}},
            {I::kNumRefMaterials, L"NumRefMaterials", TYPE_INT},
            {I::kGetRefMaterial, L"GetRefMaterial", TYPE_REFTARG, {{L"index", TYPE_INDEX}}},
            {I::kGetNodes, L"GetNodes", TYPE_INODE_TAB},
            {I::kShowDupNames, L"ShowDupNames", TYPE_VOID},
        });
    return desc;
}
// Published with the class, before any script asks for it.
[[maybe_unused]] FPInterfaceDesc& theHelperInterfaceDesc = HelperInterfaceDesc();

} // namespace

FPInterfaceDesc* TorvanesHelperInterface::GetDesc() {
    return &HelperInterfaceDesc();
}

FPStatus TorvanesHelperInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result,
                                               FPParams* p) {
    FPParams none;
    FPParams& params = p ? *p : none;
    switch (fid) {
    case kReload:
        result = FPValue::Int(Reload());
        return FPS_OK;
    case kUnload:
        result = FPValue::Int(Unload());
        return FPS_OK;
    case kMerge:
        result = FPValue::Int(Merge());
        return FPS_OK;
    case kDismiss:
        result = FPValue::Int(Dismiss());
        return FPS_OK;
    case kReset:
        result = FPValue::Int(Reset());
        return FPS_OK;
    case kOverwrite:
        result = FPValue::Int(Overwrite());
        return FPS_OK;
    case kSaveAs: {
        // The operation gets its own copy: the argument's text belongs to the caller.
        const wchar_t* name = params[0].s;
        result = FPValue::Int(SaveAs(WStr(name ? name : L"")));
        return FPS_OK;
    }
    case kPrintData:
        PrintData(params.Count() > 0 ? params[0].i : 0);
        return FPS_OK;
    case kAction:
        result = FPValue::Int(Action(params[0].i, params.Count() > 1 ? params[1].r : nullptr));
        return FPS_OK;
    case kNumRefNodes:
        result = FPValue::Int(NumRefNodesForScript());
        return FPS_OK;
    case kGetRefNode:
        result = FPValue::RefTarg(GetRefNodeForScript(params[0].i));
        return FPS_OK;
    case kNumRefMaterials:
        result = FPValue::Int(NumRefMaterialsForScript());
        return FPS_OK;
    case kGetRefMaterial:
        result = FPValue::RefTarg(GetRefMaterialForScript(params[0].i));
        return FPS_OK;
    case kGetNodes:
        result = FPValue::NodeTab(GetNodes(), TYPE_INODE_TAB);
        return FPS_OK;
    case kShowDupNames:
        ShowDupNames();
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}
