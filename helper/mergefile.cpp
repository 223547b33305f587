// The merge step of a load: the referenced file merged into the scene through the host, with
// the new nodes told apart from the old ones by a property on every old node, the scene's
// material library emptied meanwhile (so merged materials do not join it by themselves), and
// a refusal for a file that would close a circle of references.

#include "core/animprops.h"
#include "core/dependents.h"
#include "core/errors.h"
#include "core/nodecollect.h"
#include "core/pathutil.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "helper/notifications.h"
#include "helper/referencefile.h"
#include "sdk/assetuser.h"
#include "sdk/filetime.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/ui.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace {

// The mark of a node that existed before the merge. One instance lives on the merge's stack
// and is attached to many nodes, so no property list may delete it.
class MergeProp : public AnimProperty {
public:
    BOOL DontDelete() override { return TRUE; }
    DWORD ID() override { return MERGEPROP_PROPERTY_ID; }
};

bool HasProperty(Animatable* anim, AnimProperty* prop) {
    for (int i = 0; i < anim->aprops.Count(); ++i)
        if (anim->aprops[i] == prop) return true;
    return false;
}

void AttachMergeProp(AnimProperty* prop) {
    INodeTab nodes = CollectDescendants(GetCOREInterface()->GetRootNode());
    for (int i = 0; i < nodes.Count(); ++i)
        AddAnimProperty(nodes[i], prop);
}

// Nodes without prop are new; from the others prop is taken off again.
void FindMergedNodes(Tab<INode*>& merged, AnimProperty* prop) {
    INodeTab nodes = CollectDescendants(GetCOREInterface()->GetRootNode());
    // A merge brings tens of thousands of nodes: the list is looked up through a set.
    std::unordered_set<INode*> listed;
    listed.reserve(static_cast<std::size_t>(merged.Count() + nodes.Count()));
    for (int i = 0; i < merged.Count(); ++i)
        listed.insert(merged[i]);
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* node = nodes[i];
        if (HasProperty(node, prop)) {
            RemoveAnimProperty(node, prop);
            continue;
        }
        if (listed.insert(node).second) merged.Append(1, &node);
    }
}

// By the files' identity: a second spelling of a file on the stack (a linked folder, "..") is
// that file.
bool IsOnLoadingStack(const WStr& path) {
    const WStrTab& stack = LoadingFilesStack();
    for (int i = 0; i < stack.Count(); ++i)
        if (IsSameFile(*stack[i], path)) return true;
    return false;
}

WStr MergeErrorText(const wchar_t* message, int step) {
    WStr text(message);
    if (step >= 0) {
        text += L"\nLastOperation: ";
        text += LoadResourceString(step);
    }
    return text;
}

void ShowCircularReference(const WStr& path) {
    if (!IsHostNotQuiet()) return;
    const WStr text = WStr(L"There is a circular scene dependency. The Torvane file ") + path +
                      L" was not loaded.";
    MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text, L"Error", MB_OK | MB_ICONEXCLAMATION);
}

// What a merge changes outside the new nodes, put back however the merge ends: the marks on
// the old nodes, the helper's hold on the material library and the library's kept materials,
// the path on the loading stack and the user's layer-merge option. Only the outermost merge
// captures the option into QZLRD, and it alone writes it back, once the stack is empty. When
// the merge fails after the host brought content in, that content is listed as merged, so that
// the failed load deletes it.
class MergeScope {
public:
    MergeScope(TorvanesHelper* helper, const WStr& path, AnimProperty* prop, Tab<INode*>& merged)
        : helper_(helper), prop_(prop), merged_(merged) {
        WStrTab& stack = LoadingFilesStack();
        const bool outermost = stack.Count() == 0;
        auto* copy = new WStr(path);
        stack.Append(1, &copy);
        pushed_ = true;
        if (outermost)
            RunMAXScript(L"QZLRD=LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge();"
                         L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false "
                         L"persist:false",
                         0, nullptr, 0);
        else
            RunMAXScript(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false "
                         L"persist:false",
                         0, nullptr, 0);
    }
    ~MergeScope() {
        try {
            if (marked_) FindMergedNodes(merged_, prop_);
            ReleaseLibrary();
            Finish();
        } catch (...) {
            // A failing clean-up must not hide the merge's own error.
        }
    }
    MergeScope(const MergeScope&) = delete;
    MergeScope& operator=(const MergeScope&) = delete;

