// One-shot callbacks around scene-file operations: what a callback registers for the closing
// notification while the opening one is broadcast runs once, after the callbacks registered
// before, also when the operation fails; and it leaves nothing behind.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/files/scenefiles.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace {

struct Journal {
    std::vector<std::string> calls;
    int closing = 0; // the code the one-shot waits for
};

void OneShot(void* param, NotifyInfo* info) {
    auto* journal = static_cast<Journal*>(param);
    journal->calls.push_back("one-shot");
    UnRegisterNotification(OneShot, param, info->intcode);
}

void Standing(void* param, NotifyInfo*) {
    static_cast<Journal*>(param)->calls.push_back("standing");
}

// At the opening notification, registers the one-shot for the closing one.
void Opening(void* param, NotifyInfo*) {
    auto* journal = static_cast<Journal*>(param);
    journal->calls.push_back("opening");
    RegisterNotification(OneShot, param, journal->closing);
}

struct FileCase {
    const char* name;
    int opening;
    int closing;
    std::function<BOOL(filetest::SceneFileTest&)> run;
};

class FileOneShots : public filetest::SceneFileTest,
                     public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileOneShots, RegisteredAtTheOpeningRunOnceAfterTheStandingCallbacks) {
    const FileCase& c = GetParam();
    MakeNode(L"n");
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"good.tvh").c_str()));
    Journal journal;
    journal.closing = c.closing;
    filetest::Registration standing(Standing, &journal, {c.closing});
    filetest::Registration opening(Opening, &journal, {c.opening});

    c.run(*this);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"opening", "standing", "one-shot"}));
    EXPECT_EQ(host::test::RegisteredNotificationCount(c.closing), 1) << "only the standing one";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileOneShots,
    ::testing::Values(FileCase{"Save", NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE,
                               [](filetest::SceneFileTest& t) {
                                   return t.ip->SaveToFile(t.PathOf(L"s.tvh").c_str());
                               }},
                      FileCase{"FailedSave", NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE,
                               [](filetest::SceneFileTest& t) {
                                   return t.ip->SaveToFile(t.PathOf(L"no/such/s.tvh").c_str());
                               }},
                      FileCase{"Open", NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN,
                               [](filetest::SceneFileTest& t) {
                                   return t.ip->LoadFromFile(t.PathOf(L"good.tvh").c_str());
                               }},
                      FileCase{"FailedOpen", NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN,
                               [](filetest::SceneFileTest& t) {
                                   return t.ip->LoadFromFile(t.PathOf(L"none.tvh").c_str());
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
