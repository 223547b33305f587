/*
 * Keeps the user's local changes to a referenced particle source or action-list helper, and writes
 * them to and reads them from scene files. The changes are toggled, inserted and removed actions,
 * wired and unwired action lists, and snapshots of the file's action list and list set. The
 * reference table puts the tracked object at 0 and the owner node at 1, then one slot per added
 * action, then one per added connection, so GetReference and SetReference index the two lists at
 * offsets 2 and 2 + the added count. Save writes each list as a count chunk followed by entry
 * chunks, and LoadChunks dispatches on chunk IDs. Load empties the lists before reading and again
 * after a failed read.
 */
#include "types/RefAnimPFSource.h"

#include <string>

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "records/RefNode.h"
#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "types/PFSourceEntries.h"
#include "types/RefAnimMod.h"
#include "types/typechunks.h"

namespace {

using typechunks::WriteStringChunk;
using typechunks::WriteValueChunk;

// A fault of the read passes through as it is (an end marker ends the load as a success).
IOResult ReadInt(ILoad* iload, int& value) {
    // Reads sizeof(int) bytes into value; the byte count in read is not looked at, so only the
    // returned IOResult reports the outcome.
    ULONG read = 0;
    return iload->Read(&value, sizeof(value), &read);
}

// The next sub-chunk's string.
IOResult ReadNameSubChunk(ILoad* iload, WStr& name) {
    IOResult res = iload->OpenChunk();
    // IO_END here means the enclosing chunk ended where a name sub-chunk was required, so it
    // becomes IO_ERROR instead of the end signal that callers would take as a success.
    if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
    res = typechunks::ReadString(iload, name);
    // The sub-chunk is closed even after a failed string read, so the reader stays at a chunk
    // boundary; the read's own error wins over the close result.
    const IOResult closed = iload->CloseChunk();
    return res != IO_OK ? res : closed;
}

// Opens the next sub-chunk for values read by the caller.
IOResult OpenValueSubChunk(ILoad* iload) {
    const IOResult res = iload->OpenChunk();
    // The same IO_END to IO_ERROR mapping applies; on IO_OK the caller must read the values and
    // close the chunk itself.
    return res == IO_END ? IO_ERROR : res;
}

// The sub-chunks after an added entry's values: its place by name, when the shot keeps it.
IOResult ReadAddedPlace(ILoad* iload, AddedAction& entry) {
    // Runs until IO_END, which is the normal end here: an entry with neither sub-chunk keeps
    // Placed 0 and BeforeFile -1. A sub-chunk with any other ID is opened and closed without being
    // read.
    for (;;) {
        IOResult res = iload->OpenChunk();
        if (res == IO_END) return IO_OK;
        if (res != IO_OK) return res;
        if (iload->CurChunkID() == RefAnimPFSource::kAddedBeforeSubChunk) {
            res = typechunks::ReadString(iload, entry.Before);
            // Placed is set only when Before was read, and Save writes the Before sub-chunk only
            // for placed entries, so the flag survives a save and load.
            if (res == IO_OK) entry.Placed = 1;
        } else if (iload->CurChunkID() == RefAnimPFSource::kFileIndexSubChunk) {
            res = ReadInt(iload, entry.BeforeFile);
        }
        const IOResult closed = iload->CloseChunk();
        if (res != IO_OK) return res;
        if (closed != IO_OK) return closed;
    }
}

// The sub-chunks after an entry's values: its position in the file's list, when the shot keeps
// it.
IOResult ReadFileIndex(ILoad* iload, int& fileIndex) {
    // Unknown sub-chunk IDs are skipped; an entry without the position sub-chunk keeps FileIndex
    // -1.
    for (;;) {
        IOResult res = iload->OpenChunk();
        if (res == IO_END) return IO_OK;
        if (res != IO_OK) return res;
        if (iload->CurChunkID() == RefAnimPFSource::kFileIndexSubChunk)
            res = ReadInt(iload, fileIndex);
        const IOResult closed = iload->CloseChunk();
        if (res != IO_OK) return res;
        if (closed != IO_OK) return closed;
    }
}

// An action of the file's list (chunk 0x38): its name, then its kind and activity.
IOResult ReadFileAction(ILoad* iload, FileAction& action) {
    IOResult res = ReadNameSubChunk(iload, action.Name);
    if (res != IO_OK) return res;
    if ((res = OpenValueSubChunk(iload)) != IO_OK) return res;
    // The two ULONGs are Class_ID's halves in the PartA, PartB order that Save writes.
    ULONG kind[2] = {0, 0};
    ULONG read = 0;
    res = iload->Read(kind, sizeof(kind), &read);
    if (res == IO_OK) res = ReadInt(iload, action.Active);
    action.Kind = Class_ID(kind[0], kind[1]);
    // This close pairs with OpenValueSubChunk and happens whatever the reads returned.
    const IOResult closed = iload->CloseChunk();
    return res != IO_OK ? res : closed;
}

// An address as the debug text prints it.
std::wstring AddressText(const void* p) {
    // Puts the address number in parentheses followed by ", ", for example "(1234), ".
    return L"(" + std::to_wstring(AddressNumber(p)) + L"), ";
}

} // namespace

