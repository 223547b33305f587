#pragma once
// The host notifications that every node record follows for its whole life (a scene about to
// be opened, reset, renewed, or the host shutting down: the record lets its node go), taken
// through one registration for all records instead of one per record and code. The records
// are called in the order they were made, as their own registrations would have called them,
// from where the first of them registered: a shot holds thousands of records, and a load makes
// and frees hundreds, which would each register and unregister four times.

#include <cstddef>
#include <vector>

#include "sdk/notify.h"

class RefNode;

class NodeRecordWatch {
public:
    // A record being made joins; one being freed leaves (both at most once).
    static void Join(RefNode* record);
    static void Leave(RefNode* record);

private:
    static void Dispatch(void* param, NotifyInfo* info);
    static NodeRecordWatch& Watch();
    // After a record left or a dispatch ended: the registration goes with the last record, and
    // the list sheds the records that left once they are most of it.
    void Settle();

    // Creation order; a record that left is null until compacted.
    std::vector<RefNode*> records_;
    std::size_t live_ = 0;
    int dispatching_ = 0;
    bool registered_ = false;
};
