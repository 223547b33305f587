#pragma once
// The plug-in loaded and an empty scene for each test of the scene records, with the small
// things those tests build: helpers, materials, save and load of one record through the host's
// chunk buffers.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "sdk/chunkbuffer.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "support/torvanes_loaded.h"

namespace recordstest {

class RecordsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    INode* Dummy(const wchar_t* name);
    // A helper on a node of that name; with prefix the helper uses the name prefix.
    TorvanesHelper* NewHelper(const wchar_t* name, bool prefix = false);
    Mtl* NewMaterial(const wchar_t* name);

    Interface13* ip = GetCOREInterface13();
};

// The bytes an object's Save writes, and a Load of them into another object.
std::vector<std::uint8_t> SaveBytes(ReferenceMaker* maker);
IOResult LoadBytes(ReferenceMaker* maker, const std::vector<std::uint8_t>& bytes);

// One chunk of a record's data as a test writes it by hand.
struct RawChunk {
    USHORT id;
    std::vector<std::uint8_t> content;
};
std::vector<std::uint8_t> Bytes(std::initializer_list<RawChunk> chunks);
std::vector<std::uint8_t> Int32(std::int32_t v);
std::vector<std::uint8_t> Float(float v);
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts);
// The top-level chunks of saved data: id and content length, in order.
std::vector<std::pair<USHORT, ULONG>> ChunkList(const std::vector<std::uint8_t>& bytes);

} // namespace recordstest
