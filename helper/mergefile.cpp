// The merge step of a load: the referenced file merged into the scene through the host, with
// the new nodes known from the host's node-created notification while it merges, the scene's
// material library held meanwhile (so merged materials do not join it by themselves), and
// a refusal for a file that would close a circle of references.

#include "core/errors.h"
#include "core/nodecollect.h"
#include "core/pathutil.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "helper/notifications.h"
#include "helper/referencefile.h"
#include "helper/stagedfile.h"
#include "sdk/assetuser.h"
#include "sdk/filetime.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/reference.h"
#include "sdk/ui.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The nodes the host creates while a merge runs, by the host's node-created notification: the
// merged ones, those of nested loads, and those that handlers make on the way. A load so knows
// its new nodes without looking at the nodes that were there before.
class CreatedNodes {
public:
    CreatedNodes() = default;
    ~CreatedNodes() { Stop(); }
    CreatedNodes(const CreatedNodes&) = delete;
    CreatedNodes& operator=(const CreatedNodes&) = delete;

    void Start() {
        RegisterNotification(&Note, this, NOTIFY_NODE_CREATED);
        watching_ = true;
    }
    void Stop() {
        if (watching_) UnRegisterNotification(&Note, this, NOTIFY_NODE_CREATED);
        watching_ = false;
    }
    bool Watching() const { return watching_; }

    // The created nodes that are still in the scene, in the scene's order. A node deleted
    // meanwhile is no longer live (or no longer below the scene's root).
    INodeTab InScene() const {
        INodeTab live;
        for (auto [node, serial] : created_)
            if (host::IsLive(node, serial)) live.Append(1, &node);
        return OrderAsInScene(live);
    }

private:
    static void Note(void* param, NotifyInfo* info) {
        auto* self = static_cast<CreatedNodes*>(param);
        auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
        if (self && node) self->created_.emplace_back(node, node->HostSerial());
    }

    std::vector<std::pair<INode*, std::uint64_t>> created_;
    bool watching_ = false;
};

// The nodes the merge created and that are still in the scene join merged (no duplicates).
void FindMergedNodes(Tab<INode*>& merged, CreatedNodes& created) {
    created.Stop();
    const INodeTab found = created.InScene();
    std::unordered_set<INode*> listed;
    listed.reserve(static_cast<std::size_t>(merged.Count() + found.Count()));
    for (int i = 0; i < merged.Count(); ++i)
        listed.insert(merged[i]);
    for (int i = 0; i < found.Count(); ++i) {
        INode* node = found[i];
        if (listed.insert(node).second) merged.Append(1, &node);
    }
}

// Which library materials nodes use, asked at every load for the whole library: a node known
// to have a material as its own proves that the material has a node dependent, at the cost of
// two looks instead of a walk over all the material's dependents. A proof that no longer holds
// (the node went, or took another material) falls back to that walk, which finds the next
// proof; the answers are the walk's. The proofs sit in one flat table (open addressing by the
// material's address), and each keeps the material's serial too, so that a look at the whole
// library reads the table, the host's liveness slots and the proving nodes, not the materials.
class MaterialUsers {
public:
    // Whether a node has material as its own; serial receives the material's serial.
    bool HasNodeDependent(MtlBase* material, std::uint64_t& serial) {
        if (Proof* proof = Find(material); proof && host::IsLive(material, proof->materialSerial)) {
            serial = proof->materialSerial;
            if (host::IsLive(proof->node, proof->nodeSerial) && proof->node->GetMtl() == material)
                return true;
        } else {
            serial = material->HostSerial();
        }
        INode* node = FirstNodeDependent(material);
        if (!node) {
            Erase(material);
            return false;
        }
        Put({material, serial, node, node->HostSerial()});
        return true;
    }
    // Forgets the proofs when they outgrow the library they are asked for.
    void Fit(int libraryCount) {
        if (count_ > 2 * static_cast<std::size_t>(libraryCount) + 64) {
            proofs_.clear();
            count_ = 0;
        }
    }

private:
    struct Proof {
        MtlBase* material = nullptr; // null: a free entry
        std::uint64_t materialSerial = 0;
        INode* node = nullptr;
        std::uint64_t nodeSerial = 0;
    };

