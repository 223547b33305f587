// The published operations of one reference other than loading (reload, unload, dismiss,
// merge, reset, overwrite, save-as) and the record passes they and the save share.

#include "core/EmptyController.h"
#include "core/dependents.h"
#include "core/errors.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/pathutil.h"
#include "core/placeholders.h"
#include "core/stringtab.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/diagnostics.h"
#include "helper/loadreference.h"
#include "helper/nestedordinals.h"
#include "helper/nestedwrite.h"
#include "helper/referencefile.h"
#include "helper/referencelinks.h"
#include "helper/reflayers.h"
#include "helper/reloadcheck.h"
#include "helper/saveguard.h"
#include "helper/scenesave.h"
#include "helper/stagedfile.h"
#include "helper/unloadreference.h"
#include "helper/writtenorigin.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "records/RefNodeLinks.h"
#include "sdk/assetuser.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "sdk/object.h"
#include "sdk/ui.h"

#include <vector>

namespace {

// Reference messages off for a scope, on again however it ends.
class QuietReferences {
public:
    QuietReferences() { DisableRefMsgs(); }
    ~QuietReferences() { EnableRefMsgs(); }
    QuietReferences(const QuietReferences&) = delete;
    QuietReferences& operator=(const QuietReferences&) = delete;
};

} // namespace

// ---- Operations of the script mixin -------------------------------------------------------------

int TorvanesHelper::Reload() {
    // Nothing leaves the scene for a file that does not read as a scene (damaged, cut short,
    // gone, locked, still being written, or made so while the reload runs): the file is read
    // once into a copy, the copy is checked, and the load merges that copy. The content and its
    // overrides stay when it cannot be read, the user is told, and a later reload of the good
    // file brings its content. A reference that is away stays away, with the undo list.
    if (ParamBlock) {
        const MaxSDK::AssetManagement::AssetUser file = FileToMerge(ParamBlock);
        if (!file.GetFileName().isNull()) {
            StagedFile staged(ResolveReferencedFile(file));
            if (!ReadyToReplaceContent(this, file, staged, IsLoaded() && !ContentUnread)) return 0;
            return ReloadFile(&staged);
        }
    }
    return ReloadFile();
}

int TorvanesHelper::ReloadFile(StagedFile* staged) {
    const bool beganBracket = !GetOperationOpenFlag();
    if (beganBracket) BeginOperation();
    // What is linked below the nodes follows them: it keeps its place relative to them.
    std::vector<LinksKeptRelative::Released> released;
    {
        LinksKeptRelative relative;
        UnloadReference(this);
        released = relative.ReleasedNodes();
    }
    const int loaded = LoadReference(this, staged);
    SettleLinksLeftAtRoot(released);
    if (loaded == 1) GetCOREInterface()->DisplayTempPrompt(L"Reload Successful", 2000);
    if (beganBracket && GetOperationOpenFlag()) EndOperation();
    return loaded;
}

int TorvanesHelper::Unload() {
    UnloadReference(this);
    return 1;
}

