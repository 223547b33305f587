// Files the host's platform refuses to read, by every way the host reads a file: a file whose
// permissions deny reading (a privileged user included: the platform lets an administrator read
// it only after changing its permissions), and a file another program holds locked. Each reads
// again once the refusal ends.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/files/scenefiles.h"
#include "sdk/crt.h"
#include "sdk/filetime.h"
#include "sdk/paths.h"
#include "sdk/scenefile.h"

namespace {

// One way to refuse: makes the file unreadable, and answers how to end it.
struct Refusal {
    const char* name;
    std::function<std::function<void()>(const std::string&)> begin;
    // The reason a scene read names.
    const wchar_t* reason;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class ReadRefused : public filetest::SceneFileTest, public testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        MakeNode(L"Kept");
        file = PathOf(L"locked.max");
        ASSERT_TRUE(ip->SaveToFile(file.c_str()));
        ip->ResetScene(TRUE);
        native = host::ToNativePath(file);
    }
    std::wstring file;
    std::string native;
};

TEST_P(ReadRefused, EveryReadIsRefusedUntilItEnds) {
    const std::uint64_t time = host::FileLastWriteTime(file);
    ASSERT_NE(time, 0u);
    std::function<void()> end = GetParam().begin(native);

    EXPECT_EQ(host::FileLastWriteTime(file), 0u) << "the file's time cannot be read either";
    EXPECT_EQ(_wfsopen(file.c_str(), L"rb", _SH_DENYNO), nullptr);
    EXPECT_FALSE(ip->MergeFromFile(file.c_str(), TRUE));
    EXPECT_EQ(host::LastSceneFileError().str(),
              L"Cannot merge scene file \"" + file + L"\": " + GetParam().reason);
    EXPECT_EQ(ip->GetINodeByName(L"Kept"), nullptr);
    EXPECT_FALSE(ip->LoadFromFile(file.c_str()));
    EXPECT_TRUE(host::FileExists(file)) << "the file is there, only not to be read";

    end();
    EXPECT_EQ(host::FileLastWriteTime(file), time);
    std::FILE* f = _wfsopen(file.c_str(), L"rb", _SH_DENYNO);
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    EXPECT_TRUE(ip->MergeFromFile(file.c_str(), TRUE));
    EXPECT_NE(ip->GetINodeByName(L"Kept"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRefused,
    testing::Values(Refusal{"permissionsDenyReading",
                            [](const std::string& path) -> std::function<void()> {
                                EXPECT_EQ(::chmod(path.c_str(), 0200), 0);
                                return [path] { EXPECT_EQ(::chmod(path.c_str(), 0644), 0); };
                            },
                            L"the file cannot be opened"},
                    // Another program's lock: flock's locks belong to an open file, so a second
                    // open of this process stands for the other program.
                    Refusal{"lockedByAnotherProgram",
                            [](const std::string& path) -> std::function<void()> {
                                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                                EXPECT_GE(fd, 0);
                                EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
                                return [fd] { ::close(fd); };
                            },
                            host::kSharingViolationText}),
    [](const auto& info) { return std::string(info.param.name); });

using SharedLock = filetest::SceneFileTest;

// A lock that shares reading (another reader's) holds no reader back.
TEST_F(SharedLock, HoldsNoReaderBack) {
    MakeNode(L"Kept");
    const std::wstring file = PathOf(L"shared.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    const int fd = ::open(host::ToNativePath(file).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    EXPECT_NE(host::FileLastWriteTime(file), 0u);
    EXPECT_TRUE(ip->MergeFromFile(file.c_str(), TRUE));
    ::close(fd);
}

} // namespace
