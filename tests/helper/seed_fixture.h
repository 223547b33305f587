#pragma once
// Tests that write the fuzzer's seeds of shots with their referenced files: the seeds go into the
// folder TORVANES_WRITE_FUZZ_SEEDS names (to be committed to the corpus), else into a work folder
// of the test's own that goes with it. The scene folder is put back after each test.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "reference_fixture.h"
#include "sdk/scenehost.h"

namespace reftest {

// The committed fuzz corpus. TORVANES_TEST_DATA is the tests folder's data folder; the corpus
// lies beside it.
inline std::filesystem::path CorpusFolder() {
    const char* data = std::getenv("TORVANES_TEST_DATA");
    const std::filesystem::path tests = data ? std::filesystem::path(data).parent_path()
                                             : std::filesystem::path(TORVANES_TESTS_DIR);
    return tests / "fuzz" / "corpus";
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SeedFolderTest : public ReferenceTest {
protected:
    // workName: the work folder's name when no seed folder is given.
    explicit SeedFolderTest(std::wstring workName) : workName_(std::move(workName)) {}

    void SetUp() override {
        ReferenceTest::SetUp();
        sceneDir = WStr(ip->GetDir(APP_SCENE_DIR));
        const char* writeTo = std::getenv("TORVANES_WRITE_FUZZ_SEEDS");
        writing = writeTo != nullptr;
        folder = writing ? std::filesystem::path(writeTo)
                         : std::filesystem::path(PathOf(workName_).str());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        host::SetDir(APP_SCENE_DIR, sceneDir);
        std::error_code ignored;
        if (!writing) std::filesystem::remove_all(folder, ignored);
        ReferenceTest::TearDown();
    }

    WStr sceneDir;
    bool writing = false;
    std::filesystem::path folder;

private:
    std::wstring workName_;
};

} // namespace reftest
