#pragma once
// The nodes a load merged, while it binds them to the reference's records: a record takes the
// node of its merged name at its ordinal among them. A test of where a record's node will be
// (the circle test of a recorded parent) asks here which merged node that is, so that a node
// of the same name from another file of the load (the holding file's own, or a nested one's)
// is not taken for it.

#include <unordered_set>
#include <vector>

#include "sdk/inode.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class FileMarkSet;
class RefNode;
class TorvanesHelper;

class MergedNodesInLoad {
public:
    // merged: the load's list, read as it grows (nodes the records create are appended);
    // renumbered: the records whose ordinals were counted to this load's nested references,
    // which take only the node at their ordinal.
    MergedNodesInLoad(TorvanesHelper* helper, const Tab<INode*>& merged,
                      const std::unordered_set<const RefNode*>& renumbered);
    ~MergedNodesInLoad();
    MergedNodesInLoad(const MergedNodesInLoad&) = delete;
    MergedNodesInLoad& operator=(const MergedNodesInLoad&) = delete;

    // The innermost open scope of record's reference, or null.
    static MergedNodesInLoad* Of(const RefNode* record);

    // What a record without its node answers.
    struct Taken {
        bool known = false;    // false: the ordinal tells nothing (search by name)
        INode* node = nullptr; // the node it takes; null when the load brings none for it
    };
    Taken NodeFor(const RefNode* record);
    // The marks of the load's nodes, once taken: a record whose node the file now holds under
    // another name takes none of its old name by the first-free rule.
    void SetMarks(const FileMarkSet* marks) { marks_ = marks; }
    // The record without its node that is about to take merged: that of its name whose
    // ordinal is the node's, else the first of its name that has no place among the nodes of
    // the name (as the binding chooses); unknown for a node that is not the load's.
    struct Taker {
        bool known = false;
        RefNode* record = nullptr;
    };
    Taker RecordFor(INode* merged);

private:
    // The merged nodes of name in merge order. Read afresh: nodes leave the list when deleted
    // and join it when the records create them.
    std::vector<INode*> OfName(const WStr& name) const;
    TorvanesHelper* helper_;
    const Tab<INode*>& merged_;
    const std::unordered_set<const RefNode*>& renumbered_;
    MergedNodesInLoad* outer_;
    const FileMarkSet* marks_ = nullptr;
};
