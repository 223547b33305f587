// The scene files that seed the scene reader's fuzzer: the committed ones in tests/fuzz/corpus,
// and the open scene saved as one (written anew into the folder that TORVANES_WRITE_FUZZ_SEEDS
// names, which refreshes the committed seed).

#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace recordstest {

// The folder of the committed seeds, beside the tests' data folder.
std::filesystem::path SeedCorpusFolder();

// The bytes of a file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Saves the open scene as the seed called name, into the folder TORVANES_WRITE_FUZZ_SEEDS names,
// else into a private temporary folder removed afterwards, and answers the file's bytes. A failed
// save is a test failure that shows the host's error.
std::vector<std::uint8_t> SaveSceneAsSeed(const std::filesystem::path& name);

} // namespace recordstest
