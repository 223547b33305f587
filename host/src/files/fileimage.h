#pragma once
// A whole scene file in memory: the preamble, the class directory, the objects and the scene
// tables, written and read as one unit.

#include <cstdint>
#include <string>
#include <vector>

#include "objectreader.h"
#include "objectwriter.h"

namespace host::files {

class FileWriter {
public:
    explicit FileWriter(std::function<bool(ReferenceTarget*)> skip = {})
        : objects_(std::move(skip)) {}

    // Ids for the tables; every object given an id is written with what it depends on.
    ObjectWriter& Objects() { return objects_; }
    // The content of the SCENE chunk.
    ChunkWriter& Tables() { return tables_; }

    // Saves the objects and assembles the file.
    bool Finish(std::vector<std::uint8_t>& bytes, std::wstring& error);

private:
    ObjectWriter objects_;
    ChunkWriter tables_;
};

class FileReader {
public:
    // Checks the preamble, reads the class directory and creates and loads every object; the
    // references are checked, not restored. The data must outlive the reader.
    bool Read(const std::uint8_t* data, std::size_t size, const ClassFactory& create,
              std::wstring& error);

    StagedObjects& Objects() { return objects_; }
    // A reader over the content of the SCENE chunk (empty when the file has none).
    ChunkReader& Tables() { return tables_; }

private:
    StagedObjects objects_;
    ChunkReader tables_{nullptr, 0};
};

} // namespace host::files
