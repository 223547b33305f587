#pragma once
// A local scene item of the tests' own that depends on one target and notes the messages it
// gets: it stands for whatever in the user's scene refers to a referenced item.

#include <vector>

#include "sdk/reference.h"
#include "sdk/superclasses.h"

namespace recordstest {

class Watcher : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x5ea7c4e1, 0x7e57); }
    SClass_ID SuperClassID() override { return SCLASS_REFTARGET_CONTAINER; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        messages.push_back(message);
        return REF_STOP;
    }
    bool Heard(RefMessage message) const {
        for (RefMessage m : messages)
            if (m == message) return true;
        return false;
    }

    ReferenceTarget* target = nullptr;
    std::vector<RefMessage> messages;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) target = t;
    }
};

} // namespace recordstest
