#pragma once
// What must read before a reference's content leaves the scene for a reload: the reference's
// own file (its staged copy), and each nested file whose content the scene now shows inside it
// and that the new file still nests. Whatever cannot be read is reported, and the content
// stays.

#include "sdk/assetuser.h"

class StagedFile;
class TorvanesHelper;

// True when the reload may go ahead with staged, the copy of the file of asset; false after the
// report of the first file that cannot be read. contentShown: the scene shows the reference's
// content (loaded with it, or saved with the scene), so the nested content with it.
bool ReadyToReplaceContent(TorvanesHelper* helper, const MaxSDK::AssetManagement::AssetUser& asset,
                           StagedFile& staged, bool contentShown);
