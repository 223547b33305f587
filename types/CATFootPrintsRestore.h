#pragma once
// The undo record that puts a CAT rig's footprint nodes back where they stood when it was made,
// at the end of its undo step (an override's). Undo and redo of that step do not move them.

#include <cstdint>
#include <vector>

#include "sdk/hold.h"
#include "sdk/matrix3.h"
#include "sdk/tab.h"

class INode;

class CATFootPrintsRestore : public RestoreObj {
public:
    // Keeps the nodes and each one's world transform at time 0.
    explicit CATFootPrintsRestore(const Tab<INode*>& nodes);

    void Restore(int) override {}
    void Redo() override {}
    int Size() override { return 0; }
    // Sets each node's world transform at time 0 back, in animate mode.
    void EndHold() override;

private:
    struct Footprint {
        INode* node;
        std::uint64_t serial;
        Matrix3 tm;
    };
    std::vector<Footprint> footprints_;
};
