// Redraw-views callbacks run once at the idle point after a redraw request, may unregister
// themselves while they run, and wait while no redraw is pending.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sdk/interface.h"
#include "sdk/redrawviews.h"
#include "sdk/sceneevents.h"

namespace {

class Recorder : public RedrawViewsCallback {
public:
    explicit Recorder(std::function<void(Recorder*)> action = {}) : action_(std::move(action)) {}
    void proc(Interface*) override {
        ++calls;
        if (action_) action_(this);
    }
    int calls = 0;

private:
    std::function<void(Recorder*)> action_;
};

class RedrawCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ip = GetCOREInterface();
        host::test::RedrawNow();
    }
    Interface* ip = nullptr;
};

TEST_F(RedrawCallbacksTest, CallbacksRunOnceAtTheIdlePointAfterARedraw) {
    Recorder a;
    Recorder b;
    RegisterRedrawViewsCallback(&a);
    RegisterRedrawViewsCallback(&a);
    RegisterRedrawViewsCallback(&b);
    EXPECT_EQ(host::test::RedrawCallbackCount(), 2) << "one entry per callback";
    host::ProcessEvents();
    EXPECT_EQ(a.calls, 0) << "no redraw asked for";
    ip->RedrawViews(0);
    ip->RedrawViews(0);
    EXPECT_TRUE(host::test::RedrawPending());
    EXPECT_EQ(a.calls, 0) << "not inside the request";
    host::ProcessEvents();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    host::ProcessEvents();
    EXPECT_EQ(a.calls, 1) << "two requests, one redraw";
    UnRegisterRedrawViewsCallback(&a);
    UnRegisterRedrawViewsCallback(&b);
    EXPECT_EQ(host::test::RedrawCallbackCount(), 0);
}

TEST_F(RedrawCallbacksTest, ACallbackMayUnregisterItselfOrALaterOneWhileItRuns) {
    Recorder later;
    Recorder self([&](Recorder* me) {
        UnRegisterRedrawViewsCallback(me);
        UnRegisterRedrawViewsCallback(&later);
    });
    RegisterRedrawViewsCallback(&self);
    RegisterRedrawViewsCallback(&later);
    ip->RedrawViews(0);
    host::test::RedrawNow();
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(later.calls, 0) << "unregistered before its turn";
    EXPECT_EQ(host::test::RedrawCallbackCount(), 0);
    ip->RedrawViews(0);
    host::test::RedrawNow();
    EXPECT_EQ(self.calls, 1);
}

TEST_F(RedrawCallbacksTest, ACallbackRegisteredDuringARedrawWaitsForTheNext) {
    Recorder second;
    Recorder first([&](Recorder* me) {
        UnRegisterRedrawViewsCallback(me);
        RegisterRedrawViewsCallback(&second);
    });
    RegisterRedrawViewsCallback(&first);
    ip->RedrawViews(0);
    host::test::RedrawNow();
    EXPECT_EQ(second.calls, 0);
    ip->RedrawViews(0);
    host::test::RedrawNow();
    EXPECT_EQ(second.calls, 1);
    UnRegisterRedrawViewsCallback(&second);
}

} // namespace
