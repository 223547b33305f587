// Opening a scene file raises the file-open flag between the host's notifications 9 and 10,
// before any reference helper exists: the plug-in's own callbacks, registered at start-up, run
// first, so a callback registered later sees the flag already moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/opstate.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/scenefile.h"
#include "torvanes_loaded.h"

namespace {

struct Seen {
    int atPreOpen = -1;
    int atPostOpen = -1;
};

void ObservePreOpen(void* param, NotifyInfo*) {
    static_cast<Seen*>(param)->atPreOpen = IsFileOpenInProgress();
}

void ObservePostOpen(void* param, NotifyInfo*) {
    static_cast<Seen*>(param)->atPostOpen = IsFileOpenInProgress();
}

// Opens path with the observers registered after the plug-in's callbacks.
Seen OpenObserved(const std::filesystem::path& path, BOOL expectedResult) {
    Seen seen;
    RegisterNotification(ObservePreOpen, &seen, NOTIFY_FILE_PRE_OPEN);
    RegisterNotification(ObservePostOpen, &seen, NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(host::LoadSceneFile(path.wstring().c_str()), expectedResult);
    UnRegisterNotification(ObservePreOpen, &seen, NOTIFY_FILE_PRE_OPEN);
    UnRegisterNotification(ObservePostOpen, &seen, NOTIFY_FILE_POST_OPEN);
    return seen;
}

std::filesystem::path TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir =
        std::filesystem::path(::testing::TempDir()) / (std::string("fileopen_") + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(FileOpenFlag, RaisedBetweenPreOpenAndPostOpen) {
    LoadTorvanes();
    const auto scene = TestFolder() / "empty.max";
    ASSERT_TRUE(host::SaveSceneFile(scene.wstring().c_str()));
    EXPECT_EQ(IsFileOpenInProgress(), 0);
    const Seen seen = OpenObserved(scene, TRUE);
    EXPECT_EQ(seen.atPreOpen, 1);
    EXPECT_EQ(seen.atPostOpen, 0);
    EXPECT_EQ(IsFileOpenInProgress(), 0);
}

TEST(FileOpenFlag, ClearedAgainWhenTheOpenFails) {
    LoadTorvanes();
    const Seen seen = OpenObserved(TestFolder() / "missing.max", FALSE);
    EXPECT_EQ(seen.atPreOpen, 1);
    EXPECT_EQ(seen.atPostOpen, 0);
    EXPECT_EQ(IsFileOpenInProgress(), 0);
}

} // namespace