    static INode* FirstNodeDependent(MtlBase* material) {
        DependentIterator it(material);
        while (ReferenceMaker* maker = it.Next())
            if (maker->SuperClassID() == SCLASS_NODE) return static_cast<INode*>(maker);
        return nullptr;
    }
    std::size_t Home(const MtlBase* material) const {
        auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(material));
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & (proofs_.size() - 1);
    }
    Proof* Find(const MtlBase* material) {
        if (proofs_.empty()) return nullptr;
        for (std::size_t at = Home(material);; at = (at + 1) & (proofs_.size() - 1)) {
            if (proofs_[at].material == material) return &proofs_[at];
            if (!proofs_[at].material) return nullptr;
        }
    }
    void Put(const Proof& proof) {
        if (Proof* found = Find(proof.material)) {
            *found = proof;
            return;
        }
        // At most half full, so that runs stay short.
        if ((count_ + 1) * 2 > proofs_.size()) Grow();
        std::size_t at = Home(proof.material);
        while (proofs_[at].material)
            at = (at + 1) & (proofs_.size() - 1);
        proofs_[at] = proof;
        ++count_;
    }
    // Moves back every later entry of the run that may sit at the hole.
    void Erase(const MtlBase* material) {
        Proof* found = Find(material);
        if (!found) return;
        const std::size_t mask = proofs_.size() - 1;
        std::size_t hole = static_cast<std::size_t>(found - proofs_.data());
        for (std::size_t at = (hole + 1) & mask; proofs_[at].material; at = (at + 1) & mask) {
            const std::size_t home = Home(proofs_[at].material);
            const bool reachesHole =
                hole <= at ? (home <= hole || home > at) : (home <= hole && home > at);
            if (reachesHole) {
                proofs_[hole] = proofs_[at];
                hole = at;
            }
        }
        proofs_[hole] = Proof{};
        --count_;
    }
    void Grow() {
        std::vector<Proof> old = std::move(proofs_);
        proofs_.assign(old.empty() ? 64 : old.size() * 2, Proof{});
        count_ = 0;
        for (const Proof& proof : old)
            if (proof.material) Put(proof);
    }

    std::vector<Proof> proofs_;
    std::size_t count_ = 0;
};

