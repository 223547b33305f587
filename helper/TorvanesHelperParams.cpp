// The helper's parameter block "TorvanesHelper_Parameters": the reference's settings. Made
// automatically for every new helper; Active is transient, so a helper read from a scene file
// starts active.

#include "helper/TorvanesHelper.h"
#include "helper/helperaccessor.h"
#include "resources/resource.h"
#include "sdk/iparamb2.h"

namespace {

// The asset type of the two file names: scene files.
constexpr int kSceneFileAssetType = 7;

ParamBlockDesc2& Params() {
    PBAccessor* accessor = GetTorvanesPBAccessor();
    static ParamBlockDesc2 desc(
        0, L"TorvanesHelper_Parameters", 0, GetTorvanesHelperDesc(), P_AUTO_CONSTRUCT | P_AUTO_UI,
        0, IDD_HELPER_ROLLOUT, IDS_ROLLOUT_PARAMETERS,
        {
            ParamDef(kHelperActive, L"Active", TYPE_BOOL, P_TRANSIENT, IDS_PARAM_ACTIVE)
                .Accessor(accessor)
                .Default(1)
                .Controls({IDC_ACTIVE}),
            ParamDef(kHelperFileName, L"FileName", TYPE_FILENAME, 0, IDS_PARAM_MAIN_FILE_PATH)
                .Accessor(accessor)
                .Default(L"")
                .FileTypes(IDS_MAX_FILE_FILTER)
                .AssetType(kSceneFileAssetType)
                .Controls({IDC_FILE_NAME, IDC_BROWSE_FILE}),
            ParamDef(kHelperProxyFileName, L"ProxyFileName", TYPE_FILENAME, 0,
                     IDS_PARAM_PROXY_FILE_NAME)
                .Accessor(accessor)
                .Default(L"")
                .FileTypes(IDS_MAX_FILE_FILTER)
                .AssetType(kSceneFileAssetType)
                .Controls({IDC_PROXY_FILE_NAME, IDC_BROWSE_PROXY_FILE}),
            ParamDef(kHelperUseProxyInViewport, L"UseProxyInViewport", TYPE_BOOL, 0,
                     IDS_PARAM_USE_PROXY_IN_VIEWPORT)
                .Accessor(accessor)
                .Default(0)
                .Controls({IDC_USE_PROXY_IN_VIEWPORT}),
            ParamDef(kHelperUseProxyInRender, L"UseProxyInRender", TYPE_BOOL, 0,
                     IDS_PARAM_USE_PROXY_IN_RENDER)
                .Accessor(accessor)
                .Default(0)
                .Controls({IDC_USE_PROXY_IN_RENDER}),
            ParamDef(kHelperUseNamePrefix, L"UseNamePrefix", TYPE_BOOL, 0,
                     IDS_PARAM_USE_NAME_PREFIX)
                .Accessor(accessor)
                .Default(0)
                .Controls({IDC_USE_NAME_PREFIX}),
            ParamDef(kHelperPersistRef, L"PersistRef", TYPE_BOOL, 0, IDS_PARAM_PERSIST_REFERENCE)
                .Accessor(accessor)
                .Default(0)
                .Controls({IDC_PERSIST_IN_SCENE}),
            ParamDef(kHelperReloadIfChanged, L"ReloadIfChanged", TYPE_BOOL, 0,
                     IDS_PARAM_RELOAD_ONLY_IF_FILE_HAS_CHANGED)
                .Accessor(accessor)
                .Default(0),
            ParamDef(kHelperSelectedInManager, L"SelectedInManager", TYPE_BOOL, 0,
                     IDS_PARAM_SELECTEDINMANAGER)
                .Accessor(accessor)
                .Default(1),
            ParamDef(kHelperOther, L"", TYPE_REFTARG, 0, IDS_PARAM_OTHER).Accessor(accessor),
            ParamDef(kHelperHideDuplicatedNamesWarning, L"", TYPE_BOOL, 0,
                     IDS_PARAM_HIDE_DUPLICATED_NAMES_WARNING)
                .Accessor(accessor)
                .Default(0),
            ParamDef(kHelperOverlay, L"Overlay", TYPE_BOOL, 0, IDS_PARAM_OVERLAY)
                .Accessor(accessor)
                .Default(0)
                .Controls({IDC_OVERLAY}),
            ParamDef(kHelperPersistReloadType, L"PersistReloadType", TYPE_INT, 0,
                     IDS_PARAM_PERSIST_RELOAD_TYPE)
                .Accessor(accessor)
                .Default(1)
                .Range(kPersistReloadTypeMin, kPersistReloadTypeMax)
                .Controls({IDC_RELOAD_ALWAYS, IDC_RELOAD_ONLY_IF_CHANGED, IDC_RELOAD_MANUALLY}),
        });
    return desc;
}

// Bound to the helper's class when the plug-in is loaded.
[[maybe_unused]] ParamBlockDesc2& theParams = Params();

} // namespace

ParamBlockDesc2* GetTorvanesHelperParamsDesc() {
    return &Params();
}
