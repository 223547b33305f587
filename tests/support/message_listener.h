#pragma once
// A reference maker that holds one target and logs the messages that target sends it, each with
// its part, for tests that check which messages an edit sends its dependents.

#include <algorithm>
#include <utility>
#include <vector>

#include "sdk/reference.h"

namespace testsupport {

class MessageListener : public ReferenceMaker {
public:
    using Message = std::pair<RefMessage, PartID>;

    explicit MessageListener(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~MessageListener() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return Class_ID(0x6c697374, 0x656e6572); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle t, PartID& part, RefMessage m,
                               BOOL) override {
        if (t == target_) heard.emplace_back(m, part);
        return REF_SUCCEED;
    }

    bool Heard(RefMessage m) const { return Count(m) > 0; }
    // Whether the target sent m with this part.
    bool Heard(RefMessage m, PartID part) const {
        return std::find(heard.begin(), heard.end(), Message(m, part)) != heard.end();
    }
    // How many times the target sent m.
    int Count(RefMessage m) const {
        return static_cast<int>(std::count_if(heard.begin(), heard.end(),
                                              [m](const Message& h) { return h.first == m; }));
    }
    // Every message, in the order sent.
    std::vector<RefMessage> Messages() const {
        std::vector<RefMessage> messages;
        for (const Message& h : heard)
            messages.push_back(h.first);
        return messages;
    }
    // The part of every message, in the order sent.
    std::vector<PartID> Parts() const {
        std::vector<PartID> parts;
        for (const Message& h : heard)
            parts.push_back(h.second);
        return parts;
    }
    // The parts that came with m, in the order sent.
    std::vector<PartID> PartsOf(RefMessage m) const {
        std::vector<PartID> parts;
        for (const Message& h : heard)
            if (h.first == m) parts.push_back(h.second);
        return parts;
    }
    void Clear() { heard.clear(); }

    std::vector<Message> heard;

protected:
    void SetReference(int, RefTargetHandle t) override { target_ = t; }

private:
    RefTargetHandle target_ = nullptr;
};

} // namespace testsupport
