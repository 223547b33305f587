#include "helper/reloadcheck.h"

#include "helper/TorvanesHelper.h"
#include "helper/nestedrefs.h"
#include "helper/referencefile.h"
#include "helper/stagedfile.h"
#include "sdk/iparamb2.h"

#include <algorithm>

namespace {

int NestedSettingOf(const NestedReference& entry, ParamID id) {
    for (const auto& [setting, value] : entry.Settings)
        if (setting == id) return value;
    return 0;
}

// The nested file a load of the holder would merge for entry, as the holder names it; "" when
// none (an inactive nested reference loads nothing).
WStr NestedFileName(const NestedReference& entry) {
    if (!NestedSettingOf(entry, kHelperActive)) return WStr();
    return NestedSettingOf(entry, kHelperUseProxyInViewport) ? entry.ProxyFileName : entry.FileName;
}

} // namespace

bool ReadyToReplaceContent(TorvanesHelper* helper, const MaxSDK::AssetManagement::AssetUser& asset,
                           StagedFile& staged, bool contentShown) {
    if (!staged.ReadsAsScene()) {
        ReportUnreadFile(asset.GetFileName(), !staged.Found());
        return false;
    }
    if (!contentShown) return true;
    const std::vector<WStr>& names = staged.NodeNames();
    for (const NestedReference& entry : helper->GetNestedReferences()) {
        // A nested file that brought nothing has nothing to keep; one the new file no longer
        // holds (by its helper's node) is not read.
        if (entry.NodeNames.empty()) continue;
        if (std::find(names.begin(), names.end(), entry.NodeName) == names.end()) continue;
        const WStr name = NestedFileName(entry);
        if (name.isNull()) continue;
        const MaxSDK::AssetManagement::AssetUser nested(name, MaxSDK::AssetManagement::kXRefAsset);
        StagedFile copy(ResolveReferencedFileFrom(nested, staged.SourcePath()));
        if (!copy.ReadsAsScene()) {
            ReportUnreadFile(name, !copy.Found());
            return false;
        }
    }
    return true;
}
