#include "records/noderecordwatch.h"

#include "records/RefNode.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

#include <vector>

namespace {

constexpr int kWatchedCodes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_RESET,
                                 NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_SHUTDOWN};

} // namespace

NodeRecordWatch& NodeRecordWatch::Watch() {
    // Never destroyed: records may be freed from static destructors.
    static auto* watch = new NodeRecordWatch();
    return *watch;
}

void NodeRecordWatch::Join(RefNode* record) {
    NodeRecordWatch& watch = Watch();
    if (!record || record->WatchSlot >= 0) return;
    if (!watch.registered_) {
        for (int code : kWatchedCodes)
            RegisterNotification(&NodeRecordWatch::Dispatch, &watch, code);
        watch.registered_ = true;
    }
    record->WatchSlot = static_cast<int>(watch.records_.size());
    watch.records_.push_back(record);
    ++watch.live_;
}

void NodeRecordWatch::Leave(RefNode* record) {
    NodeRecordWatch& watch = Watch();
    if (!record || record->WatchSlot < 0) return;
    watch.records_[static_cast<std::size_t>(record->WatchSlot)] = nullptr;
    record->WatchSlot = -1;
    --watch.live_;
    if (watch.dispatching_ == 0) watch.Settle();
}

void NodeRecordWatch::Settle() {
    if (live_ == 0) {
        records_.clear();
        for (int code : kWatchedCodes)
            UnRegisterNotification(&NodeRecordWatch::Dispatch, this, code);
        registered_ = false;
    } else if (live_ * 2 < records_.size() && records_.size() > 64) {
        std::erase(records_, nullptr);
        for (std::size_t i = 0; i < records_.size(); ++i)
            records_[i]->WatchSlot = static_cast<int>(i);
    }
}

// The records of the moment the host called, in order: one made meanwhile is not called, one
// freed meanwhile is passed, as the host does with registrations.
void NodeRecordWatch::Dispatch(void* param, NotifyInfo* info) {
    auto* watch = static_cast<NodeRecordWatch*>(param);
    if (!watch) return;
    const std::size_t count = watch->records_.size();
    ++watch->dispatching_;
    try {
        for (std::size_t i = 0; i < count; ++i)
            if (RefNode* record = watch->records_[i]) RefNode::OnSceneNotification(record, info);
    } catch (...) {
        --watch->dispatching_;
        throw;
    }
    if (--watch->dispatching_ == 0) watch->Settle();
}