// Kept for the whole process: the proofs serve every load.
MaterialUsers& KnownMaterialUsers() {
    static auto* users = new MaterialUsers();
    return *users;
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

// A library material a merge keeps in place, with its serial.
struct KeptMaterial {
    MtlBase* material;
    std::uint64_t serial;
};

// The kept-material lists of the merges running keep their room from one merge to the next: a
// shot's library holds the materials of every reference, and every load lists them.
class KeptList {
public:
    KeptList() {
        if (!Spare().empty()) {
            list_ = std::move(Spare().back());
            Spare().pop_back();
        }
    }
    ~KeptList() {
        list_.clear();
        Spare().push_back(std::move(list_));
    }
    KeptList(const KeptList&) = delete;
    KeptList& operator=(const KeptList&) = delete;
    std::vector<KeptMaterial>& operator*() { return list_; }
    std::vector<KeptMaterial>* operator->() { return &list_; }
    const std::vector<KeptMaterial>& operator*() const { return list_; }
    const std::vector<KeptMaterial>* operator->() const { return &list_; }

private:
    static std::vector<std::vector<KeptMaterial>>& Spare() {
        static auto* spare = new std::vector<std::vector<KeptMaterial>>();
        return *spare;
    }
    std::vector<KeptMaterial> list_;
};

// What a merge changes outside the new nodes, put back however the merge ends: the watch for
// created nodes, the helper's hold on the material library and the library's kept materials,
// the path on the loading stack and the user's layer-merge option. Only the outermost merge
// captures the option into QZLRD, and it alone writes it back, once the stack is empty. When
// the merge fails after the host brought content in, that content is listed as merged, so that
// the failed load deletes it.
class MergeScope {
public:
    MergeScope(TorvanesHelper* helper, const WStr& path, Tab<INode*>& merged)
        : helper_(helper), merged_(merged) {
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
            if (created_.Watching()) FindMergedNodes(merged_, created_);
            ReleaseLibrary();
            Finish();
        } catch (...) {
            // A failing clean-up must not hide the merge's own error.
        }
    }
    MergeScope(const MergeScope&) = delete;
    MergeScope& operator=(const MergeScope&) = delete;

    // Keeps the library's materials that nodes use and holds the library while the host
    // merges: the others leave it, and what the merge adds leaves again (the helper's hold).
    // The kept ones stay where they are, so the cost follows what leaves; an outer merge empties
    // its library when a nested load begins, so that the nested load meets an empty library.
    void HoldLibrary() {
        for (MergeScope* outer : HoldingScopes())
            outer->EmptyLibrary();
        HoldingScopes().push_back(this);
        MtlBaseLib* library = host::GetSceneMtls();
        MaterialUsers& users = KnownMaterialUsers();
        users.Fit(library->Count());
        std::vector<MtlBase*> unused;
        bool gaps = false;
        for (int i = 0; i < library->Count(); ++i) {
            MtlBase* m = (*library)[i];
            std::uint64_t serial = 0;
            if (!m)
                gaps = true;
            else if (users.HasNodeDependent(m, serial))
                kept_->push_back({m, serial});
            else
                unused.push_back(m);
        }
        held_ = true;
        if (gaps) {
            emptied_ = true;
            library->RemoveAll();
        } else {
            for (MtlBase* m : unused)
                library->Remove(m);
        }
        helper_->SetHeldLibraryKept(emptied_ ? 0 : library->Count());
        helper_->ReplaceReference(1, library);
    }
    void WatchCreatedNodes() { created_.Start(); }
    void TakeMergedNodes() { FindMergedNodes(merged_, created_); }
    void ReleaseLibrary() {
        if (helper_->GetReference(1)) helper_->DeleteReference(1);
    }
    // The library as the merge's hold found it, pops the path and restores the option. What
    // the merge added to the library goes first: merged materials join it only under names of
    // their own, after the records are made.
    void Finish() {
        if (held_) {
            held_ = false;
            std::erase(HoldingScopes(), this);
            MtlBaseLib* library = host::GetSceneMtls();
            if (emptied_ || !LibraryIsKept(library)) {
                library->RemoveAll();
                // A kept material whose nodes went during the merge went with them.
                for (const KeptMaterial& kept : *kept_)
                    if (host::IsLive(kept.material, kept.serial)) library->Add(kept.material);
            }
            kept_->clear();
            emptied_ = false;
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
    // The merges (outermost first) that hold the library.
    static std::vector<MergeScope*>& HoldingScopes() {
        static std::vector<MergeScope*> scopes;
        return scopes;
    }

    // The library leaves the merge empty from now on; Finish puts the kept materials back.
    void EmptyLibrary() {
        if (!held_ || emptied_) return;
        emptied_ = true;
        helper_->SetHeldLibraryKept(0);
        host::GetSceneMtls()->RemoveAll();
    }

    // Whether the library holds the kept materials, in their order, and nothing else. The
    // library's own references keep them live: a material deleted meanwhile left its entry
    // empty.
    bool LibraryIsKept(MtlBaseLib* library) const {
        if (library->Count() != static_cast<int>(kept_->size())) return false;
        for (int i = 0; i < library->Count(); ++i)
            if ((*library)[i] != (*kept_)[static_cast<std::size_t>(i)].material) return false;
        return true;
    }

    TorvanesHelper* helper_;
    Tab<INode*>& merged_;
    CreatedNodes created_;
    KeptList kept_;
    bool pushed_ = false;
    bool held_ = false;
    // The library was emptied for the merge (an outer one of a nested load, or one with gaps).
    bool emptied_ = false;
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
                       Tab<INode*>& merged, MergeOutcome* outcome, StagedFile* staged) {
    Interface* ip = GetCOREInterface();
    MergeOutcome ignored;
    MergeOutcome& read = outcome ? *outcome : ignored;
    read = MergeOutcome{};
    int step = -1;
    try {
        // A load that read its file before the old content left merges that file, even when
        // another user has moved or deleted it since.
        const WStr path = staged && staged->Found() && !staged->CopyPath().isNull()
                              ? staged->SourcePath()
                              : ResolveReferencedFile(asset);
        if (path.isNull()) {
            // A name that finds no file; no name at all is no file to miss.
            read.Unread = read.Missing = !asset.GetFileName().isNull();
            return 0;
        }
        if (LoadingFilesStack().Count() == 0) ResetMergeSuspendCount();
        if (IsSameFile(path, ip->GetCurFilePath()) || IsOnLoadingStack(path)) {
            ShowCircularReference(path);
            return 0;
        }
        // The host merges a private copy, read once: the file itself may change while the merge
        // runs. The loading stack names the file, where nested names are found.
        std::optional<StagedFile> own;
        StagedFile& source = staged && staged->IsCopyOf(path) ? *staged : own.emplace(path);

        MergeScope scope(helper, path, merged);
        step = IDS_STEP_MERGE_INITIALIZED;
        scope.HoldLibrary();
        step = IDS_STEP_MERGE_SCENE_MTLS;
        scope.WatchCreatedNodes();
        // A file that cannot be read merges nothing: the load goes on without content (its
        // records wait), and tells the user.
        const WStr copy = source.CopyPath();
        read.Unread = copy.isNull() ||
                      !ip->MergeFromFile(copy, TRUE, FALSE, FALSE, 1, nullptr, 1000, 0, FALSE, 0);
        if (!read.Unread) read.Time = source.Time();
        step = IDS_STEP_MERGE_MERGED;
        scope.TakeMergedNodes();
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
