#include "sdk/notify.h"
#include "sdk/notifycodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Codes well away from the host's own, so that nothing else registered interferes.
constexpr int kCode = 40001;
constexpr int kOtherCode = 40002;

// Each test records the calls it sees as "<tag>:<code>".
struct Recorder {
    std::vector<std::string> calls;
};

struct Tagged {
    Recorder* recorder;
    std::string tag;
};

void Record(void* param, NotifyInfo* info) {
    auto* t = static_cast<Tagged*>(param);
    t->recorder->calls.push_back(t->tag + ":" + std::to_string(info->intcode));
}

class NotifyTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto* t : registered) {
            UnRegisterNotification(Record, t, kCode);
            UnRegisterNotification(Record, t, kOtherCode);
        }
        EXPECT_EQ(host::test::RegisteredNotificationCount(kCode), 0);
        EXPECT_EQ(host::test::RegisteredNotificationCount(kOtherCode), 0);
    }
    Tagged* Make(const std::string& tag) {
        tags.push_back(std::make_unique<Tagged>(Tagged{&recorder, tag}));
        registered.push_back(tags.back().get());
        return tags.back().get();
    }
    Recorder recorder;
    std::vector<std::unique_ptr<Tagged>> tags;
    std::vector<Tagged*> registered;
};

TEST_F(NotifyTest, CallsInRegistrationOrderWithCodeAndCallParameter) {
    static void* seenParam = nullptr;
    static int seenCode = 0;
    auto* a = Make("a");
    auto* b = Make("b");
    ASSERT_EQ(RegisterNotification(Record, b, kCode), 1);
    ASSERT_EQ(RegisterNotification(Record, a, kCode), 1);
    ASSERT_EQ(RegisterNotification(Record, a, kOtherCode), 1);
    auto capture = [](void*, NotifyInfo* info) {
        seenParam = info->callParam;
        seenCode = info->intcode;
    };
    RegisterNotification(capture, nullptr, kCode);

    int value = 7;
    BroadcastNotification(kCode, &value);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"b:40001", "a:40001"}));
    EXPECT_EQ(seenParam, &value);
    EXPECT_EQ(seenCode, kCode);

    BroadcastNotification(kCode);
    EXPECT_EQ(seenParam, nullptr);
    UnRegisterNotification(capture, nullptr, kCode);
}

TEST_F(NotifyTest, NullCallbackIsRefused) {
    EXPECT_EQ(RegisterNotification(nullptr, nullptr, kCode), 0);
    EXPECT_EQ(host::test::RegisteredNotificationCount(kCode), 0);
}

TEST_F(NotifyTest, SameCallbackWithDifferentParamsIsTwoRegistrations) {
    auto* a = Make("a");
    auto* b = Make("b");
    RegisterNotification(Record, a, kCode);
    RegisterNotification(Record, b, kCode);
    EXPECT_EQ(UnRegisterNotification(Record, a, kCode), 1);
    BroadcastNotification(kCode);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"b:40001"}));
}

TEST_F(NotifyTest, DuplicatesRunTwiceAndUnregisterRemovesAll) {
    auto* a = Make("a");
    RegisterNotification(Record, a, kCode);
    RegisterNotification(Record, a, kCode);
    RegisterNotification(Record, a, kOtherCode);
    EXPECT_EQ(host::test::RegisteredNotificationCount(kCode), 2);
    BroadcastNotification(kCode);
    EXPECT_EQ(recorder.calls.size(), 2u);

    EXPECT_EQ(UnRegisterNotification(Record, a, kCode), 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(kCode), 0);
    EXPECT_EQ(UnRegisterNotification(Record, a, kCode), 0);
    recorder.calls.clear();
    BroadcastNotification(kCode);
    BroadcastNotification(kOtherCode); // the other code's entry stays
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a:40002"}));
}

// A one-shot that unregisters itself, registered twice: runs once and leaves nothing behind.
struct OneShot {
    int runs = 0;
    static void Run(void* param, NotifyInfo* info) {
        auto* self = static_cast<OneShot*>(param);
        ++self->runs;
        UnRegisterNotification(Run, param, info->intcode);
    }
};

TEST_F(NotifyTest, SelfUnregisteringOneShotRunsOnceEvenWhenRegisteredTwice) {
    OneShot shot;
    auto* after = Make("after");
    RegisterNotification(OneShot::Run, &shot, kCode);
    RegisterNotification(OneShot::Run, &shot, kCode);
    RegisterNotification(Record, after, kCode);
    BroadcastNotification(kCode);
    BroadcastNotification(kCode);
    EXPECT_EQ(shot.runs, 1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"after:40001", "after:40001"}));
}

// Removes the entry of `victim` (registered after it) while the broadcast runs.
struct Remover {
    Tagged* victim;
    static void Run(void* param, NotifyInfo* info) {
        auto* self = static_cast<Remover*>(param);
        UnRegisterNotification(Record, self->victim, info->intcode);
    }
};

TEST_F(NotifyTest, EntryUnregisteredByAnEarlierCallbackIsSkipped) {
    auto* victim = Make("victim");
    Remover remover{victim};
    RegisterNotification(Remover::Run, &remover, kCode);
    RegisterNotification(Record, victim, kCode);
    BroadcastNotification(kCode);
    EXPECT_TRUE(recorder.calls.empty());
    UnRegisterNotification(Remover::Run, &remover, kCode);
}

