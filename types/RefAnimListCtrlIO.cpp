// The list-controller record's sharing of recorded edits between records of one controller,
// cloning, the scene-file chunks and the debug text.

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/opstate.h"
#include "refanim/pathview.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/listcontrol.h"
#include "sdk/mxs.h"
#include "types/RefAnimListCtrl.h"
#include "types/typechunks.h"

using typechunks::ReadString;
using typechunks::ReadValue;
using typechunks::WriteStringChunk;
using typechunks::WriteValueChunk;

namespace {

// Table sizes as int, so loops and comparisons against the signed indexes and links of the tables
// need no casts.
int Count(const auto& v) {
    return static_cast<int>(v.size());
}

// Reads the nested chunks of one entry in the order written, whatever their ids: at most
// parts of them; read(i) reads the open chunk i. Answers how many were read, -1 on a damaged
// one.
template <class F> int ReadNested(ILoad* iload, int parts, F&& read) {
    // The nested chunks' ids are not checked, only their order. An IO_END before parts ends the
    // entry early. For example, an older shot's added entry with only chunks 0 and 1 answers 2,
    // not 3. A failed read still closes its chunk before -1 is answered.
    int done = 0;
    for (; done < parts; ++done) {
        IOResult res = iload->OpenChunk();
        if (res == IO_END) break;
        if (res != IO_OK) return -1;
        res = read(done);
        const IOResult closed = iload->CloseChunk();
        if (res != IO_OK || closed != IO_OK) return -1;
    }
    return done;
}

// A damaged part of the record's data that the load leaves out; the rest loads.
void ReportSkipped(const wchar_t* what) {
    // The line goes to the listener and is flushed at once. The caller goes on loading, so one
    // damaged entry costs only that entry.
    WStr line;
    line.printf(L"\nRefAnimListCtrl: damaged scene data skipped: %s\n", what);
    the_listener->edit_stream->puts(line.data());
    the_listener->edit_stream->flush();
}

// A file's list never holds more names than this (the host's own limit for a list's items).
constexpr int kMaxFileNames = 1 << 16;

// The low 32 bits of a pointer, used only in the debug text. Two controllers can show the same
// number.
int Low32(const void* p) {
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)));
}

} // namespace

// ---- Sharing and cloning ---------------------------------------------------------------------

void RefAnimListCtrl::CopyListData(RefAnimListCtrl* from, RefAnimListCtrl* to, RemapDir* remap) {
    // Copying a record onto itself would delete its own added references below before they are
    // read back, so it is refused.
    if (!from || !to || from == to) return;
    to->Tables.active = from->Tables.active;
    to->FileNames = from->FileNames;
    to->FileValues = from->FileValues;
    to->Tables.renamed = from->Tables.renamed;
    to->Tables.weighted = from->Tables.weighted;
    to->Tables.deleted = from->Tables.deleted;
    to->WeightsByItem = from->WeightsByItem;
    // The copy's old added controllers are let go before its table takes the new entries.
    for (int i = Count(to->Tables.added) - 1; i >= 0; --i)
        to->DeleteReference(i + 2);
    // The added references are deleted from the last down while the table still sizes NumRefs, so
    // each slot 2 + i exists when it is deleted. Only then is the table emptied.
    to->Tables.added.clear();
    // Each entry starts without a controller; the loop below fills slot 2 + i through
    // ReplaceReference, so the copy holds the controller as its own reference.
    for (const AddedCtrl& a : from->Tables.added) {
        AddedCtrl copy = a;
        copy.ctrl = nullptr;
        to->Tables.added.push_back(std::move(copy));
    }
    // Both tables have the same size here. With remap and a controller, the copy gets the clone;
    // without remap, both records reference the same controller.
    for (int i = 0; i < Count(from->Tables.added) && i < Count(to->Tables.added); ++i) {
        ReferenceTarget* c = from->Tables.added[static_cast<std::size_t>(i)].ctrl;
        to->ReplaceReference(i + 2, remap && c ? remap->CloneRef(c) : c);
    }
}

// BaseClone copies the base data first. CopyListData then clones the inserted controllers through
// the same remap directory as the rest of the clone.
RefTargetHandle RefAnimListCtrl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimListCtrl();
    BaseClone(this, copy, remap);
    CopyListData(this, copy, &remap);
    return copy;
}

