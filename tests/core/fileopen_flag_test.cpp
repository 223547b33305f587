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
#include "sdk/tempdir.h"
#include "support/torvanes_loaded.h"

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

// A folder of the test's own in the process's private temporary folder, removed again when the
// test ends.
class FileOpenFlag : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTorvanes();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(host::PrivateTempDir()) /
                 (std::string("fileopen_") + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(FileOpenFlag, RaisedBetweenPreOpenAndPostOpen) {
    const auto scene = folder / "empty.max";
    ASSERT_TRUE(host::SaveSceneFile(scene.wstring().c_str()));
    EXPECT_EQ(IsFileOpenInProgress(), 0);
    const Seen seen = OpenObserved(scene, TRUE);
    EXPECT_EQ(seen.atPreOpen, 1);
    EXPECT_EQ(seen.atPostOpen, 0);
    EXPECT_EQ(IsFileOpenInProgress(), 0);
}

TEST_F(FileOpenFlag, ClearedAgainWhenTheOpenFails) {
    const Seen seen = OpenObserved(folder / "missing.max", FALSE);
    EXPECT_EQ(seen.atPreOpen, 1);
    EXPECT_EQ(seen.atPostOpen, 0);
    EXPECT_EQ(IsFileOpenInProgress(), 0);
}

} // namespace
