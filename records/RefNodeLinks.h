#pragma once
// Links that cross a reference's edge: the user's own nodes linked below a referenced node, and
// the nodes of other references linked there. While the referenced node is away they wait at
// the root at their place in the world, and they are linked to it again where they stand when
// it comes back. A reload or a reset brings the node back within one operation: through it they
// keep their place relative to the node, and follow it where the file moved it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sdk/inode.h"
#include "sdk/matrix3.h"
#include "sdk/wstr.h"

class RefNode;

// Animate mode off for a scope, as it was again however the scope ends: a link kept at its
// world place is a change of place, never a key.
class AnimateOff {
public:
    AnimateOff();
    ~AnimateOff();
    AnimateOff(const AnimateOff&) = delete;
    AnimateOff& operator=(const AnimateOff&) = delete;

private:
    bool was_;
};

// While one is open, nodes released from a referenced node keep their place relative to it (its
// controller untouched) instead of their place in the world: the reload or reset that opens it
// links them to the node again within the same operation. The scope lists them, so that those
// whose node did not come back are put at their place in the world afterwards.
class LinksKeptRelative {
public:
    // A node released from a referenced node: the user's child of record's node (a local
    // child), or the node of record itself (another reference's node).
    struct Released {
        ULONG handle = 0;
        Matrix3 world;
        RefNode* record = nullptr;
        bool localChild = false;
        // The record's serial: the record may go before the scope is read.
        std::uint64_t serial = 0;
    };

    LinksKeptRelative();
    ~LinksKeptRelative();
    LinksKeptRelative(const LinksKeptRelative&) = delete;
    LinksKeptRelative& operator=(const LinksKeptRelative&) = delete;
    static bool IsOpen();
    // Notes a release in the innermost open scope.
    static void Note(const Released& released);
    const std::vector<Released>& ReleasedNodes() const { return released_; }

private:
    LinksKeptRelative* outer_;
    std::vector<Released> released_;
};

// How the nodes linked below a reference's nodes are released when it unloads, decided for all
// of them before the first release: a node released keeping its place relative to its parent
// takes what is below it along, which would change the places read after it and make the
// places of the nodes below look provisional.
struct ReleasePlan {
    // Per record: whether what is below its node keeps its place in the world.
    std::unordered_map<const RefNode*, bool> inWorld;
    // Per node released: where the user last saw it in the world.
    std::unordered_map<const INode*, Matrix3> seen;
};

// While the references of a scene just opened come in: the user has seen nothing of the scene
// yet. A node released from a node that a reload there takes away (a reference kept in the
// scene taking its file again) was last seen where the shot's last collect noted it, not where
// a load earlier in the same pass put it (below the kept content's copy of the node, though
// the node itself had been unloaded meanwhile).
class OpeningScene {
public:
    OpeningScene();
    ~OpeningScene();
    OpeningScene(const OpeningScene&) = delete;
    OpeningScene& operator=(const OpeningScene&) = delete;
    static bool IsOpen();

private:
    bool was_;
};

// The first node below node (depth first) of that name that no record holds yet: during a load,
// the merged node that a record of that merged name is about to take.
INode* FindUnboundDescendant(INode* node, const WStr& name);

// During a load of record's reference: the merged node that record (without its node yet) is
// about to take, told apart from others of its name by its ordinal; without one, the first of
// its name below below that no record holds. Null when the load brings none for it.
INode* NodeAboutToTake(const RefNode* record, INode* below);