// ---- Saving ----------------------------------------------------------------------------------

IOResult RefAnimListCtrl::Save(ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    SaveBase(isave);
    isave->EndChunk();
    const ListActiveItem& active = Tables.active;
    ULONG written = 0;
    isave->BeginChunk(LISTCTRL_ACTIVE_CHUNK);
    // Index and changed go as two raw ints in one chunk. Load reads them back as a pair and
    // rejects an index below -1 or a changed outside 0 and 1.
    isave->Write(&active.index, sizeof(active.index), &written);
    isave->Write(&active.changed, sizeof(active.changed), &written);
    isave->EndChunk();
    WriteStringChunk(isave, LISTCTRL_ACTIVE_NAME_CHUNK, active.name);
    WriteValueChunk(isave, LISTCTRL_RENAMED_COUNT_CHUNK, Count(Tables.renamed));
    for (const RenamedCtrl& r : Tables.renamed) {
        isave->BeginChunk(LISTCTRL_RENAMED_CHUNK);
        WriteStringChunk(isave, 0, r.name);
        WriteValueChunk(isave, 1, r.index);
        WriteStringChunk(isave, 2, r.newName);
        isave->EndChunk();
    }
    WriteValueChunk(isave, LISTCTRL_DELETED_COUNT_CHUNK, Count(Tables.deleted));
    for (const DeletedCtrl& d : Tables.deleted) {
        isave->BeginChunk(LISTCTRL_DELETED_CHUNK);
        WriteStringChunk(isave, 0, d.name);
        WriteValueChunk(isave, 1, d.index);
        isave->EndChunk();
    }
    // The added entries are written before the weights chunk; LoadWeights finds an inserted item's
    // weight by its position in the added table read so far.
    WriteValueChunk(isave, LISTCTRL_ADDED_COUNT_CHUNK, Count(Tables.added));
    for (const AddedCtrl& a : Tables.added) {
        isave->BeginChunk(LISTCTRL_ADDED_CHUNK);
        WriteStringChunk(isave, 0, a.name);
        WriteValueChunk(isave, 1, a.index);
        // Without the name the index is a position, as older shots wrote it.
        if (a.placed) WriteStringChunk(isave, 2, a.before);
        isave->EndChunk();
    }
    if (IsOwnerPersistRef()) {
        WriteValueChunk(isave, LISTCTRL_MONITORED_COUNT_CHUNK, Count(Tables.monitored));
        for (const MonitoredCtrl& m : Tables.monitored) {
            // Three links per item in the order Load's ints array takes them. Name, controller and
            // weight are not written, so a loaded entry has no controller until the live list is
            // read again.
            const int ints[3] = {m.index, m.addedIndex, m.renamedIndex};
            isave->BeginChunk(LISTCTRL_MONITORED_CHUNK);
            isave->Write(ints, sizeof(ints), &written);
            isave->EndChunk();
        }
    }
    // Nested in the order name, position, added entry, matching the three parts LoadEntry reads
    // for the active item's identity.
    isave->BeginChunk(LISTCTRL_ACTIVE_ITEM_CHUNK);
    WriteStringChunk(isave, 0, active.fileName);
    WriteValueChunk(isave, 1, active.fileIndex);
    WriteValueChunk(isave, 2, active.added);
    isave->EndChunk();
    // Written even when empty; each name is a chunk 0 in the order of the referenced list, so its
    // position is its index there.
    isave->BeginChunk(LISTCTRL_FILE_NAMES_CHUNK);
    for (const WStr& name : FileNames)
        WriteStringChunk(isave, 0, name);
    isave->EndChunk();
    // Written also when empty: its presence says that the weights are kept by item.
    if (WeightsByItem) {
        isave->BeginChunk(LISTCTRL_WEIGHTS_CHUNK);
        for (const WeightedCtrl& w : Tables.weighted) {
            isave->BeginChunk(0);
            WriteStringChunk(isave, 0, w.name);
            WriteValueChunk(isave, 1, w.index);
            WriteValueChunk(isave, 2, w.weight);
            isave->EndChunk();
        }
        // j is the entry's position in AddedCtrls, which is also its reference 2 + j; only items
        // with a weight of their own get a chunk.
        for (int j = 0; j < Count(Tables.added); ++j) {
            const AddedCtrl& a = Tables.added[static_cast<std::size_t>(j)];
            if (!a.weighted) continue;
            isave->BeginChunk(1);
            WriteValueChunk(isave, 0, j);
            WriteValueChunk(isave, 1, a.weight);
            isave->EndChunk();
        }
        isave->EndChunk();
    }
    // Written only when the digests are known.
    if (!FileValues.empty()) {
        isave->BeginChunk(LISTCTRL_FILE_VALUES_CHUNK);
        for (const std::uint64_t v : FileValues)
            WriteValueChunk(isave, 0, v);
        isave->EndChunk();
    }
    return IO_OK;
}

