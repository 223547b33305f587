// Asset identifiers, the enumeration of files through the animatables, and the path
// configuration's record of input assets.

#include "sdk/assetenum.h"

#include <map>
#include <utility>

#include "sdk/custattrib.h"
#include "sdk/interface.h"
#include "sdk/paths.h"

namespace MaxSDK::AssetManagement {

AssetId AssetUser::GetId() const {
    if (fileName_.isNull() || fileName_.Length() == 0) return kInvalidId;
    static auto* ids = new std::map<std::pair<std::wstring, int>, AssetId>();
    auto [it, added] =
        ids->emplace(std::make_pair(host::NormalizePath(fileName_.str()), static_cast<int>(type_)),
                     static_cast<AssetId>(ids->size() + 1));
    return it->second;
}

} // namespace MaxSDK::AssetManagement

using MaxSDK::AssetManagement::AssetUser;

void Animatable::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    if (flags & FILE_ENUM_CHECK_AWORK1) {
        if (TestAFlag(A_WORK1)) return;
        SetAFlag(A_WORK1);
    }
    if (ICustAttribContainer* cc = GetCustAttribContainer()) cc->EnumAuxFiles(callback, flags);
}

void ReferenceMaker::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
    Animatable::EnumAuxFiles(callback, flags);
    // NumRefs is asked at every step: an enumeration may change nothing, but the count is
    // never cached.
    for (int i = 0; i < NumRefs(); ++i)
        if (ReferenceTarget* t = GetReference(i)) t->EnumAuxFiles(callback, flags);
}

namespace host {
namespace {

std::vector<AssetUser>& Recorded() {
    static auto* recorded = new std::vector<AssetUser>();
    return *recorded;
}

class PathConfigMgr final : public IPathConfigMgr {
public:
    void RecordInputAsset(const AssetUser& asset, AssetEnumCallback& callback,
                          DWORD flags) override {
        Recorded().push_back(asset);
        if ((flags & FILE_ENUM_MISSING_ONLY) && !asset.GetFullFilePath().isNull()) return;
        callback.RecordAsset(asset);
    }
};

class ClearWork1 : public AnimEnum {
public:
    int proc(Animatable* anim) override {
        anim->ClearAFlag(A_WORK1);
        return ANIM_ENUM_PROCEED;
    }
};

void EnumSubtree(INode* node, AssetEnumCallback& callback, DWORD flags) {
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        child->EnumAuxFiles(callback, flags);
        EnumSubtree(child, callback, flags);
    }
}

} // namespace

void EnumSceneAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    ClearWork1 clear;
    Animatable::EnumerateAllAnimatables(clear);
    INode* root = GetCOREInterface()->GetRootNode();
    EnumSubtree(root, callback, flags | FILE_ENUM_CHECK_AWORK1);
    for (int i = 0; i < root->GetXRefFileCount(); ++i)
        IPathConfigMgr::GetPathConfigMgr()->RecordInputAsset(root->GetXRefFile(i), callback, flags);
}

namespace test {
const std::vector<AssetUser>& RecordedInputAssets() {
    return Recorded();
}
void ClearRecordedInputAssets() {
    Recorded().clear();
}
} // namespace test

} // namespace host

IPathConfigMgr* IPathConfigMgr::GetPathConfigMgr() {
    static auto* mgr = new host::PathConfigMgr();
    return mgr;
}
