#pragma once
// Shared pieces of the scene tests: a fixture that starts from an empty scene, and a reference
// maker that records the messages it hears.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"

namespace scenetest {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::test::ResetSceneForTest();
        host::test::ClearNotificationLog();
    }
    void TearDown() override { host::test::ResetSceneForTest(); }

    INode* MakeNode(const wchar_t* name, INode* parent = nullptr) {
        INode* node = ip->CreateObjectNode(host::NewDummyObject(), name);
        if (parent) parent->AttachChild(node, FALSE);
        return node;
    }
    // Runs body inside one undo step.
    template <class Body> void Undoable(Body body, const wchar_t* label = L"test") {
        theHold.Begin();
        body();
        theHold.Accept(label);
    }
    // The notification log restricted to the given codes.
    static std::vector<int> Logged(std::initializer_list<int> codes) {
        std::vector<int> out;
        for (int c : host::test::NotificationLog())
            for (int k : codes)
                if (c == k) out.push_back(c);
        return out;
    }

    static Interface13* ip13() { return GetCOREInterface13(); }
    Interface* ip = GetCOREInterface();
};

struct Heard {
    RefMessage message;
    PartID part;
    ReferenceTarget* sender;
    ReferenceTarget* held; // what the watcher's reference held when the message came
};

// References targets and records every message it hears, with what its reference held then.
class Watcher : public ReferenceMaker {
public:
    explicit Watcher(std::vector<ReferenceTarget*> targets) {
        refs_.resize(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i)
            ReplaceReference(static_cast<int>(i), targets[i]);
    }
    ~Watcher() override { DeleteAllRefs(); }
    int NumRefs() override { return static_cast<int>(refs_.size()); }
    RefTargetHandle GetReference(int i) override { return refs_[static_cast<std::size_t>(i)]; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL) override {
        ReferenceTarget* held = nullptr;
        for (auto* r : refs_)
            if (r == hTarget) held = r;
        heard.push_back({message, partID, hTarget, held});
        return REF_SUCCEED;
    }
    std::vector<RefMessage> Messages() const {
        std::vector<RefMessage> m;
        for (const auto& h : heard)
            m.push_back(h.message);
        return m;
    }
    bool HeardMessage(RefMessage msg) const {
        for (const auto& h : heard)
            if (h.message == msg) return true;
        return false;
    }
    std::vector<Heard> heard;

protected:
    void SetReference(int i, RefTargetHandle target) override {
        refs_[static_cast<std::size_t>(i)] = target;
    }

private:
    std::vector<ReferenceTarget*> refs_;
};

} // namespace scenetest
