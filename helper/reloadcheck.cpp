#include "helper/reloadcheck.h"

#include "helper/referencefile.h"
#include "helper/stagedfile.h"

bool ReadyToReplaceContent(TorvanesHelper*, const MaxSDK::AssetManagement::AssetUser& asset,
                           StagedFile& staged) {
    if (staged.ReadsAsScene()) return true;
    ReportUnreadFile(asset.GetFileName());
    return false;
}