// The chunk is already open here and Load closes it. Every case answers IO_OK: damage is reported
// and skipped, never passed up, and an unknown id is left unread.
IOResult RefAnimListCtrl::LoadEntry(ILoad* iload, USHORT id) {
    switch (id) {
    case LISTCTRL_RENAMED_CHUNK: {
        RenamedCtrl r;
        const int parts = ReadNested(iload, 3, [&](int part) {
            if (part == 0) return ReadString(iload, r.name);
            if (part == 1) return ReadValue(iload, r.index);
            return ReadString(iload, r.newName);
        });
        // An entry missing a part or with a negative position cannot be found in the referenced
        // list, so it is dropped.
        if (parts == 3 && r.index >= 0)
            Tables.renamed.push_back(r);
        else
            ReportSkipped(L"a renamed list item");
        break;
    }
    case LISTCTRL_DELETED_CHUNK: {
        DeletedCtrl d;
        const int parts = ReadNested(iload, 2, [&](int part) {
            return part == 0 ? ReadString(iload, d.name) : ReadValue(iload, d.index);
        });
        if (parts == 2 && d.index >= 0)
            Tables.deleted.push_back(d);
        else
            ReportSkipped(L"a deleted list item");
        break;
    }
    case LISTCTRL_ADDED_CHUNK: {
        // Always kept: entry i holds the controller the host restores as reference 2 + i. A
        // damaged place puts the item at the end.
        AddedCtrl a;
        const int parts = ReadNested(iload, 3, [&](int part) {
            if (part == 0) return ReadString(iload, a.name);
            if (part == 1) return ReadValue(iload, a.index);
            return ReadString(iload, a.before);
        });
        // Only two parts means an entry from an older shot: its index is a position in the list
        // after the deletions, not a place before a named item. Fewer than two parts or an index
        // below -1 puts the item at the end.
        a.placed = parts == 3;
        if (parts < 2 || a.index < -1) {
            ReportSkipped(L"the place of an inserted list item");
            a.index = -1;
            a.before = WStr();
            a.placed = true;
        }
        // Pushed even when damaged, so entry i keeps matching the controller the host restores as
        // reference 2 + i.
        Tables.added.push_back(a);
        break;
    }
    case LISTCTRL_MONITORED_CHUNK: {
        // Kept in any case, one per item of the list; a damaged link points nowhere.
        MonitoredCtrl m;
        // The entry's default index is its own position with no links, which is what a damaged
        // chunk leaves.
        m.index = Count(Tables.monitored);
        std::array<int, 3> ints = {m.index, -1, -1};
        const bool read = ReadValue(iload, ints) == IO_OK;
        if (!read || ints[0] < 0 || ints[1] < -1 || ints[2] < -1) {
            ReportSkipped(L"the links of a monitored list item");
        } else {
            m.index = ints[0];
            m.addedIndex = ints[1];
            m.renamedIndex = ints[2];
        }
        Tables.monitored.push_back(m);
        break;
    }
    case LISTCTRL_ACTIVE_ITEM_CHUNK: {
        ListActiveItem& a = Tables.active;
        const int parts = ReadNested(iload, 3, [&](int part) {
            if (part == 0) return ReadString(iload, a.fileName);
            if (part == 1) return ReadValue(iload, a.fileIndex);
            return ReadValue(iload, a.added);
        });
        // On damage the whole identity is cleared to unknown rather than kept in part. The active
        // item then has no file name, file position or added entry.
        if (parts != 3 || a.fileIndex < -1 || a.added < -1) {
            ReportSkipped(L"the identity of the active list item");
            a.fileName = WStr();
            a.fileIndex = -1;
            a.added = -1;
        }
        break;
    }
    case LISTCTRL_FILE_NAMES_CHUNK: {
        std::vector<WStr> names;
        WStr name;
        int parts = 0;
        // One name per pass until IO_END (parts 0), a damaged chunk (-1) or the cap. Once the
        // table holds kMaxFileNames names, the loop stops.
        while ((parts = ReadNested(iload, 1, [&](int) { return ReadString(iload, name); })) == 1 &&
               Count(names) < kMaxFileNames)
            names.push_back(name);
        // Without them items are searched by name.
        if (parts < 0 || Count(names) >= kMaxFileNames) {
            ReportSkipped(L"the names of the referenced list");
            names.clear();
        }
        FileNames = std::move(names);
        break;
    }
    case LISTCTRL_FILE_VALUES_CHUNK: {
        std::vector<std::uint64_t> values;
        std::uint64_t value = 0;
        int parts = 0;
        // The digests are read the same way as the names, under the same cap.
        while ((parts = ReadNested(iload, 1, [&](int) { return ReadValue(iload, value); })) == 1 &&
               Count(values) < kMaxFileNames)
            values.push_back(value);
        // Without them items of one name are told apart by order alone.
        if (parts < 0 || Count(values) >= kMaxFileNames) {
            ReportSkipped(L"the values of the referenced list");
            values.clear();
        }
        FileValues = std::move(values);
        break;
    }
    default:
        break;
    }
    return IO_OK;
}