int TorvanesHelper::Dismiss() {
    const bool beganBracket = !GetOperationOpenFlag();
    const int previousState = GetOperationState();
    SetOperationState(OpDismiss);
    if (beganBracket) BeginOperation();
    try {
        UnloadReference(this);
        // Other references' nodes linked below these stay where they are; a reset links them
        // again itself.
        if (!LinksKeptRelative::IsOpen()) KeepLinksBeyondRecords(this);
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        INodeTab nodes;
        for (int i = 0; i < RefNodes.Count(); ++i) {
            if (!RefNodes[i]) continue;
            RefNodes[i]->ApplyNodeTable(nodes);
            DeleteReference(NodeRefIndex(i));
        }
        RefNodes.ZeroCount();
        for (int j = 0; j < RefMaterials.Count(); ++j) {
            if (!RefMaterials[j]) continue;
            RefMaterials[j]->ApplyNodeTable(nodes);
            DeleteReference(MaterialRefIndex(j));
        }
        RefMaterials.ZeroCount();
        PruneNodeTab(&nodes);
        if (nodes.Count() > 0) GetCOREInterface9()->DeleteNodes(nodes, false, false, false);
        ClearStringTab(NodesToDelete);

        DeleteRefLayers(this);
        for (int k = 0; k < RefLayers.Count(); ++k)
            if (RefLayers[k] && RefLayers[k]->Layer) DeleteReference(LayerRefIndex(k));
        for (int k = 0; k < RefLayers.Count(); ++k)
            delete RefLayers[k];
        RefLayers.ZeroCount();
        for (int k = 0; k < RenamedLayers.Count(); ++k)
            delete RenamedLayers[k];
        RenamedLayers.ZeroCount();

        SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO);
        if (beganBracket && GetOperationOpenFlag()) EndOperation();
        SetOperationState(previousState);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    } catch (const MAXException& e) {
        ReportHelperError(this, L"Error Dismissing Reference", FALSE,
                          beganBracket && GetOperationOpenFlag(), -1, &e);
    } catch (...) {
        ReportHelperError(this, L"Unknown Error Dismissing Reference", FALSE,
                          beganBracket && GetOperationOpenFlag(), -1, nullptr);
    }
    return 1;
}

int TorvanesHelper::Merge() {
    const int previousState = GetOperationState();
    SetOperationState(OpMerge);
    // Other references' nodes linked below the nodes stay linked to them, now the scene's own.
    KeepLinksBeyondRecords(this);
    for (int i = 0; i < RefNodes.Count(); ++i)
        if (RefNodes[i]) DeleteReference(NodeRefIndex(i));
    RefNodes.ZeroCount();
    for (int j = 0; j < RefMaterials.Count(); ++j)
        if (RefMaterials[j]) DeleteReference(MaterialRefIndex(j));
    RefMaterials.ZeroCount();
    for (int k = 0; k < RefLayers.Count(); ++k)
        if (RefLayers[k] && RefLayers[k]->Layer) DeleteReference(LayerRefIndex(k));
    PruneRefLayers();
    // Deleting the node deletes this helper: nothing of it is touched afterwards.
    if (INode* node = FindNodeOfObject(this)) {
        INodeTab nodes;
        nodes.Append(1, &node);
        GetCOREInterface9()->DeleteNodes(nodes, true, false, false);
    }
    SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO);
    SetOperationState(previousState);
    return 1;
}

int TorvanesHelper::Reset() {
    // What is linked below the nodes stays linked to them: the reset's unload leaves it at its
    // place relative to them, and the load's records take the links over.
    LinksThroughReset links(this);
    std::vector<LinksKeptRelative::Released> released;
    {
        LinksKeptRelative relative;
        Dismiss();
        released = relative.ReleasedNodes();
    }
    const int loaded = LoadReference(this);
    links.Relink();
    SettleLinksLeftAtRoot(released);
    return loaded;
}

int TorvanesHelper::Overwrite() {
    if (!ParamBlock) return 0;
    // A file that is gone is written where the reference's name puts it (a relative name
    // beside the open scene): the content the user sees makes it again.
    WStr target = GetActiveFilePath();
    if (target.isNull()) {
        const ParamID file =
            GetIntParam(kHelperUseProxyInViewport) ? kHelperProxyFileName : kHelperFileName;
        const WStr name = ParamBlock->GetAssetUser(file).GetFileName();
        const WStr scene = GetCOREInterface()->GetCurFilePath();
        if (!name.isNull() && !IsRelativePath(name))
            target = name;
        else if (!name.isNull() && !scene.isNull())
            target = LexicallyNormalPath(JoinPath(GetFolderOfPath(scene), name));
    }
    // The nested files written as plain nodes: the file no longer refers to them.
    const NestedWritePlan plan = PlanNestedWrite(this);
    std::vector<NestedReference> flattened;
    for (const NestedReference* entry : plan.Flattened)
        flattened.push_back(*entry);
    if (!WriteContent(target, true)) return 0;
    // The next load counts nodes of one name in the written file's order.
    RenumberForWrittenFile(this, plan);
    std::erase_if(NestedReferences, [&](const NestedReference& entry) {
        for (const NestedReference& gone : flattened)
            if (gone.NodeName == entry.NodeName && gone.Files == entry.Files) return true;
        return false;
    });
    // The file now holds the content as it is, local additions included.
    const int materials = RefMaterials.Count();
    for (int j = 0; j < materials && j < RefMaterials.Count(); ++j)
        if (RefMaterials[j]) RefMaterials[j]->AdoptWrittenState();
    const int nodes = RefNodes.Count();
    for (int i = 0; i < nodes && i < RefNodes.Count(); ++i)
        if (RefNodes[i]) RefNodes[i]->AdoptWrittenState();
    return 1;
}

