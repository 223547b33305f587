#pragma once
// A reference that a load found nested in the referenced file and merged into the reference
// that holds it: what a file written from the holder needs to reference it again, and the files
// the holder therefore depends on.

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

#include <cstdint>
#include <utility>
#include <vector>

class INode;
class TorvanesHelper;
template <class T> class Tab;

struct NestedReference {
    // The names as the holding file gives them.
    WStr FileName;
    WStr ProxyFileName;
    // The integer settings of the nested helper (Active, Overlay, the proxy switches, ...).
    std::vector<std::pair<ParamID, int>> Settings;
    // The nested helper's node name.
    WStr NodeName;
    // The files found for it at the load (its file, its proxy), and those nested in it in turn.
    std::vector<WStr> Files;
    // The holding file's own changes to the nested content (overrides, deleted nodes), which a
    // fresh reference would not bring back.
    bool CarriesChanges = false;
    // The names of the nodes it brought, as merged.
    std::vector<WStr> NodeNames;
    // Beside each name, the node's place among the holder load's merged nodes of that name: the
    // ordinal the holder's record of that node keeps. A holding file's own node may share a
    // nested node's name; only the ordinal tells them apart. -1 where unknown (shots saved
    // before ordinals were kept).
    std::vector<int> NodeOrdinals;
    // Nodes of those names that an earlier load of it brought and this one did not, which the
    // holder's records still wait for: each name with the ordinal its record keeps, past the
    // merged nodes of the name (helper/nestedordinals.h). The next load counts them to this
    // reference again.
    std::vector<WStr> WaitingNames;
    std::vector<int> WaitingOrdinals;
};

// The nodes a nested load brought, by the host's serials: taken before its helper is merged.
using BroughtNodes = std::vector<std::pair<INode*, std::uint64_t>>;
BroughtNodes NodesBroughtBy(TorvanesHelper* nested);

// The entry for nested, a helper the load of the file at holderPath brought in, taken before it
// is merged into its holder.
NestedReference NoteNestedReference(TorvanesHelper* nested, const WStr& holderPath);
// The entry's node names and ordinals from the nodes its load brought, once the holder's merged
// nodes are those its records are bound to (the nested helpers taken out).
void NoteBroughtNodes(NestedReference& entry, const BroughtNodes& brought,
                      const Tab<INode*>& merged);