IOResult RefAnimListCtrl::LoadWeights(ILoad* iload) {
    // The chunk's presence is what marks the record as keeping weights by item; Load set the flag
    // false before reading any chunk.
    WeightsByItem = true;
    Tables.weighted.clear();
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        const USHORT id = iload->CurChunkID();
        if (id == 0) {
            WeightedCtrl w;
            const int parts = ReadNested(iload, 3, [&](int part) {
                if (part == 0) return ReadString(iload, w.name);
                if (part == 1) return ReadValue(iload, w.index);
                return ReadValue(iload, w.weight);
            });
            if (parts == 3 && w.index >= 0)
                Tables.weighted.push_back(w);
            else
                ReportSkipped(L"the weight of a list item");
        } else if (id == 1) {
            // The entry must name an added item that is already loaded; otherwise the weight is
            // reported and dropped.
            int entry = -1;
            float weight = 0.0f;
            const int parts = ReadNested(iload, 2, [&](int part) {
                return part == 0 ? ReadValue(iload, entry) : ReadValue(iload, weight);
            });
            // The added entries come first in the record's data.
            if (parts == 2 && entry >= 0 && entry < Count(Tables.added)) {
                AddedCtrl& a = Tables.added[static_cast<std::size_t>(entry)];
                a.weighted = true;
                a.weight = weight;
            } else {
                ReportSkipped(L"the weight of an inserted list item");
            }
        }
        // Chunks with ids other than 0 and 1 are opened and closed unread; only a failed close
        // ends the whole load.
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    // IO_END is the normal end of the nested chunks; any other result is passed up.
    return res == IO_END ? IO_OK : res;
}