int TorvanesHelper::SaveAs(const WStr& fileName) {
    return WriteContent(fileName, IsSameFile(fileName, GetActiveFilePath()));
}

int TorvanesHelper::WriteContent(const WStr& fileName, bool ownFile) {
    if (!ParamBlock || fileName.isNull()) return 0;
    // An unloaded reference has nothing (or only placeholders) to write: the file stays.
    const Tab<INode*> referenced = GetNodes();
    if (!Loaded || referenced.Count() == 0) return 0;
    // Never over a file the shot depends on: the open scene's, another reference's, or one
    // nested in this reference. The reference's own file is its to write, also where other
    // references (or files nested in them) read it: they take the new content at their next
    // reload, as after another user's save.
    const WStr name = ReferenceName(this);
    TorvanesHelper* other = ownFile ? nullptr : FindReferenceOfFile(fileName, this);
    const bool nestedHere = [&] {
        for (const WStr& nested : GetNestedFiles())
            if (IsSameFile(fileName, nested)) return true;
        return false;
    }();
    if (IsSameFile(fileName, GetCOREInterface()->GetCurFilePath()) || other || nestedHere) {
        const WStr whose = other        ? WhoseFile(other, fileName)
                           : nestedHere ? WStr(L"a file nested in it")
                                        : WStr(L"the open scene's file");
        TellUser(WStr(L"Torvanes: the reference ") + name + L" was not saved as " + fileName +
                 L": that is " + whose + L".");
        return 0;
    }
    const NestedWritePlan plan = PlanNestedWrite(this);
    if (!plan.Flattened.empty()) {
        const WStr notice = FlattenedNestedNotice(this);
        the_listener->edit_stream->printf(L"Torvanes: %s: %s\n", name.data(), notice.data());
        the_listener->edit_stream->flush();
    }
    INodeTab nodes;
    for (int i = 0; i < referenced.Count(); ++i)
        if (INode* node = referenced[i]; !plan.KeptNodes.contains(node)) nodes.Append(1, &node);
    const int prefixed = GetIntParam(kHelperUseNamePrefix);
    const int previousState = GetOperationState();
    try {
        if (prefixed) ParamBlock->SetValue(kHelperUseNamePrefix, 0, 0);
        SetOperationState(OpSaveAs);
        const NestedHelpersForWrite nestedHelpers(plan, fileName);
        for (INode* node : nestedHelpers.Nodes())
            nodes.Append(1, &node);
        const WrittenOriginMarks origins(plan.FlattenedNodes);
        const BOOL saved = GetCOREInterface()->SaveNodes(&nodes, fileName);
        SetOperationState(previousState);
        if (prefixed) ParamBlock->SetValue(kHelperUseNamePrefix, 0, 1);
        return saved ? 1 : 0;
    } catch (const MAXException& e) {
        const MAXException inner = e;
        SetOperationState(previousState);
        try {
            if (prefixed) ParamBlock->SetValue(kHelperUseNamePrefix, 0, 1);
        } catch (...) {
        }
        ReportError(L"Error Saving Reference", -1, &inner);
    } catch (...) {
        SetOperationState(previousState);
        try {
            if (prefixed) ParamBlock->SetValue(kHelperUseNamePrefix, 0, 1);
        } catch (...) {
        }
        ReportError(L"Unknown Error Saving Reference", -1, nullptr);
    }
    SetOperationState(OpIdle);
    return 0;
}

