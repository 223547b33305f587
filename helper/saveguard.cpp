#include "helper/saveguard.h"

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/EmptyShape.h"
#include "core/dependents.h"
#include "core/errors.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/pathutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/helperlists.h"
#include "helper/referencefile.h"
#include "helper/scenesave.h"
#include "sdk/assetuser.h"
#include "sdk/filetime.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "sdk/ui.h"

#include <vector>

namespace {

// What one scene save refused or left out, from its pre-save to its post-save.
struct SaveGuard {
    HANDLE held = INVALID_HANDLE_VALUE;
    WStr target;
    // What the target is to the reference that depends on it (WhoseFile).
    WStr whose;
    std::vector<WStr> leftOut;
};

SaveGuard& Guard() {
    static SaveGuard guard;
    return guard;
}

// Where a name that finds no file resolves once a file of that name is there: the full path as
// given, and the name (a full path's file name) beside the open scene and beside sceneTarget,
// where a scene save puts the open scene ("" for none). A scene saved at one of them would
// become the reference's file.
std::vector<WStr> PlacesOfMissing(const WStr& name, const WStr& sceneTarget) {
    std::vector<WStr> places;
    const bool relative = IsRelativePath(name);
    if (!relative) places.push_back(name);
    const WStr looked = relative ? name : GetFileNameOfPath(name);
    for (const WStr& scene : {GetCOREInterface()->GetCurFilePath(), sceneTarget})
        if (!scene.isNull() && !looked.isNull())
            places.push_back(LexicallyNormalPath(JoinPath(GetFolderOfPath(scene), looked)));
    return places;
}

// The helper's own files: its file and its proxy, as found now; a name that finds none, by
// the places it resolves to.
std::vector<WStr> OwnFilesOf(TorvanesHelper* helper, const WStr& sceneTarget = WStr()) {
    std::vector<WStr> files;
    IParamBlock2* block = helper->GetBlock();
    if (!block) return files;
    for (const ParamID id : {kHelperFileName, kHelperProxyFileName}) {
        const MaxSDK::AssetManagement::AssetUser asset = block->GetAssetUser(id);
        const WStr path = ResolveReferencedFile(asset);
        if (!path.isNull()) {
            files.push_back(path);
        } else if (!asset.GetFileName().isNull()) {
            for (const WStr& place : PlacesOfMissing(asset.GetFileName(), sceneTarget))
                files.push_back(place);
        }
    }
    return files;
}

// The files a helper depends on: its own and those nested in them.
std::vector<WStr> FilesOf(TorvanesHelper* helper, const WStr& sceneTarget = WStr()) {
    std::vector<WStr> files = OwnFilesOf(helper, sceneTarget);
    for (const WStr& nested : helper->GetNestedFiles())
        files.push_back(nested);
    return files;
}

WStr UserFileName(TorvanesHelper* helper) {
    IParamBlock2* block = helper->GetBlock();
    return block ? block->GetAssetUser(kHelperFileName).GetFileName() : WStr();
}

// Whether a node holds only what an unload leaves for local items to hold on to.
bool IsKeptPlaceholder(INode* node) {
    Control* tm = node->GetTMController();
    if (tm && tm->ClassID() == EmptyController::kClassID) return true;
    Object* base = GetNodeBaseObject(node);
    return base && (base->ClassID() == EmptyBaseObject::kClassID ||
                    base->ClassID() == EmptyShape::kClassID);
}

// Whether the scene shows nothing of the reference: none of its nodes holds content (switched
// off, unloaded, its file missing), or loaded without any node because its file could not be
// read. Taken before the save moves anything.
bool ShowsNoContent(TorvanesHelper* helper) {
    // A helper that names no file has no content to lack.
    if (UserFileName(helper).isNull()) return false;
    const Tab<INode*> nodes = helper->GetNodes();
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] && !IsKeptPlaceholder(nodes[i])) return false;
    if (!helper->IsLoaded() || nodes.Count() > 0 || helper->IsContentUnread()) return true;
    return !ReadsAsScene(helper->GetActiveFilePath());
}

} // namespace

WStr WhoseFile(TorvanesHelper* owner, const WStr& path) {
    for (const WStr& file : OwnFilesOf(owner, path))
        if (IsSameFile(path, file))
            return WStr(L"the file of the reference ") + ReferenceName(owner);
    return WStr(L"a file nested in the reference ") + ReferenceName(owner);
}