// IsSource picks the variant in GetTypeCode: greater than 0 gives the source code, anything else
// the action-list code.
RefAnimPFSource::RefAnimPFSource(int sourceFlag) : IsSource(sourceFlag) {}

RefAnimPFSource::~RefAnimPFSource() {
    // The notification callbacks go first, so none of them reaches a record that is being torn
    // down.
    UnregisterRebind();
    UnregisterCollectCallbacks();
    // The references go while the lists still say where they are.
    DeleteAllRefs();
    ClearLists();
    // MonitoredConnections owns no pointers, so setting its count to zero is enough.
    MonitoredConnections.ZeroCount();
}

// FreeEntries releases the owned entry objects. AddedConnections only has its count zeroed,
// because its nodes are references and are not owned. The vectors hold values.
void RefAnimPFSource::ClearLists() {
    FreeEntries(ToggledActions);
    FreeEntries(AddedActions);
    FreeEntries(MonitoredActions);
    FreeEntries(RemovedActions);
    AddedConnections.ZeroCount();
    FreeEntries(DeletedConnections);
    FileActions.clear();
    FileEvents.clear();
}

WStr RefAnimPFSource::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPFSOURCE));
}

// ---- References
// ----------------------------------------------------------------------------------

int RefAnimPFSource::NumRefs() {
    // For example, 3 added actions and 2 added connections give 7 references: 0 and 1, then 2 to 4
    // for the actions, then 5 and 6 for the connections.
    return 2 + AddedActions.Count() + AddedConnections.Count();
}

RefTargetHandle RefAnimPFSource::GetReference(int i) {
    const int added = AddedActions.Count();
    if (i == 0) return RefAnim::GetReference(0);
    if (i == 1) return OwnerNode;
    // In the example above, i = 4 gives AddedActions[2]->Action and i = 5 gives
    // AddedConnections[0].
    if (i >= 2 && i < 2 + added) return AddedActions[i - 2]->Action;
    if (i >= 2 + added && i < 2 + added + AddedConnections.Count())
        return AddedConnections[i - 2 - added];
    // Any index past the last slot answers null.
    return nullptr;
}

void RefAnimPFSource::SetReference(int i, RefTargetHandle target) {
    const int added = AddedActions.Count();
    // dynamic_cast yields null for a target that is no node, so setting an action or connection
    // slot to such a target empties it.
    auto* node = dynamic_cast<INode*>(target);
    if (i == 0) {
        RefAnim::SetReference(0, target);
        // Restored by the host while a scene loads: the monitoring entries are bound to the
        // live nodes once the file is open.
        if (target && GetOperationState() == OpIdle) {
            // Unregistering first keeps a repeated restore from registering the same callback
            // twice for this record.
            UnregisterRebind();
            RegisterNotification(&RebindAfterOpen, this, NOTIFY_FILE_POST_OPEN);
            RegisterNotification(&RebindAfterOpen, this, NOTIFY_FILE_POST_MERGE);
        }
    } else if (i == 1) {
        OwnerNode = node;
    } else if (i >= 2 && i < 2 + added) {
        AddedActions[i - 2]->Action = node;
    } else if (i >= 2 + added && i < 2 + added + AddedConnections.Count()) {
        AddedConnections[i - 2 - added] = node;
    }
}

