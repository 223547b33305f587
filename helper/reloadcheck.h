#pragma once
// What must read before a reference's content leaves the scene for a reload: the reference's
// own file (its staged copy). What cannot be read is reported, and the content stays.

#include "sdk/assetuser.h"

class StagedFile;
class TorvanesHelper;

// True when the reload may go ahead with staged, the copy of the file of asset; false after the
// report of the file that cannot be read.
bool ReadyToReplaceContent(TorvanesHelper* helper, const MaxSDK::AssetManagement::AssetUser& asset,
                           StagedFile& staged);
