#pragma once
// A holder's record of a node is paired with a merged node by the node's name and its ordinal
// among the load's merged nodes of that name. Where the holding file and a nested file hold
// nodes of one name, the holding file gaining or losing such a node moves the ordinals of the
// nested file's nodes (and the other way round): a record would take the other file's node.
// Before the records are bound, each record of such a name is given the ordinal of the node
// that the same load brings at the same place among that load's nodes of the name: the
// holder's own load, or the load of the same nested reference. A node is a nested reference's
// only when that nested load brought it, never for its name alone.

#include "helper/nestedrefs.h"
#include "sdk/inode.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class RefNode;
class TorvanesHelper;

// How one list of nested references counts the ordinals of one name.
struct Claims {
    // The ordinals the entries claim (brought or waited for), each with its entry.
    std::map<int, int> entryOf;
    // An entry lists the name without an ordinal: the list cannot tell its nodes apart.
    bool unknown = false;
};

using ClaimsByName = std::unordered_map<std::wstring, Claims>;

// The claims of list's entries by name. With match (an entry of current per entry of list, or
// a negative number for none), only those of the entries that match: a nested reference the
// holding file no longer holds brought nothing this time, and the nodes the file now holds in
// its place (an Overwrite writes a nested reference's content as plain nodes) are the holder's
// own.
ClaimsByName ClaimsOf(const std::vector<NestedReference>& list,
                      const std::vector<int>* match = nullptr);

// How many of a load's count merged nodes of name the load that brings the one at ordinal (the
// holder's own, or one nested reference's) brings, as claims count them; count where an entry
// lists the name without an ordinal.
int NodesOfItsLoad(const ClaimsByName& claims, const WStr& name, int ordinal, int count);

// previous: the nested references of the last load, to whose merged nodes the records'
// ordinals are counted; current: this load's, counted to merged (the holder's merged nodes,
// the nested helpers taken out). Records whose load brings no node at their place this time
// keep their place beyond the merged nodes of the name: a nested reference's are noted in its
// entry of current (WaitingNames), so that the next load counts them to it again. An entry of
// previous that the holding file no longer holds (an Overwrite wrote its nodes as the file's
// own) counts with the holder's own nodes. A name no entry of previous lists was the holder's
// own: where this load's nested references bring nodes of it, its records keep to the holder's
// nodes and wait past the name's merged nodes when the holder brings none. A name an entry
// lists without an ordinal, or one neither list holds, is left as it is (its records' ordinals
// count the holder's nodes as before); so are all when previous is empty and the helper does not
// know it as its last load's (a shot written before the nested references were kept counts
// their nodes with the holder's).
// Returns the records given an ordinal: each takes only the node at its ordinal, never another node
// of the name in its place. unlisted, when given, gets those of them kept to the holder's nodes
// only because no entry of previous listed their name. anotherFile: this load reads another file
// than the last one (the file name changed); there a node is known by its name, and such a
// record takes a node of its name that this load's nested references bring where the holder
// brings none left for it.
std::unordered_set<const RefNode*>
RenumberNodeOrdinals(TorvanesHelper* helper, const std::vector<NestedReference>& previous,
                     std::vector<NestedReference>& current, const Tab<INode*>& merged,
                     std::unordered_set<const RefNode*>* unlisted = nullptr,
                     bool anotherFile = false);

// The ordinal that a node of name at ordinal, counted to previous, has among this load's count
// merged nodes of the name, counted to current: that of the node the same load brings at the
// same place; none when that load brings none there. As RenumberNodeOrdinals, a name an entry
// lists without an ordinal, or one neither list holds, keeps its ordinal; listed: previous,
// even empty, is the list of the load it counts to.
std::optional<int> CarryOrdinal(const WStr& name, int ordinal,
                                const std::vector<NestedReference>& previous,
                                const std::vector<NestedReference>& current, int count,
                                bool listed);

// The records whose node a nested reference of previous brought at the last load (the ordinal
// its entry claims) that the holding file no longer holds, where that load held other nodes of
// the name: the file may now hold that reference's nodes as its own (as an Overwrite writes
// them), beside the holder's own node of the name, so a node of the name is that record's only
// where something of its node is left.
std::unordered_set<const RefNode*>
RecordsOfDroppedNested(TorvanesHelper* helper, const std::vector<NestedReference>& previous,
                       const std::vector<NestedReference>& current);

struct NestedWritePlan;

// After the reference's content was written over its own file (Overwrite, with plan): each
// record's ordinal counted as the next load of the written file counts it. The written file
// holds the nodes in its own order (each top node with the nodes below it), and a nested
// reference written as plain nodes (plan's Flattened) is the file's own: a name the holder and
// such a reference shared may come back in another order.
void RenumberForWrittenFile(TorvanesHelper* helper, const NestedWritePlan& plan);