IOResult RefAnimListCtrl::Load(ILoad* iload) {
    IOResult res;
    IOResult err = IO_OK;
    // A shot without the weights chunk kept them by position.
    WeightsByItem = false;
    // The loop stops at the first error; res keeps the last OpenChunk result for the check after
    // it.
    while (err == IO_OK && (res = iload->OpenChunk()) == IO_OK) {
        const USHORT id = iload->CurChunkID();
        int count = 0;
        switch (id) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case LISTCTRL_ACTIVE_CHUNK: {
            std::array<int, 2> ints = {0, 0};
            // An index of -1 is accepted; on damage the active item keeps what it had.
            if (ReadValue(iload, ints) != IO_OK || ints[0] < -1 || ints[1] < 0 || ints[1] > 1) {
                ReportSkipped(L"the active list item");
                break;
            }
            Tables.active.index = ints[0];
            Tables.active.changed = ints[1];
            break;
        }
        case LISTCTRL_ACTIVE_NAME_CHUNK:
            if (ReadString(iload, Tables.active.name) != IO_OK)
                ReportSkipped(L"the name of the active list item");
            break;
        // Counts are hints: the entries follow as chunks of their own, so nothing is reserved.
        case LISTCTRL_RENAMED_COUNT_CHUNK:
        case LISTCTRL_DELETED_COUNT_CHUNK:
        case LISTCTRL_ADDED_COUNT_CHUNK:
        case LISTCTRL_MONITORED_COUNT_CHUNK:
            // The count itself is not otherwise used. Its chunk empties its table, even when
            // damaged, so the entries that follow start from nothing.
            if (ReadValue(iload, count) != IO_OK || count < 0)
                ReportSkipped(L"the count of a table of list items");
            if (id == LISTCTRL_RENAMED_COUNT_CHUNK) Tables.renamed.clear();
            if (id == LISTCTRL_DELETED_COUNT_CHUNK) Tables.deleted.clear();
            if (id == LISTCTRL_MONITORED_COUNT_CHUNK) Tables.monitored.clear();
            // The added references are dropped from the last down before the table is emptied, as
            // NumRefs counts the entries.
            if (id == LISTCTRL_ADDED_COUNT_CHUNK) {
                for (int i = Count(Tables.added) - 1; i >= 0; --i)
                    DeleteReference(i + 2);
                Tables.added.clear();
            }
            break;
        case LISTCTRL_WEIGHTS_CHUNK:
            err = LoadWeights(iload);
            break;
        default:
            err = LoadEntry(iload, id);
            break;
        }
        // Each chunk is closed even after a failed read. A close error counts only when nothing
        // failed before it.
        const IOResult closed = iload->CloseChunk();
        if (err == IO_OK) err = closed;
    }
    // OpenChunk ending on anything but IO_END is a load error.
    if (err == IO_OK && res != IO_END) err = res;
    // On failure the added references are dropped and the four edit tables emptied. The monitored
    // table, the active item, FileNames and FileValues stay as read.
    if (err != IO_OK) {
        for (int i = Count(Tables.added) - 1; i >= 0; --i)
            DeleteReference(i + 2);
        Tables.renamed.clear();
        Tables.weighted.clear();
        Tables.deleted.clear();
        Tables.added.clear();
        return err;
    }
    return IO_OK;
}

// ---- Debug text ------------------------------------------------------------------------------

WStr RefAnimListCtrl::GetDataText() {
    // Base text first, then each table. Each monitored item shows its position, its controller's
    // low bits and its added and renamed links.
    WStr text = RefAnim::GetDataText();
    WStr item;
    text += L"\nMonitored Ctrls: ";
    for (const MonitoredCtrl& m : Tables.monitored) {
        text += m.name;
        item.printf(L"(%d), (%d), (%d), (%d), ", m.index, Low32(m.ctrl), m.addedIndex,
                    m.renamedIndex);
        text += item;
    }
    text += L"\nRenamed Ctrls: ";
    for (const RenamedCtrl& r : Tables.renamed) {
        text += r.name;
        item.printf(L"(%d)->", r.index);
        text += item;
        text += r.newName;
        text += L", ";
    }
    text += L"\nWeighted Ctrls: ";
    for (const WeightedCtrl& w : Tables.weighted) {
        text += w.name;
        item.printf(L"(%d) %g, ", w.index, static_cast<double>(w.weight));
        text += item;
    }
    text += L"\nDeleted Ctrls: ";
    for (const DeletedCtrl& d : Tables.deleted) {
        text += d.name;
        item.printf(L"(%d), ", d.index);
        text += item;
    }
    text += L"\nAdded Ctrls: ";
    for (const AddedCtrl& a : Tables.added) {
        text += a.name;
        item.printf(L"(%d), (%d), ", a.index, Low32(a.ctrl));
        text += item;
        // The place is shown only for entries that keep a name to go before; the weight is shown
        // only when the user gave one.
        if (a.placed) text += WStr(L"before ") + a.before + WStr(L", ");
        if (a.weighted) {
            item.printf(L"weight %g, ", static_cast<double>(a.weight));
            text += item;
        }
    }
    const ListActiveItem& active = Tables.active;
    item.printf(L"\nActive: (%d) ", active.index);
    text += item + active.name;
    item.printf(L", changed (%d), file item ", active.changed);
    text += item + active.fileName;
    item.printf(L"(%d), added (%d)", active.fileIndex, active.added);
    text += item;
    text += L"\nFile Items: ";
    for (const WStr& name : FileNames)
        text += name + WStr(L", ");
    return text;
}

// Only the base data is printed; the tables appear through GetDataText.
void RefAnimListCtrl::PrintData() {
    RefAnim::PrintData();
}
