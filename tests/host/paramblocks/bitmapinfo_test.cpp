// BitmapInfo: its saved chunks, and bitmap parameters of blocks that save and load it whole
// (older block data that held only the file name still loads).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sdk/bitmap.h"
#include "sdk/chunkbuffer.h"
#include "sdk/iparamb2.h"

namespace {

BitmapInfo FullInfo() {
    BitmapInfo bi(L"maps/brick.png");
    bi.SetDevice(L"Camera");
    bi.SetWidth(640);
    bi.SetHeight(480);
    bi.SetAspect(1.5f);
    bi.SetGamma(2.2f);
    bi.SetFlags(0x24);
    bi.SetFirstFrame(3);
    bi.SetLastFrame(90);
    return bi;
}

std::vector<std::uint8_t> Image(BitmapInfo bi, USHORT extraChunk = 0) {
    host::ChunkWriter w;
    w.BeginChunk(0x7000);
    EXPECT_EQ(bi.Save(&w), IO_OK);
    if (extraChunk) {
        w.BeginChunk(extraChunk);
        const int junk = 5;
        w.Write(&junk, sizeof(junk), nullptr);
        w.EndChunk();
    }
    w.EndChunk();
    return w.TakeBytes();
}

IOResult LoadImage(const std::vector<std::uint8_t>& bytes, BitmapInfo& into) {
    host::ChunkReader r(bytes);
    if (r.OpenChunk() != IO_OK) return IO_ERROR;
    return into.Load(&r);
}

TEST(BitmapInfoTest, EveryFieldRoundTripsAndUnknownChunksAreSkipped) {
    const BitmapInfo full = FullInfo();
    for (USHORT extra : {USHORT(0), USHORT(0x0077)}) {
        BitmapInfo loaded;
        ASSERT_EQ(LoadImage(Image(full, extra), loaded), IO_OK) << extra;
        EXPECT_TRUE(loaded == full) << extra;
        EXPECT_STREQ(loaded.Name(), L"maps/brick.png");
        EXPECT_EQ(loaded.Width(), 640);
        EXPECT_EQ(loaded.Gamma(), 2.2f);
        EXPECT_EQ(loaded.LastFrame(), 90);
    }
    BitmapInfo other = full;
    other.SetHeight(481);
    EXPECT_FALSE(other == full) << "every field counts";
}

TEST(BitmapInfoTest, ACutChunkIsAnErrorThatKeepsWhatTheInfoHeld) {
    std::vector<std::uint8_t> bytes = Image(FullInfo());
    // The frames chunk is the last: cut one byte off its content, and off the chunks around it.
    const std::size_t n = bytes.size();
    auto shorten = [&](std::size_t header) {
        std::uint32_t len = bytes[header + 2] | (bytes[header + 3] << 8) |
                            (bytes[header + 4] << 16) | (std::uint32_t(bytes[header + 5]) << 24);
        --len;
        for (int i = 0; i < 4; ++i)
            bytes[header + 2 + i] = static_cast<std::uint8_t>(len >> (8 * i));
    };
    shorten(0);
    shorten(n - (6 + 8));
    bytes.pop_back();
    BitmapInfo before(L"kept.png");
    BitmapInfo loaded = before;
    EXPECT_EQ(LoadImage(bytes, loaded), IO_ERROR);
    EXPECT_TRUE(loaded == before);
}

TEST(BitmapInfoTest, AFailedWriteIsASaveError) {
    struct Failing : host::ChunkWriter {
        IOResult Write(const void*, ULONG, ULONG* written) override {
            if (written) *written = 0;
            return IO_ERROR;
        }
    } failing;
    BitmapInfo bi = FullInfo();
    EXPECT_EQ(bi.Save(&failing), IO_ERROR);
}

ParamBlockDesc2& BitmapDesc() {
    static ParamBlockDesc2 desc(0, L"bitmapParams", 0, nullptr, 0, 0,
                                {ParamDef(1, L"image", TYPE_BITMAP)});
    return desc;
}

TEST(BitmapInfoTest, ABlocksBitmapParameterKeepsItsInfoInTheSavedBlock) {
    IParamBlock2* source = CreateParameterBlock2(&BitmapDesc(), nullptr);
    ASSERT_TRUE(source->SetValue(1, 0, PBBitmap(FullInfo())));
    host::ChunkWriter w;
    ASSERT_EQ(source->Save(&w), IO_OK);
    const std::vector<std::uint8_t> bytes = w.TakeBytes();

    IParamBlock2* loaded = CreateParameterBlock2(&BitmapDesc(), nullptr);
    host::ChunkReader r(bytes);
    ASSERT_EQ(loaded->Load(&r), IO_OK);
    PBBitmap* bm = nullptr;
    Interval valid = FOREVER;
    ASSERT_TRUE(loaded->GetValue(1, 0, bm, valid));
    ASSERT_NE(bm, nullptr);
    EXPECT_TRUE(bm->bi == FullInfo());
    source->MaybeAutoDelete();
    loaded->MaybeAutoDelete();
}

TEST(BitmapInfoTest, OlderBlockDataWithTheFileNameStillLoads) {
    // The block's header chunk, then the parameter chunk with the name as a string chunk.
    host::ChunkWriter w;
    w.BeginChunk(0x0100);
    const std::uint32_t ids[3] = {0, 0, 0};
    w.Write(ids, sizeof(ids), nullptr);
    const BlockID block = 0;
    w.Write(&block, sizeof(block), nullptr);
    w.EndChunk();
    w.BeginChunk(0x0200);
    const ParamID id = 1;
    const int typeAndCount[2] = {TYPE_BITMAP, 1};
    w.Write(&id, sizeof(id), nullptr);
    w.Write(typeAndCount, sizeof(typeAndCount), nullptr);
    w.BeginChunk(0x0211);
    w.WriteWString(L"old.png");
    w.EndChunk();
    w.EndChunk();
    const std::vector<std::uint8_t> bytes = w.TakeBytes();

    IParamBlock2* loaded = CreateParameterBlock2(&BitmapDesc(), nullptr);
    host::ChunkReader r(bytes);
    ASSERT_EQ(loaded->Load(&r), IO_OK);
    PBBitmap* bm = nullptr;
    Interval valid = FOREVER;
    ASSERT_TRUE(loaded->GetValue(1, 0, bm, valid));
    ASSERT_NE(bm, nullptr);
    EXPECT_STREQ(bm->bi.Name(), L"old.png");
    EXPECT_EQ(bm->bi.Width(), 0);
    loaded->MaybeAutoDelete();
}

} // namespace
