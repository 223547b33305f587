#pragma once
// What other references and the user linked below a reference's nodes, through the operations
// that take the nodes away and bring them back within one operation or drop the reference's
// records: a reset links it to the nodes that come back, at its place relative to them; what a
// reload or reset does not bring back waits at its place in the world; a removal leaves it at
// the root, at its place in the world, and a merge linked to the nodes that stay.

#include <vector>

#include "helper/nestedrefs.h"
#include "records/RefNodeLinks.h"
#include "sdk/inode.h"
#include "sdk/matrix3.h"
#include "sdk/wstr.h"

class RefNode;
class TorvanesHelper;

class LinksThroughReset {
public:
    // Notes, before the reset drops the helper's records, what is linked below its nodes and
    // which records of other references name them as parents.
    explicit LinksThroughReset(TorvanesHelper* helper);
    // After the reset's load: each noted link goes to the record that took the node of the same
    // merged name (and ordinal, carried to the load's nested references: the node the same
    // load brought). What finds none keeps its place in the world.
    void Relink();

private:
    struct Child {
        ULONG handle = 0;
        // Waiting at the root at its world place (the node was away), else linked to it.
        bool held = false;
        Matrix3 world;
    };
    struct Linked {
        RefNode* record = nullptr;
        std::uint64_t serial = 0;
        ULONG handle = 0;
        bool linked = false;
        bool held = false;
        Matrix3 world;
    };
    struct Entry {
        WStr name;
        int ordinal = -1;
        std::vector<Child> children;
        std::vector<Linked> linked;
    };
    TorvanesHelper* helper_;
    std::vector<Entry> entries_;
    // The nested references the noted ordinals are counted to.
    std::vector<NestedReference> nested_;
    bool nestedListed_ = true;
};

// After a reload or reset: the nodes the unload released with their place relative to a node
// that did not come back wait at the root at their place in the world.
void SettleLinksLeftAtRoot(const std::vector<LinksKeptRelative::Released>& released);

// The records of other references whose recorded parent is one of helper's records, which are
// about to go for good: their parent becomes that record's node where it stays in the scene (a
// merge), else none (a removal: their nodes stay at the root, where they are).
void KeepLinksBeyondRecords(TorvanesHelper* helper);
