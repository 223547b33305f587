#pragma once
// A reference maker that holds one target and logs the messages that target sends it, for tests
// that check which messages an edit of a host object sends its dependents.

#include <algorithm>
#include <vector>

#include "sdk/reference.h"

namespace reftest {

class MessageListener : public ReferenceMaker {
public:
    explicit MessageListener(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~MessageListener() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return Class_ID(0x6c697374, 0x656e6572); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle t, PartID&, RefMessage m,
                               BOOL) override {
        if (t == target_) messages.push_back(m);
        return REF_SUCCEED;
    }

    bool Heard(RefMessage m) const {
        return std::find(messages.begin(), messages.end(), m) != messages.end();
    }
    // How many times the target sent m.
    int Count(RefMessage m) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), m));
    }

    std::vector<RefMessage> messages;

protected:
    void SetReference(int, RefTargetHandle t) override { target_ = t; }

private:
    RefTargetHandle target_ = nullptr;
};

} // namespace reftest
