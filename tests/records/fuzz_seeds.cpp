#include "fuzz_seeds.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "sdk/scenefile.h"

namespace recordstest {

std::filesystem::path SeedCorpusFolder() {
    // TORVANES_TEST_DATA is the tests folder's data folder; the corpus lies beside it.
    const char* data = std::getenv("TORVANES_TEST_DATA");
    const std::filesystem::path tests = data ? std::filesystem::path(data).parent_path()
                                             : std::filesystem::path(TORVANES_TESTS_DIR);
    return tests / "fuzz" / "corpus";
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> SaveSceneAsSeed(const std::filesystem::path& name) {
    const char* writeTo = std::getenv("TORVANES_WRITE_FUZZ_SEEDS");
    std::string folder = writeTo
                             ? std::string(writeTo)
                             : (std::filesystem::temp_directory_path() / "seed_XXXXXX").string();
    if (!writeTo && ::mkdtemp(folder.data()) == nullptr) {
        ADD_FAILURE() << "no private folder for the seed " << name;
        return {};
    }
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    EXPECT_TRUE(host::SaveSceneFile(path.wstring().c_str())) << host::LastSceneFileError().data();
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    if (!writeTo) std::filesystem::remove_all(folder);
    return bytes;
}

} // namespace recordstest