BOOL RefAnimPFSource::DependsOnAnim(ReferenceTarget* target) {
    // The tracked object counts as a dependency only while HandedOver is nonzero.
    if (target && target == Anim) return HandedOver ? TRUE : FALSE;
    // The record belongs to its owner's node: holding it keeps nothing of the reference in the
    // scene when the reference is unloaded.
    if (target && target == OwnerNode) return FALSE;
    // Every other target answers TRUE, including null and the added action and connection nodes.
    return TRUE;
}

void RefAnimPFSource::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetOverriddenFlagWithoutLocDep(*this, mask, on, undoable);
}

WStr RefAnimPFSource::GetActionName(INode* node) {
    // A null node gives an empty name; a node with a node record is named by that record.
    if (!node) return WStr();
    if (RefNode* record = GetRefNodeOf(node)) return record->GetName();
    return WStr(node->GetName());
}

// ---- Scene files
// ---------------------------------------------------------------------------------

IOResult RefAnimPFSource::Save(ISave* isave) {
    // The base data goes first in its own chunk, and a failure there ends the save before any list
    // is written.
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult base = SaveBase(isave);
    isave->EndChunk();
    if (base != IO_OK) return base;
    // IsSource is always written, so a load replaces the value 1 that the class descriptor's
    // Create starts with.
    WriteValueChunk(isave, kIsSourceChunk, IsSource);
    // A list's chunks are written only when it is non-empty; Load starts from cleared lists, so a
    // missing chunk reads as an empty list.
    if (ToggledActions.Count() != 0) {
        WriteValueChunk(isave, kToggledCountChunk, ToggledActions.Count());
        for (int i = 0; i < ToggledActions.Count(); ++i) {
            const ToggledAction* t = ToggledActions[i];
            ULONG written = 0;
            isave->BeginChunk(kToggledChunk);
            WriteStringChunk(isave, 0x0000, t->Name);
            // Sub-chunk 0x0001 holds Index then Active, the order in which LoadChunks reads them
            // back.
            isave->BeginChunk(0x0001);
            isave->Write(&t->Index, sizeof(int), &written);
            isave->Write(&t->Active, sizeof(int), &written);
            isave->EndChunk();
            WriteValueChunk(isave, kFileIndexSubChunk, t->FileIndex);
            isave->EndChunk();
        }
    }
    if (AddedActions.Count() != 0) {
        WriteValueChunk(isave, kAddedCountChunk, AddedActions.Count());
        for (int i = 0; i < AddedActions.Count(); ++i) {
            const AddedAction* a = AddedActions[i];
            ULONG written = 0;
            isave->BeginChunk(kAddedChunk);
            isave->BeginChunk(0x0000);
            isave->Write(&a->Index, sizeof(int), &written);
            isave->Write(&a->Active, sizeof(int), &written);
            isave->EndChunk();
            if (a->Placed) WriteStringChunk(isave, kAddedBeforeSubChunk, a->Before);
            WriteValueChunk(isave, kFileIndexSubChunk, a->BeforeFile);
            isave->EndChunk();
        }
    }
    // Only the count is written; the nodes come back through the reference slots that this count
    // sizes on load.
    if (AddedConnections.Count() != 0)
        WriteValueChunk(isave, kConnectionCountChunk, AddedConnections.Count());
    if (DeletedConnections.Count() != 0) {
        WriteValueChunk(isave, kDeletedCountChunk, DeletedConnections.Count());
        for (int i = 0; i < DeletedConnections.Count(); ++i) {
            isave->BeginChunk(kDeletedChunk);
            WriteStringChunk(isave, 0x0000, DeletedConnections[i]->Name);
            WriteValueChunk(isave, 0x0001, DeletedConnections[i]->Index);
            WriteValueChunk(isave, kFileIndexSubChunk, DeletedConnections[i]->FileIndex);
            isave->EndChunk();
        }
    }
    if (RemovedActions.Count() != 0) {
        WriteValueChunk(isave, kRemovedCountChunk, RemovedActions.Count());
        for (int i = 0; i < RemovedActions.Count(); ++i) {
            isave->BeginChunk(kRemovedChunk);
            WriteStringChunk(isave, 0x0000, RemovedActions[i]->Name);
            WriteValueChunk(isave, 0x0001, RemovedActions[i]->Index);
            WriteValueChunk(isave, kFileIndexSubChunk, RemovedActions[i]->FileIndex);
            isave->EndChunk();
        }
    }
    // Only Name and Actions are written; Node and Id belong to the session.
    for (const FileEvent& e : FileEvents) {
        isave->BeginChunk(kFileEventChunk);
        WriteStringChunk(isave, 0x0000, e.Name);
        WriteStringChunk(isave, 0x0001, e.Actions);
        isave->EndChunk();
    }
    for (const FileAction& f : FileActions) {
        ULONG written = 0;
        isave->BeginChunk(kFileActionChunk);
        WriteStringChunk(isave, 0x0000, f.Name);
        isave->BeginChunk(0x0001);
        const ULONG kind[2] = {f.Kind.PartA(), f.Kind.PartB()};
        isave->Write(kind, sizeof(kind), &written);
        isave->Write(&f.Active, sizeof(int), &written);
        isave->EndChunk();
        isave->EndChunk();
    }
    // Monitored entries are written only for a record whose owner keeps the reference in the
    // scene.
    if (IsOwnerPersistRef()) {
        WriteValueChunk(isave, kMonitoredCountChunk, MonitoredActions.Count());
        for (int i = 0; i < MonitoredActions.Count(); ++i) {
            const MonitoredAction* m = MonitoredActions[i];
            // The links are saved as positions in AddedActions and ToggledActions, and the load
            // turns them back into pointers.
            const int values[4] = {m->Active, EntryPosition(AddedActions, m->Added),
                                   EntryPosition(ToggledActions, m->Toggled), m->FileIndex};
            ULONG written = 0;
            isave->BeginChunk(kMonitoredChunk);
            isave->Write(values, sizeof(values), &written);
            isave->EndChunk();
        }
    }
    return IO_OK;
}