// Registers `late` during the broadcast: it must wait for the next one.
struct Adder {
    Tagged* late;
    bool done = false;
    static void Run(void* param, NotifyInfo* info) {
        auto* self = static_cast<Adder*>(param);
        if (self->done) return;
        self->done = true;
        RegisterNotification(Record, self->late, info->intcode);
    }
};

TEST_F(NotifyTest, EntryRegisteredDuringDispatchWaitsForTheNextBroadcast) {
    auto* late = Make("late");
    Adder adder{late};
    RegisterNotification(Adder::Run, &adder, kCode);
    BroadcastNotification(kCode);
    EXPECT_TRUE(recorder.calls.empty());
    BroadcastNotification(kCode);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"late:40001"}));
    UnRegisterNotification(Adder::Run, &adder, kCode);
}

// Broadcasts kOtherCode from inside kCode, which itself broadcasts kCode again once more.
struct Nester {
    Recorder* recorder;
    int depth = 0;
    static void Run(void* param, NotifyInfo* info) {
        auto* self = static_cast<Nester*>(param);
        self->recorder->calls.push_back("enter:" + std::to_string(info->intcode));
        if (info->intcode == kCode && self->depth++ == 0) {
            BroadcastNotification(kOtherCode);
            BroadcastNotification(kCode);
        }
        self->recorder->calls.push_back("leave:" + std::to_string(info->intcode));
    }
};

TEST_F(NotifyTest, ReentrantBroadcastsCompleteBeforeTheOuterOneGoesOn) {
    Nester nester{&recorder};
    auto* tail = Make("tail");
    RegisterNotification(Nester::Run, &nester, kCode);
    RegisterNotification(Nester::Run, &nester, kOtherCode);
    RegisterNotification(Record, tail, kCode);
    host::test::ClearNotificationLog();
    BroadcastNotification(kCode);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"enter:40001", "enter:40002", "leave:40002", "enter:40001",
                                        "leave:40001", "tail:40001", "leave:40001", "tail:40001"}));
    EXPECT_EQ(host::test::NotificationLog(), (std::vector<int>{kCode, kOtherCode, kCode}));
    UnRegisterNotification(Nester::Run, &nester, kCode);
    UnRegisterNotification(Nester::Run, &nester, kOtherCode);
}

// Unregisters every entry of the code, itself included, during the broadcast (a reset handler
// dropping the whole set): nothing later in the snapshot runs.
struct DropAll {
    std::vector<Tagged*> others;
    static void Run(void* param, NotifyInfo* info) {
        auto* self = static_cast<DropAll*>(param);
        UnRegisterNotification(Run, param, info->intcode);
        for (auto* t : self->others)
            UnRegisterNotification(Record, t, info->intcode);
    }
};

TEST_F(NotifyTest, CallbackMayUnregisterTheWholeSetDuringItsBroadcast) {
    auto* before = Make("before");
    auto* after = Make("after");
    DropAll dropper{{before, after}};
    RegisterNotification(Record, before, kCode);
    RegisterNotification(DropAll::Run, &dropper, kCode);
    RegisterNotification(Record, after, kCode);
    BroadcastNotification(kCode);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"before:40001"}));
    EXPECT_EQ(host::test::RegisteredNotificationCount(kCode), 0);
}

TEST(NotifyCodes, PostMergeFollowsTheHostVersion) {
    EXPECT_EQ(NOTIFY_FILE_POST_MERGE, TORVANES_HOST_VERSION <= 2021 ? 12 : 267);
    EXPECT_EQ(NOTIFY_SYSTEM_STARTUP, 0x50);
    EXPECT_EQ(NOTIFY_FILE_PRE_OPEN, 9);
    EXPECT_EQ(NOTIFY_FILE_POST_OPEN, 10);
}

TEST(NotificationLog, RecordsEveryBroadcastEvenWithoutListeners) {
    host::test::ClearNotificationLog();
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(host::test::NotificationLog(), (std::vector<int>{9, 10}));
    host::test::ClearNotificationLog();
    EXPECT_TRUE(host::test::NotificationLog().empty());
}

TEST(NotificationLog, RenderEntryAnnouncesStartThenEnd) {
    host::test::ClearNotificationLog();
    host::test::Render();
    EXPECT_EQ(host::test::NotificationLog(),
              (std::vector<int>{NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER}));
    host::test::ClearNotificationLog();
}

} // namespace

namespace {

// A long session broadcasts without end: the log keeps the latest codes only, at least 4,096 of
// them, in order, and what a test reads right after its own clear is whole.
TEST(NotificationLogBound, KeepsTheLatestCodesOverALongSession) {
    host::test::ClearNotificationLog();
    for (int i = 0; i < 50000; ++i)
        BroadcastNotification(kCode + i % 2);
    const std::vector<int>& log = host::test::NotificationLog();
    EXPECT_GE(log.size(), 4096u);
    EXPECT_LE(log.size(), 8192u);
    EXPECT_EQ(log.back(), kOtherCode);
    for (std::size_t i = 1; i < log.size(); ++i)
        ASSERT_NE(log[i], log[i - 1]) << "the codes stay in order at " << i;
    host::test::ClearNotificationLog();
    BroadcastNotification(kCode);
    EXPECT_EQ(host::test::NotificationLog(), std::vector<int>{kCode});
    host::test::ClearNotificationLog();
}

} // namespace
