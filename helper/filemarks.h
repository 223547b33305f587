#pragma once
// A node's file mark: how its file holds it (its parent's name, its place in the file's world,
// its wire colour). A record keeps the mark of its node as last loaded; where one load
// brings several nodes of one name (a file that holds a name twice: an Overwrite wrote a nested
// file's nodes as the file's own, or the file reused a name), their order or count may change
// in the file, and the ordinal alone would hand a record the other node of its name. The mark
// keeps the user's change on the node it was made on, whenever it tells the nodes apart.

#include "sdk/inode.h"
#include "sdk/wstr.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class RefNode;
class TorvanesHelper;
struct NestedReference;

struct NodeFileMark {
    WStr parent;
    // A digest of the place; 0 while unknown.
    std::uint64_t place = 0;
    DWORD color = 0;
};

// The mark of node as it stands (a merged node before any record's override: its file's), its
// place taken relative to base (null: the world).
NodeFileMark FileMarkOf(INode* node, INode* base = nullptr);
// Gives record the mark.
void SetFileMark(RefNode* record, const NodeFileMark& mark);
// How far the record's mark agrees with mark: 2 for the parent, 1 each for the place and the
// colour; -1 when either is unknown.
int MarkAgreement(const RefNode* record, const NodeFileMark& mark);
// Whether the record's node as last loaded and the node of mark differ in parent, place and
// colour alike.
bool MarksDisagree(const RefNode* record, const NodeFileMark& mark);

// The marks of a load's nodes: whether the record's node as last loaded is there, under
// another name (the file renamed it).
class FileMarkSet {
public:
    FileMarkSet(const Tab<INode*>& merged, const std::vector<NodeFileMark>& marks);
    bool HoldsRenamed(const RefNode* record) const;

private:
    std::unordered_map<std::wstring, std::vector<WStr>> namesOf_;
};

// Before the records of a load are bound to merged (marks beside it, in its order): the records
// of a name that one load (the holder's own, or a nested reference's, as current counts them)
// brings several nodes of, without a node and with an ordinal counted to that load, are paired
// with those nodes by their marks (the most that agrees first). A record paired so takes its
// node's ordinal; the others of the name take the ordinals left over, each its own while it is
// free. Names that an entry lists without an ordinal are left as they are.
void PairByFileMarks(TorvanesHelper* helper, const Tab<INode*>& merged,
                     const std::vector<NodeFileMark>& marks,
                     const std::vector<NestedReference>& current);