WStr ReferenceName(TorvanesHelper* helper) {
    INode* node = helper ? FindNodeOfObject(helper) : nullptr;
    return node && node->GetName() ? WStr(node->GetName()) : WStr();
}

void TellUser(const WStr& text) {
    the_listener->edit_stream->printf(L"%s\n", text.data());
    the_listener->edit_stream->flush();
    if (IsHostNotQuiet())
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text, L"Torvanes", MB_OK | MB_ICONWARNING);
}

namespace {

// FindReferenceOfFile for a scene save at path: the open scene will be there.
TorvanesHelper* FindReferenceOfSceneSave(const WStr& path) {
    if (path.isNull()) return nullptr;
    const Tab<TorvanesHelper*>& helpers = AllHelpers();
    for (int i = 0; i < helpers.Count(); ++i)
        if (TorvanesHelper* helper = helpers[i])
            for (const WStr& file : FilesOf(helper, path))
                if (IsSameFile(path, file)) return helper;
    return nullptr;
}

} // namespace

TorvanesHelper* FindReferenceOfFile(const WStr& path, const TorvanesHelper* except) {
    if (path.isNull()) return nullptr;
    const Tab<TorvanesHelper*>& helpers = AllHelpers();
    for (int i = 0; i < helpers.Count(); ++i) {
        TorvanesHelper* helper = helpers[i];
        if (!helper || helper == except) continue;
        for (const WStr& file : FilesOf(helper))
            if (IsSameFile(path, file)) return helper;
    }
    return nullptr;
}

void GuardScenePreSave(void*, NotifyInfo* info) {
    // A reference saved under a name checks its own target.
    if (GetOperationState() == OpSaveAs) return;
    SaveGuard& guard = Guard();
    guard = SaveGuard();
    const auto* fileName = info ? static_cast<const wchar_t*>(info->callParam) : nullptr;
    guard.target = WStr(fileName ? fileName : L"");
    // The open scene saved as itself is no other file, even where a reference names it (one
    // refused as a circle).
    const bool itself = IsSameFile(guard.target, GetCOREInterface()->GetCurFilePath());
    TorvanesHelper* owner = itself ? nullptr : FindReferenceOfSceneSave(guard.target);
    if (owner) {
        // Held without sharing its deletion, the file cannot be replaced: the host's write fails.
        // A missing file is made empty and held so, and goes again with the handle.
        for (const WStr& file : FilesOf(owner, guard.target)) {
            if (!IsSameFile(guard.target, file)) continue;
            const bool exists = IsExistingFile(file);
            guard.held = CreateFileW(
                file.data(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                exists ? OPEN_EXISTING : CREATE_NEW,
                FILE_ATTRIBUTE_NORMAL | (exists ? 0 : FILE_FLAG_DELETE_ON_CLOSE), nullptr);
            guard.whose = WhoseFile(owner, file);
            break;
        }
    }
    if (!IsMergedSaveOf(guard.target)) return;
    // Nested helpers are merged into their holders as their loads end: every helper left is
    // one of the scene's.
    const Tab<TorvanesHelper*>& helpers = AllHelpers();
    for (int i = 0; i < helpers.Count(); ++i)
        if (helpers[i] && ShowsNoContent(helpers[i]))
            guard.leftOut.push_back(ReferenceName(helpers[i]) + L" (" + UserFileName(helpers[i]) +
                                    L")");
}

void GuardScenePostSave(void*, NotifyInfo* info) {
    if (GetOperationState() == OpSaveAs) return;
    SaveGuard guard = Guard();
    Guard() = SaveGuard();
    if (guard.held != INVALID_HANDLE_VALUE) CloseHandle(guard.held);
    const bool written = info && info->callParam;
    if (!guard.whose.isNull() && !written) {
        TellUser(WStr(L"Torvanes: the scene was not saved as ") + guard.target + L": that is " +
                 guard.whose + L", whose content the save would replace.");
        return;
    }
    if (!written || guard.leftOut.empty()) return;
    WStr text = WStr(L"Torvanes: the merged scene ") + guard.target +
                L" lacks the content of references that are not loaded:";
    for (const WStr& name : guard.leftOut)
        text += WStr(L"\n") + name;
    TellUser(text);
}
