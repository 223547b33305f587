#pragma once
// The node events a CAT rig record follows: the scene event callback that guards the rig's bone
// structure, and a pending watch on a node that CAT created for the rig until its first rename.

#include <cstdint>

#include "sdk/notify.h"
#include "sdk/sceneevents.h"

class INode;
class RefAnimCAT;

// Nodes added to or deleted from the scene run the owning record's bone-structure guard while
// the record tracks its rig; the event's node list is not looked at.
class CATNodeCallback : public INodeEventCallback {
public:
    explicit CATNodeCallback(RefAnimCAT* record) : record_(record) {}
    void Added(NodeKeyTab& nodes) override;
    void Deleted(NodeKeyTab& nodes) override;

private:
    void Run();
    RefAnimCAT* record_;
};

// A node CAT created for the rig, waiting for its first rename to get its node record under
// its final name. The record owns its watches and ends them when it goes.
struct CATRenameWatch {
    INode* node = nullptr;
    std::uint64_t nodeSerial = 0;
    RefAnimCAT* record = nullptr;
    // The rename notification's handler; param is the watch.
    static void OnRename(void* param, NotifyInfo* info);
};
