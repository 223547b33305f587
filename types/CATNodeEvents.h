#pragma once
// The node events the CAT rig records follow: one scene event callback for every record that
// guards the rigs' bone structures, and a pending watch on a node that CAT created for a rig
// until its first rename.

#include <cstdint>

#include "sdk/notify.h"
#include "sdk/sceneevents.h"

class INode;
class RefAnimCAT;

// The one scene event callback of all CAT records, registered while any record lives. Nodes
// added to or deleted from the scene run the bone-structure guard of every record that tracks
// its rig, in the order of CATRecordList, once per kind of event delivered (added, then
// deleted); nothing runs while an operation of the system is under way. The event's node list
// is not looked at. A record made during the delivery waits for the next one; a record that
// goes during it is skipped.
class CATNodeCallback : public INodeEventCallback {
public:
    void Added(NodeKeyTab& nodes) override;
    void Deleted(NodeKeyTab& nodes) override;
    void CallbackBegin() override;
    void CallbackEnd() override;

    // Registers the callback and the records' scene-wide notifications when the first record
    // comes, unregisters them when the last one goes.
    static void RecordAdded();
    static void RecordRemoved(int index);

private:
    int kinds_ = 0;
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