IOResult RefAnimPFSource::Load(ILoad* iload) {
    // Cleared first, so the loaded entries do not add to entries the record already had.
    ClearLists();
    const IOResult res = LoadChunks(iload);
    // A read that meets the end marker inside a chunk ends the load there, as a success.
    if (res == IO_OK || res == IO_END) return IO_OK;
    // After a failed read the partly filled lists are emptied again.
    ClearLists();
    return res;
}

IOResult RefAnimPFSource::LoadChunks(ILoad* iload) {
    IOResult res;
    // Each top-level chunk is opened, dispatched on its ID and then closed; IDs not listed fall to
    // default and are skipped.
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        int count = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case kIsSourceChunk:
            err = ReadInt(iload, IsSource);
            break;
        case kToggledCountChunk:
        case kAddedCountChunk:
        case kDeletedCountChunk:
        case kRemovedCountChunk:
            // Counts are hints: the entries follow as chunks of their own.
            err = ReadInt(iload, count);
            // A negative count makes the load fail; a valid count is otherwise not used.
            if (err == IO_OK && count < 0) err = IO_ERROR;
            break;
        case kMonitoredCountChunk:
            err = ReadInt(iload, count);
            if (err == IO_OK && count < 0) err = IO_ERROR;
            // This chunk empties MonitoredActions, so a second such chunk discards the entries
            // read before it.
            if (err == IO_OK) FreeEntries(MonitoredActions);
            break;
        case kToggledChunk: {
            // The entry is appended only after every read has succeeded; otherwise it is deleted,
            // and the error ends the load.
            auto* t = new ToggledAction();
            err = ReadNameSubChunk(iload, t->Name);
            if (err == IO_OK) err = OpenValueSubChunk(iload);
            if (err == IO_OK) {
                err = ReadInt(iload, t->Index);
                if (err == IO_OK) err = ReadInt(iload, t->Active);
                // This closes the value sub-chunk; ReadFileIndex then reads the entry's remaining
                // sub-chunks.
                if (err == IO_OK) err = iload->CloseChunk();
            }
            if (err == IO_OK) err = ReadFileIndex(iload, t->FileIndex);
            if (err == IO_OK)
                ToggledActions.Append(1, &t);
            else
                delete t;
            break;
        }
        case kAddedChunk: {
            auto* a = new AddedAction();
            err = OpenValueSubChunk(iload);
            if (err == IO_OK) {
                err = ReadInt(iload, a->Index);
                if (err == IO_OK) err = ReadInt(iload, a->Active);
                if (err == IO_OK) err = iload->CloseChunk();
            }
            if (err == IO_OK) err = ReadAddedPlace(iload, *a);
            if (err == IO_OK)
                AddedActions.Append(1, &a);
            else
                delete a;
            break;
        }
        case kConnectionCountChunk:
            // The entries are reference slots: the bound is the holder's reference limit.
            err = ReadInt(iload, count);
            // The count is bounded by the holder's reference limit because each connection takes a
            // reference slot.
            if (err == IO_OK && (count < 0 || count > RefHolderInterface::kMaxRefs)) err = IO_ERROR;
            if (err == IO_OK) {
                // The new slots are set to null so that any slot no reference fills reads as
                // empty; DropEmptyConnections can remove those.
                AddedConnections.SetCount(count);
                for (int i = 0; i < count; ++i)
                    AddedConnections[i] = nullptr;
            }
            break;
        case kDeletedChunk: {
            auto* d = new DeletedConnection();
            err = ReadNameSubChunk(iload, d->Name);
            if (err == IO_OK) err = OpenValueSubChunk(iload);
            if (err == IO_OK) {
                err = ReadInt(iload, d->Index);
                if (err == IO_OK) err = iload->CloseChunk();
            }
            if (err == IO_OK) err = ReadFileIndex(iload, d->FileIndex);
            if (err == IO_OK)
                DeletedConnections.Append(1, &d);
            else
                delete d;
            break;
        }
        case kRemovedChunk: {
            auto* r = new RemovedAction();
            err = ReadNameSubChunk(iload, r->Name);
            if (err == IO_OK) err = OpenValueSubChunk(iload);
            if (err == IO_OK) {
                err = ReadInt(iload, r->Index);
                if (err == IO_OK) err = iload->CloseChunk();
            }
            if (err == IO_OK) err = ReadFileIndex(iload, r->FileIndex);
            if (err == IO_OK)
                RemovedActions.Append(1, &r);
            else
                delete r;
            break;
        }
        case kMonitoredChunk: {
            int values[4] = {0, -1, -1, -1};
            // With 4-byte ints, a chunk of 16 bytes or more gives four values; a shorter one gives
            // three, and FileIndex keeps -1.
            const int count = iload->CurChunkLength() >= sizeof(values) ? 4 : 3;
            for (int k = 0; err == IO_OK && k < count; ++k)
                err = ReadInt(iload, values[k]);
            if (err == IO_OK) {
                auto* m = new MonitoredAction();
                m->Active = values[0];
                // A position outside the lists loaded so far leaves the link null, so the links
                // need the toggled and added chunks to come first, as Save writes them.
                if (values[1] >= 0 && values[1] < AddedActions.Count())
                    m->Added = AddedActions[values[1]];
                if (values[2] >= 0 && values[2] < ToggledActions.Count())
                    m->Toggled = ToggledActions[values[2]];
                m->FileIndex = values[3];
                MonitoredActions.Append(1, &m);
            }
            break;
        }
        case kFileEventChunk: {
            FileEvent e;
            err = ReadNameSubChunk(iload, e.Name);
            if (err == IO_OK) err = ReadNameSubChunk(iload, e.Actions);
            // The list is kept only when both its name and its actions' names were read.
            if (err == IO_OK) FileEvents.push_back(e);
            break;
        }
        case kFileActionChunk: {
            FileAction f;
            err = ReadFileAction(iload, f);
            if (err == IO_OK) FileActions.push_back(f);
            break;
        }
        default:
            break;
        }
        // An entry error returns at once, without closing the entry's chunk.
        if (err != IO_OK) return err;
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    // IO_END from OpenChunk is the normal end of the record's chunks.
    return res == IO_END ? IO_OK : res;
}