Tab<INode*> TorvanesHelper::GetNodes() {
    Tab<INode*> nodes;
    for (int i = 0; i < RefNodes.Count(); ++i)
        if (INode* node = RefNodes[i] ? RefNodes[i]->GetNode() : nullptr) nodes.Append(1, &node);
    return nodes;
}

// ---- Record passes
// -------------------------------------------------------------------------------

void TorvanesHelper::CollectRecords() {
    // Records that a collect creates (element nodes of a text object, for one) join the lists
    // but wait for the next pass: each list is walked over the count it had at the start.
    const int materials = RefMaterials.Count();
    for (int j = 0; j < materials && j < RefMaterials.Count(); ++j)
        if (RefMaterials[j]) RefMaterials[j]->Recollect();
    const int nodes = RefNodes.Count();
    for (int i = 0; i < nodes && i < RefNodes.Count(); ++i)
        if (RefNodes[i]) RefNodes[i]->Recollect();
    RecordRenamedLayers(GetNamePrefix());
    ++CollectStamp;
}

void TorvanesHelper::RestoreRecordStates() {
    for (int i = 0; i < RefNodes.Count(); ++i)
        if (RefNodes[i]) RefNodes[i]->RestoreState();
}

namespace {

// Closes up the entries of list that released marks, in one pass.
template <class T> void DropReleased(Tab<T*>& list, const std::vector<bool>& released) {
    int kept = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (i >= static_cast<int>(released.size()) || !released[static_cast<std::size_t>(i)])
            list[kept++] = list[i];
    list.SetCount(kept);
}

} // namespace

// The records go from the last to the first; the list closes up once they are gone, rather
// than after each one (tens of thousands of records would move the list's tail each time).
void TorvanesHelper::ReleaseUnusedRefNodes() {
    std::vector<bool> released(static_cast<std::size_t>(RefNodes.Count()), false);
    for (int i = RefNodes.Count() - 1; i >= 0; --i) {
        if (RefNodes[i] && RefNodes[i]->HasOverrides()) continue;
        if (RefNodes[i]) DeleteReference(NodeRefIndex(i));
        released[static_cast<std::size_t>(i)] = true;
    }
    DropReleased(RefNodes, released);
}

void TorvanesHelper::ReleaseUnusedRefMaterials() {
    std::vector<bool> released(static_cast<std::size_t>(RefMaterials.Count()), false);
    for (int j = RefMaterials.Count() - 1; j >= 0; --j) {
        if (RefMaterials[j] && RefMaterials[j]->HasOverrides()) continue;
        if (RefMaterials[j]) DeleteReference(MaterialRefIndex(j));
        released[static_cast<std::size_t>(j)] = true;
    }
    DropReleased(RefMaterials, released);
}

void TorvanesHelper::ReplaceWithPlaceholders(INode* node, const Matrix3& tm) {
    Interface* ip = GetCOREInterface();
    if (IsSavedMerged()) {
        {
            QuietReferences quiet;
            if (CanTakePlaceholder(node))
                node->SetObjectRef(static_cast<Object*>(
                    static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, DUMMY_CLASS_ID))));
            node->SetTMController(static_cast<Control*>(static_cast<Animatable*>(
                ip->CreateInstance(SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID))));
        }
        Matrix3 local = tm;
        node->SetNodeTM(0, local);
        return;
    }
    {
        QuietReferences quiet;
        if (CanTakePlaceholder(node)) {
            Object* obj = node->GetObjectRef();
            node->SetObjectRef(CreatePlaceholderObject(obj ? obj->FindBaseObject() : nullptr));
        }
        node->SetTMController(new EmptyController(tm));
        node->SetMtl(nullptr);
    }
    // The display property that node records keep as display bit 0x80.
    if (node->GetTrajectoryON()) node->SetTrajectoryON(FALSE);
    if (GetOperationState() == OpUnload && node->Selected()) {
        INodeTab selected;
        selected.Append(1, &node);
        ip->SelectNodeTab(selected, FALSE, FALSE);
    }
}
