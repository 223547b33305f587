#pragma once
// A list of entries that each name a node and carry one value (a weight, a frame), kept by its
// owner: the nodes are the owner's references 0..n-1 (a deleted node leaves its entry with a
// null node), the values are saved in one chunk of their own. Entry is a struct whose member
// `node` is the INode*; the value is named by a member pointer.

#include <cstddef>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/reference.h"

namespace host {

// Longer lists in a file are corrupt data.
constexpr std::size_t kMaxNodeEntries = 1 << 16;

// The entries whose node is still there, in order.
template <class Entry> std::vector<Entry> LiveEntries(const std::vector<Entry>& entries) {
    std::vector<Entry> live;
    for (const Entry& e : entries)
        if (e.node) live.push_back(e);
    return live;
}

// Makes entries exactly next, the owner's references following (nothing recorded or sent).
template <class Entry>
void ResetEntries(ReferenceMaker* owner, std::vector<Entry>& entries,
                  const std::vector<Entry>& next) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        RestoreReference(owner, static_cast<int>(i), nullptr);
    entries = next;
    for (std::size_t i = 0; i < next.size(); ++i) {
        entries[i].node = nullptr;
        RestoreReference(owner, static_cast<int>(i), next[i].node);
    }
}

// The node an entry's reference may hold: a target of another kind holds none.
inline INode* EntryNode(RefTargetHandle target) {
    return target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target) : nullptr;
}

template <class Entry, class Value>
void SaveEntryValues(ISave* isave, USHORT chunk, const std::vector<Entry>& entries,
                     Value Entry::*value) {
    ULONG written = 0;
    isave->BeginChunk(chunk);
    for (const Entry& e : entries)
        isave->Write(&(e.*value), sizeof(Value), &written);
    isave->EndChunk();
}

// Reads the open chunk that SaveEntryValues wrote: one entry per value, their nodes null
// until the references are set.
template <class Entry, class Value>
IOResult LoadEntryValues(ILoad* iload, std::vector<Entry>& entries, Value Entry::*value) {
    const ULONG length = iload->CurChunkLength();
    if (length % sizeof(Value) || length / sizeof(Value) > kMaxNodeEntries) return IO_ERROR;
    entries.assign(length / sizeof(Value), Entry{});
    for (Entry& e : entries) {
        ULONG read = 0;
        if (iload->Read(&(e.*value), sizeof(Value), &read) != IO_OK) return IO_ERROR;
    }
    return IO_OK;
}

} // namespace host