// ---- Debug text
// ----------------------------------------------------------------------------------

WStr RefAnimPFSource::GetDataText() {
    WStr text = RefAnim::GetDataText();
    text += L"\nMonitored Actions: ";
    for (int i = 0; i < MonitoredActions.Count(); ++i) {
        const MonitoredAction* m = MonitoredActions[i];
        // LiveAction answers null once the host no longer knows the node as the one that was seen,
        // and the text then says so.
        INode* action = m->LiveAction();
        text += action ? GetActionName(action) : WStr(L"No Action Ref");
        text += WStr(L"(" + std::to_wstring(m->Active) + L"), (" +
                     std::to_wstring(EntryPosition(AddedActions, m->Added)) + L"), (" +
                     std::to_wstring(EntryPosition(ToggledActions, m->Toggled)) + L"), ");
    }
    text += L"\nToggled Actions: ";
    for (int i = 0; i < ToggledActions.Count(); ++i) {
        const ToggledAction* t = ToggledActions[i];
        text += t->Name;
        text += WStr(L"(" + std::to_wstring(t->Index) + L")->");
        text += t->Active ? L"Active, " : L"Not Active, ";
    }
    text += L"\nAdded Actions: ";
    for (int i = 0; i < AddedActions.Count(); ++i) {
        const AddedAction* a = AddedActions[i];
        text += a->Action ? WStr(a->Action->GetName()) : WStr(L"No Action Ref");
        text += WStr(L"(" + std::to_wstring(a->Index) + L"), " + AddressText(a->Action));
    }
    text += L"\nMonitored Connections: ";
    for (int i = 0; i < MonitoredConnections.Count(); ++i)
        text += WStr(AddressText(MonitoredConnections[i].List));
    text += L"\nAdded Connections: ";
    for (int i = 0; i < AddedConnections.Count(); ++i) {
        INode* c = AddedConnections[i];
        text += c ? WStr(c->GetName()) : WStr(L"No Connection Ref");
        text += WStr(AddressText(c));
    }
    text += L"\nDeleted Connections: ";
    for (int i = 0; i < DeletedConnections.Count(); ++i) {
        text += DeletedConnections[i]->Name;
        text += WStr(L"(" + std::to_wstring(DeletedConnections[i]->Index) + L")->");
    }
    text += L"\nRemoved Actions: ";
    for (int i = 0; i < RemovedActions.Count(); ++i) {
        text += RemovedActions[i]->Name;
        text += WStr(L"(" + std::to_wstring(RemovedActions[i]->Index) + L")->");
    }
    return text;
}