    // Keeps the library's materials that nodes use, empties it and holds it while the host
    // merges.
    void HoldLibrary() {
        MtlBaseLib* library = host::GetSceneMtls();
        for (int i = 0; i < library->Count(); ++i) {
            MtlBase* m = (*library)[i];
            if (m && HasNodeDependent(m)) kept_.push_back({m, m->HostSerial()});
        }
        library->RemoveAll();
        held_ = true;
        helper_->ReplaceReference(1, library);
    }
    void MarkOldNodes() {
        AttachMergeProp(prop_);
        marked_ = true;
    }
    void OldNodesUnmarked() { marked_ = false; }
    void ReleaseLibrary() {
        if (helper_->GetReference(1)) helper_->DeleteReference(1);
    }
    // Puts the kept materials back, pops the path and restores the option. What the merge
    // added to the library goes first: merged materials join it only under names of their
    // own, after the records are made.
    void Finish() {
        if (held_) {
            held_ = false;
            MtlBaseLib* library = host::GetSceneMtls();
            library->RemoveAll();
            // A kept material whose nodes went during the merge went with them.
            for (const KeptMaterial& kept : kept_)
                if (host::IsLive(kept.material, kept.serial)) library->Add(kept.material);
            kept_.clear();
        }
        if (!pushed_) return;
        pushed_ = false;
        WStrTab& stack = LoadingFilesStack();
        if (stack.Count() > 0) {
            delete stack[stack.Count() - 1];
            stack.Delete(stack.Count() - 1, 1);
        }
        if (stack.Count() == 0)
            RunMAXScript(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge QZLRD "
                         L"persist:false",
                         0, nullptr, 0);
    }

private:
    TorvanesHelper* helper_;
    AnimProperty* prop_;
    Tab<INode*>& merged_;
    struct KeptMaterial {
        MtlBase* material;
        std::uint64_t serial;
    };
    std::vector<KeptMaterial> kept_;
    bool pushed_ = false;
    bool held_ = false;
    bool marked_ = false;
};

} // namespace

WStrTab& LoadingFilesStack() {
    static WStrTab stack;
    return stack;
}

FILETIME ReadLastWriteTime(const WStr& path) {
    FILETIME time{};
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return time;
    if (!GetFileTime(file, nullptr, nullptr, &time)) time = FILETIME{};
    CloseHandle(file);
    return time;
}

int MergeFileIntoScene(TorvanesHelper* helper, const MaxSDK::AssetManagement::AssetUser& asset,
                       Tab<INode*>& merged, bool* fileUnread) {
    Interface* ip = GetCOREInterface();
    int step = -1;
    try {
        const WStr path = ResolveReferencedFile(asset);
        if (path.isNull()) {
            // A name that finds no file; no name at all is no file to miss.
            if (fileUnread) *fileUnread = !asset.GetFileName().isNull();
            return 0;
        }
        if (LoadingFilesStack().Count() == 0) ResetMergeSuspendCount();
        if (IsSameFile(path, ip->GetCurFilePath()) || IsOnLoadingStack(path)) {
            ShowCircularReference(path);
            return 0;
        }

        MergeProp prop;
        MergeScope scope(helper, path, &prop, merged);
        step = IDS_STEP_MERGE_INITIALIZED;
        scope.HoldLibrary();
        step = IDS_STEP_MERGE_SCENE_MTLS;
        scope.MarkOldNodes();
        // A file that cannot be read merges nothing: the load goes on without content (its
        // records wait), and tells the user.
        if (!ip->MergeFromFile(path, TRUE, FALSE, FALSE, 1, nullptr, 1000, 0, FALSE, 0) &&
            fileUnread)
            *fileUnread = true;
        step = IDS_STEP_MERGE_MERGED;
        FindMergedNodes(merged, &prop);
        scope.OldNodesUnmarked();
        scope.ReleaseLibrary();

        INode* root = helper->GetSceneRoot();
        if (root && root != ip->GetRootNode()) {
            for (int i = 0; i < merged.Count(); ++i) {
                INode* parent = merged[i]->GetParentNode();
                if (parent && parent->IsRootNode()) root->AttachChild(merged[i], 0);
            }
        }
        step = IDS_STEP_MERGE_XREF_CHECK;
        scope.Finish();
        return 1;
    } catch (const MAXException& e) {
        ThrowWithCause(MergeErrorText(L"Error Merging File", step), &e);
    } catch (...) {
        ThrowWithCause(MergeErrorText(L"Unknown Error Merging File", step), nullptr);
    }
}
