// The light record's exclusion list: what the user added to the file's list and took off it,
// found at each collect against the settled copy, and applied to the reloaded light's list.

#include <algorithm>

#include "core/flagrestore.h"
#include "core/holdsuspended.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/object.h"
#include "types/RefAnimStdLight.h"
#include "types/typechunks.h"

namespace {

// Only these three bits take part: edit detection, LocalExclFlags and the saved byte all ignore
// any other bit of the list's flags.
constexpr BYTE kExclFlagMask = ExclList::INCLUDE | ExclList::ILLUM | ExclList::SHADOW_CAST;

// Null for a null pointer or anything outside the light superclass, so callers treat a missing
// list as nothing to do.
ExclList* ExclOf(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_LIGHT ? static_cast<LightObject*>(a)->GetExclList()
                                                  : nullptr;
}

BYTE FlagsOf(ExclList* list) {
    return static_cast<BYTE>(list->Flags() & kExclFlagMask);
}

template <class T> bool Contains(const std::vector<T>& v, const T& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

template <class T> bool Erase(std::vector<T>& v, const T& x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

// The listed nodes, without empty entries.
std::vector<INode*> Listed(ExclList* list) {
    std::vector<INode*> nodes;
    for (int i = 0; i < list->Count(); ++i)
        if (INode* n = (*list)[i]) nodes.push_back(n);
    return nodes;
}

// Writes to the listener and flushes straight away, so the line shows even if loading stops later.
void Report(const WStr& text) {
    the_listener->edit_stream->puts(text.data());
    the_listener->edit_stream->flush();
}

} // namespace

// ---- Names and nodes ----------------------------------------------------------------------------

std::optional<WStr> RefAnimStdLight::OwnName(INode* node) {
    // A name comes back only for a node whose node record belongs to this record's helper. A node
    // of the shot or of another reference gets none, so it is tracked by pointer in AddedNodes
    // instead of by name.
    TorvanesHelper* helper = GetHelper();
    RefNode* record = node && helper ? GetRefNodeOf(node) : nullptr;
    if (!record || record->GetHelper() != helper) return std::nullopt;
    return record->GetNodeName();
}

// Searches the helper's node records in index order. The first record with that name and a live
// node wins, so a duplicate name resolves to the lower index. There is no result without a helper
// or a match.
INode* RefAnimStdLight::OwnNode(const WStr& name) {
    TorvanesHelper* helper = GetHelper();
    for (int i = 0; helper && i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (record && record->GetNodeName() == name && record->GetNode()) return record->GetNode();
    }
    return nullptr;
}

// AddedNodes counts even when its entries are null, since deleted entries keep their slots until
// compaction.
bool RefAnimStdLight::HasExclEdits() const {
    return !AddedNames.empty() || !RemovedNames.empty() || !AddedNodes.empty() || ExclFlagsChanged;
}

// Entries keep their reference numbers until a load: an undone deletion of a node puts it back
// into its own entry.
void RefAnimStdLight::AppendAddedNode(INode* node) {
    // The null slot goes in first so the new reference number exists: with two entries already,
    // the node takes kFirstAddedNodeRef + 2.
    AddedNodes.push_back(nullptr);
    ReplaceReference(kFirstAddedNodeRef + static_cast<int>(AddedNodes.size()) - 1, node);
}

// Builds the list without null and repeated nodes, in first-seen order, and returns untouched when
// nothing would change. Otherwise it deletes every old reference from the top down and sets the
// kept nodes again from kFirstAddedNodeRef, so {A, null, A, B} becomes {A, B} at the first two
// numbers.
void RefAnimStdLight::CompactAddedNodes() {
    std::vector<INode*> kept;
    for (INode* n : AddedNodes)
        if (n && !Contains(kept, n)) kept.push_back(n);
    if (kept == AddedNodes) return;
    for (int i = static_cast<int>(AddedNodes.size()) - 1; i >= 0; --i)
        DeleteReference(kFirstAddedNodeRef + i);
    AddedNodes.assign(kept.size(), nullptr);
    for (std::size_t i = 0; i < kept.size(); ++i)
        ReplaceReference(kFirstAddedNodeRef + static_cast<int>(i), kept[i]);
}

// ---- Capture and collect ------------------------------------------------------------------------

void RefAnimStdLight::CaptureExcl(Animatable* light) {
    // Takes the settled copy: the masked flags, and each listed node with its host serial so a
    // later collect can tell a node still in the scene from one deleted since. A light without a
    // list leaves an empty copy that still counts as captured.
    ExclList* list = ExclOf(light);
    ExclFlags = 0;
    ExclNodes.clear();
    if (list) {
        ExclFlags = FlagsOf(list);
        for (INode* n : Listed(list))
            ExclNodes.emplace_back(n, n->HostSerial());
    }
    ExclCaptured = true;
}

// Returns whether the edit state changed. A node of this reference is kept by name: adding back a
// removed name cancels the removal, and a name already added is a repeat. Any other node is kept
// by pointer.
bool RefAnimStdLight::NoteAdded(INode* node) {
    if (const std::optional<WStr> name = OwnName(node)) {
        // Back in the list after the user took it off: the file's entry again.
        if (Erase(RemovedNames, *name)) return true;
        if (Contains(AddedNames, *name)) return false;
        AddedNames.push_back(*name);
        return true;
    }
    if (Contains(AddedNodes, node)) return false;
    AppendAddedNode(node);
    return true;
}

// Mirror of NoteAdded: taking off an added name cancels the add, and otherwise the name joins
// RemovedNames once.
bool RefAnimStdLight::NoteRemoved(INode* node) {
    if (const std::optional<WStr> name = OwnName(node)) {
        if (Erase(AddedNames, *name)) return true;
        if (Contains(RemovedNames, *name)) return false;
        RemovedNames.push_back(*name);
        return true;
    }
    // Other nodes are never the file's: only an added one can leave.
    auto it = std::find(AddedNodes.begin(), AddedNodes.end(), node);
    if (it == AddedNodes.end()) return false;
    // The entry keeps its reference number; only CompactAddedNodes renumbers the others.
    DeleteReference(kFirstAddedNodeRef + static_cast<int>(it - AddedNodes.begin()));
    return true;
}

// Runs on a collect. It turns the difference between the live list and the settled copy into
// recorded edits, then retakes the copy so each edit is seen only once.
void RefAnimStdLight::CheckExcl() {
    // While the list is to be copied whole, no per-node edits are taken; an already recorded
    // exclusion change only sets the location-dependent flag.
    if (ExclWholeList) {
        if (ChangedSettings & kExclBit) SetOverriddenFlag(REFANIM_LOCDEP, TRUE, FALSE);
        return;
    }
    ExclList* list = ExclOf(Anim);
    if (!list) return;
    // The first collect after binding has nothing to compare against, so it only takes the copy.
    if (!ExclCaptured) {
        CaptureExcl(Anim);
        return;
    }
    // What the collect records is not undoable.
    HoldSuspended suspended;
    const std::vector<INode*> live = Listed(list);
    // Copy nodes deleted from the scene drop out here, so they count as neither added nor removed.
    std::vector<INode*> settled;
    for (const auto& [node, serial] : ExclNodes)
        if (host::IsLive(node, serial)) settled.push_back(node);
    bool changed = false;
    // Example: copy {A, B} and live {B, C} send C to NoteAdded and A to NoteRemoved.
    for (INode* n : live)
        if (!Contains(settled, n)) changed |= NoteAdded(n);
    // A node the user deleted is no edit of the list.
    for (INode* n : settled)
        if (!Contains(live, n)) changed |= NoteRemoved(n);
    // Only the new masked value is kept; the flags the file had are still in ExclFlags until the
    // recapture below.
    if (FlagsOf(list) != ExclFlags) {
        ExclFlagsChanged = true;
        LocalExclFlags = FlagsOf(list);
        changed = true;
    }
    if (changed) {
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
        // The settings bit is set only while it is clear, so later collects leave it alone.
        if (!(ChangedSettings & kExclBit)) SetFlagUndoable(&ChangedSettings, kExclBit, TRUE, FALSE);
    }
    // The copy is retaken from the live list, so the edits just recorded become the new baseline.
    CaptureExcl(Anim);
}

// ---- After a reload -----------------------------------------------------------------------------

void RefAnimStdLight::DropEditsTheFileHas() {
    // Sorts the copy's live nodes into this reference's names and other nodes. An added name the
    // file already lists is no edit, a removed name the file no longer lists has nothing to
    // remove, and an added node the file lists loses its entry.
    std::vector<WStr> fileNames;
    std::vector<INode*> fileNodes;
    for (const auto& [node, serial] : ExclNodes) {
        if (!host::IsLive(node, serial)) continue;
        if (const std::optional<WStr> name = OwnName(node))
            fileNames.push_back(*name);
        else
            fileNodes.push_back(node);
    }
    std::erase_if(AddedNames, [&](const WStr& n) { return Contains(fileNames, n); });
    // Keeps only the removals of names the reloaded file still lists.
    std::erase_if(RemovedNames, [&](const WStr& n) { return !Contains(fileNames, n); });
    for (std::size_t i = 0; i < AddedNodes.size(); ++i)
        if (AddedNodes[i] && Contains(fileNodes, AddedNodes[i]))
            DeleteReference(kFirstAddedNodeRef + static_cast<int>(i));
    // Closes the slots left by the deletions above.
    CompactAddedNodes();
}

// Removals run from the end so RemoveNode shifts no index still to be visited. Added names resolve
// through OwnNode and are skipped when no record carries them. FindNode keeps any node from being
// listed twice.
void RefAnimStdLight::ApplyExclEdits(ExclList* list) {
    for (int i = list->Count() - 1; i >= 0; --i) {
        const std::optional<WStr> name = OwnName((*list)[i]);
        if (name && Contains(RemovedNames, *name)) list->RemoveNode(i);
    }
    for (const WStr& name : AddedNames)
        if (INode* n = OwnNode(name); n && list->FindNode(n) < 0) list->AddNode(n);
    for (INode* n : AddedNodes)
        if (n && list->FindNode(n) < 0) list->AddNode(n);
    // Each of the three flags is set or cleared from the stored masked byte.
    if (ExclFlagsChanged)
        for (ULONG f : {ExclList::INCLUDE, ExclList::ILLUM, ExclList::SHADOW_CAST})
            list->SetFlag(f, (LocalExclFlags & f) != 0);
}

// ExclPending is cleared first, so the work runs once for each AdoptExcl that asked for it.
void RefAnimStdLight::AfterOverride() {
    if (!ExclPending) return;
    ExclPending = false;
    ExclList* list = ExclOf(Anim);
    if (!list) return;
    HoldSuspended suspended;
    if (ExclWholeList) {
        // The old light's list was copied whole: what differs from the file's is the edits.
        ExclWholeList = false;
        // Membership is tested by pointer alone, so a listed node found in the copy counts as the
        // file's. Each live copy node missing from the list then becomes a removal.
        for (INode* n : Listed(list))
            if (std::none_of(ExclNodes.begin(), ExclNodes.end(),
                             [n](const auto& e) { return e.first == n; }))
                NoteAdded(n);
        for (const auto& [node, serial] : ExclNodes)
            if (host::IsLive(node, serial) && list->FindNode(node) < 0) NoteRemoved(node);
        if (FlagsOf(list) != ExclFlags) {
            ExclFlagsChanged = true;
            LocalExclFlags = FlagsOf(list);
        }
    } else {
        // Otherwise the edits the file already took are dropped before the rest are applied to the
        // reloaded list.
        DropEditsTheFileHas();
        ApplyExclEdits(list);
    }
    // Retaken from the edited list, so the next collect does not record the applied edits again.
    CaptureExcl(Anim);
}

void RefAnimStdLight::AdoptWrittenState() {
    // The list was written whole, with the shot's nodes it names: those are the file's now and
    // get node records, so the reload puts the file's copy in their place instead of a second.
    for (std::size_t i = 0; i < AddedNodes.size(); ++i) {
        // Each added node gets a node record if it has none, then loses its pointer entry, so the
        // file's copy takes its place on the reload.
        INode* node = AddedNodes[i];
        if (!node) continue;
        if (!GetRefNodeOf(node)) AddRefNodeForNode(node, nullptr);
        DeleteReference(kFirstAddedNodeRef + static_cast<int>(i));
    }
    // Compaction closes the deleted slots; the name lists and flag change are then cleared and the
    // copy retaken, so what was written is the new baseline.
    CompactAddedNodes();
    AddedNames.clear();
    RemovedNames.clear();
    ExclFlagsChanged = false;
    ExclWholeList = false;
    if (Anim) CaptureExcl(Anim);
}

// ---- Scene file ---------------------------------------------------------------------------------

IOResult RefAnimStdLight::SaveExclEdits(ISave* isave) {
    // Inside the outer chunk come a two-byte flags sub-chunk, one string sub-chunk per added name
    // and per removed name, and the added-node count. Writes stop at the first failure, but the
    // outer chunk is still closed.
    isave->BeginChunk(kExclEditsChunk);
    // The first byte is 1 or 0 for whether the flags changed; the second is the masked flags.
    const BYTE flags[2] = {BYTE(ExclFlagsChanged ? 1 : 0), LocalExclFlags};
    ULONG written = 0;
    isave->BeginChunk(kExclFlagsSub);
    IOResult res = isave->Write(flags, 2, &written);
    isave->EndChunk();
    for (const WStr& name : AddedNames)
        if (res == IO_OK) res = typechunks::WriteStringChunk(isave, kExclAddedNameSub, name);
    for (const WStr& name : RemovedNames)
        if (res == IO_OK) res = typechunks::WriteStringChunk(isave, kExclRemovedNameSub, name);
    if (res == IO_OK)
        res = typechunks::WriteValueChunk(isave, kExclAddedNodesSub,
                                          static_cast<std::int32_t>(AddedNodes.size()));
    isave->EndChunk();
    return res;
}

// Reads sub-chunks until OpenChunk stops returning IO_OK. Unknown ids are just closed, a read or
// close error returns at once, and IO_END counts as success. Names are appended to the lists
// already held.
IOResult RefAnimStdLight::LoadExclEdits(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        switch (iload->CurChunkID()) {
        case kExclFlagsSub: {
            BYTE flags[2] = {0, 0};
            ULONG read = 0;
            err = iload->Read(flags, 2, &read);
            if (err == IO_OK) {
                ExclFlagsChanged = flags[0] != 0;
                // Masked again on load, so stray bits from the file never reach the list.
                LocalExclFlags = static_cast<BYTE>(flags[1] & kExclFlagMask);
            }
            break;
        }
        case kExclAddedNameSub:
        case kExclRemovedNameSub: {
            WStr name;
            err = typechunks::ReadString(iload, name);
            // Both name chunks share this read; the chunk id picks the list.
            if (err == IO_OK)
                (iload->CurChunkID() == kExclAddedNameSub ? AddedNames : RemovedNames)
                    .push_back(name);
            break;
        }
        case kExclAddedNodesSub: {
            std::int32_t count = 0;
            err = typechunks::ReadValue(iload, count);
            if (err != IO_OK) break;
            if (count < 0 || count > kMaxAddedNodes) {
                // The nodes are the record's references: a bad count loses them, not the rest.
                WStr text;
                text.printf(L"\nRefAnimStdLight: the nodes added to the light's exclusion list "
                            L"are skipped (damaged count %d).\n",
                            static_cast<int>(count));
                Report(text);
                count = 0;
            }
            // One null slot per added-node reference; a rejected count leaves the list empty.
            AddedNodes.assign(static_cast<std::size_t>(count), nullptr);
            break;
        }
        default:
            break;
        }
        if (err == IO_OK) err = iload->CloseChunk();
        if (err != IO_OK) return err;
    }
    return res == IO_END ? IO_OK : res;
}

// ---- Adoption -----------------------------------------------------------------------------------

void RefAnimStdLight::AdoptExcl(Animatable* found) {
    // Binds the edits to a reloaded light. Copying whole needs a recorded exclusion change, a
    // different old light still bound, and lists on both. The old list is then assigned over the
    // new one, and AfterOverride works out the edits from it.
    ExclList* oldList = ExclOf(Anim);
    ExclList* newList = ExclOf(found);
    // The reloaded light's list is the file's: the settled copy until the edits are applied.
    CaptureExcl(found);
    if (ExclWholeList && (ChangedSettings & kExclBit) && Anim && Anim != found && oldList &&
        newList) {
        *newList = *oldList;
        ExclPending = true;
    } else {
        // A whole list without its old light is gone: the record keeps edits from now on.
        ExclWholeList = false;
        // Otherwise AfterOverride is needed only when there are edits to apply.
        ExclPending = HasExclEdits();
    }
    // The helper is asked to call back only when there is work pending.
    if (ExclPending) RegisterWithHelper();
}