void RefAnimPFSource::DropUnplacedAddedActions() {
    // The walk goes backwards, so deleting entry p does not move the entries still to be visited.
    for (int p = AddedActions.Count() - 1; p >= 0; --p) {
        AddedAction* a = AddedActions[p];
        if (a->Index >= 0) continue;
        the_listener->edit_stream->printf(
            L"Torvanes: a Particle Flow record skips its added action %d: its position %d is "
            L"no place in a list\n",
            p + 1, a->Index);
        the_listener->edit_stream->flush();
        // Monitored links to the entry are cleared before it is deleted, so none of them dangles.
        for (int i = 0; i < MonitoredActions.Count(); ++i)
            if (MonitoredActions[i]->Added == a) MonitoredActions[i]->Added = nullptr;
        // The reference goes while slot 2 + p still maps to this entry. With 3 entries, dropping p
        // = 1 deletes reference 3, and the old entry 2 then becomes reference 3.
        DeleteReference(2 + p);
        delete a;
        AddedActions.Delete(p, 1);
    }
}

void RefAnimPFSource::DropEmptyConnections() {
    // Only empty slots go, so the nodes keep their references; the later ones move down, and
    // the host finds them again by the record's answers.
    int kept = 0;
    // Compacts in place while keeping order: [A, null, B] becomes [A, B] with count 2.
    for (int c = 0; c < AddedConnections.Count(); ++c)
        if (AddedConnections[c]) AddedConnections[kept++] = AddedConnections[c];
    AddedConnections.SetCount(kept);
}

void RefAnimPFSource::PrintData() {
    RefAnim::PrintData();
}

namespace {

class RefAnimPFSourceClassDesc : public TorvanesClassDesc {
public:
    RefAnimPFSourceClassDesc()
        : TorvanesClassDesc(L"RefAnimPFSource", IDS_CLASS_REFANIMPFSOURCE, REFANIM_SUPERCLASS_ID,
                            RefAnimPFSource::kClassID) {}
    // Records read from a scene file start as sources; the file gives the variant.
    void* Create(BOOL) override { return new RefAnimPFSource(1); }
};

} // namespace

ClassDesc2* GetRefAnimPFSourceDesc() {
    // One static descriptor serves every call.
    static RefAnimPFSourceClassDesc theDesc;
    return &theDesc;
}
