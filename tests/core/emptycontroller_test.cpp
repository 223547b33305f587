// EmptyController: the fixed matrix it answers, the changes it ignores and its saved data.

#include "core/EmptyController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sdk/chunkbuffer.h"

namespace {

Matrix3 SomeTransform() {
    Matrix3 tm = RotateZMatrix(0.5f) * TransMatrix(Point3(1.5f, -2.0f, 7.25f));
    return tm;
}

// Frees a target made in a test.
struct Owned {
    explicit Owned(ReferenceTarget* t) : target(t) {}
    ~Owned() { target->DeleteThis(); }
    ReferenceTarget* target;
};

std::vector<std::uint8_t> Saved(EmptyController& ctrl) {
    host::ChunkWriter writer;
    EXPECT_EQ(ctrl.Save(&writer), IO_OK);
    EXPECT_EQ(writer.OpenDepth(), 0);
    return writer.TakeBytes();
}

std::vector<std::uint8_t> Chunk(USHORT id, const std::vector<std::uint8_t>& content) {
    host::ChunkWriter writer;
    writer.BeginChunk(id);
    writer.Write(content.data(), static_cast<ULONG>(content.size()), nullptr);
    writer.EndChunk();
    return writer.TakeBytes();
}

TEST(EmptyController, Answers) {
    EmptyController ctrl;
    EXPECT_EQ(ctrl.SuperClassID(), 0x9008u);
    EXPECT_EQ(ctrl.ClassID(), Class_ID(0x8663dfa5, 0x3f273889));
    EXPECT_FALSE(ctrl.CanCopyAnim());
    EXPECT_EQ(ctrl.NumSubs(), 0);
    EXPECT_EQ(ctrl.SubAnim(0), nullptr);
    EXPECT_TRUE(ctrl.SubAnimName(0).isNull());
    EXPECT_EQ(ctrl.NumRefs(), 0);
    EXPECT_EQ(ctrl.GetReference(0), nullptr);
    EXPECT_FALSE(ctrl.CapA());
    EXPECT_TRUE(ctrl.CapB());
    EXPECT_EQ(ctrl.GetInterface(I_CONTROL), static_cast<void*>(static_cast<Control*>(&ctrl)));
    EXPECT_TRUE(ctrl.StoredTM().IsIdentity());
}

TEST(EmptyController, AbsoluteQueryCopiesTheStoredMatrix) {
    EmptyController identity;
    Matrix3 tm = SomeTransform();
    Interval valid(10, 20);
    identity.GetValue(0, &tm, valid, CTRL_ABSOLUTE);
    EXPECT_TRUE(tm.IsIdentity());
    EXPECT_EQ(valid, Interval(10, 20));

    Matrix3 stored = SomeTransform();
    stored.SetFlags(0x5A5A);
    EmptyController holding(stored);
    Matrix3 out;
    holding.GetValue(0, &out, valid, CTRL_ABSOLUTE);
    EXPECT_EQ(out, stored); // flags word included
}

TEST(EmptyController, RelativeQueryMultipliesTheStoredMatrixOnTheLeft) {
    EmptyController identity;
    const Matrix3 parent = SomeTransform();
    Matrix3 tm = parent;
    Interval valid = FOREVER;
    identity.GetValue(0, &tm, valid, CTRL_RELATIVE);
    EXPECT_EQ(tm, parent);
    EXPECT_EQ(valid, FOREVER);

    const Matrix3 local = TransMatrix(Point3(0, 0, 5));
    EmptyController holding(local);
    tm = RotateXMatrix(1.0f);
    holding.GetValue(0, &tm, valid, CTRL_RELATIVE);
    EXPECT_EQ(tm, local * RotateXMatrix(1.0f));
    // The local offset is applied before the parent's rotation.
    const Point3 p = Point3(0, 0, 0) * tm;
    const Point3 expected = Point3(0, 0, 5) * RotateXMatrix(1.0f);
    EXPECT_FLOAT_EQ(p.y, expected.y);
    EXPECT_FLOAT_EQ(p.z, expected.z);
}

TEST(EmptyController, SetValueChangesNothingAndCloneKeepsTheMatrix) {
    Matrix3 stored = SomeTransform();
    stored.SetFlags(0x7);
    EmptyController ctrl(stored);
    Matrix3 other = TransMatrix(Point3(9, 9, 9));
    ctrl.SetValue(0, &other, 1, CTRL_ABSOLUTE);
    ctrl.SetValue(0, &other, 1, CTRL_RELATIVE);
    EXPECT_EQ(ctrl.StoredTM(), stored);

    RemapDir remap;
    Owned clone(ctrl.Clone(remap));
    auto* copy = dynamic_cast<EmptyController*>(clone.target);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &ctrl);
    EXPECT_EQ(copy->StoredTM(), stored);
}

TEST(EmptyController, SavesOneChunkOfFiftyTwoBytes) {
    Matrix3 stored = SomeTransform();
    stored.SetFlags(0xDEADBEEF);
    EmptyController ctrl(stored);
    const std::vector<std::uint8_t> bytes = Saved(ctrl);
    ASSERT_EQ(bytes.size(), 6u + 52u);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 0x0000);
    EXPECT_EQ(bytes[2] | (bytes[3] << 8) | (bytes[4] << 16) | (bytes[5] << 24), 52);
    float row0[3];
    std::memcpy(row0, bytes.data() + 6, sizeof(row0));
    EXPECT_EQ(row0[0], stored.GetRow(0).x);
    std::uint32_t flags;
    std::memcpy(&flags, bytes.data() + 6 + 48, 4);
    EXPECT_EQ(flags, 0xDEADBEEFu);
}

TEST(EmptyController, LoadRestoresTheMatrixAndItsFlagsExactly) {
    Matrix3 stored = SomeTransform();
    stored.SetFlags(0xDEADBEEF);
    EmptyController saved(stored);
    const std::vector<std::uint8_t> bytes = Saved(saved);

    EmptyController loaded;
    host::ChunkReader reader(bytes);
    EXPECT_EQ(loaded.Load(&reader), IO_OK);
    EXPECT_EQ(loaded.StoredTM(), stored);
}

TEST(EmptyController, LoadTakesTheMatrixWhateverTheChunkId) {
    Matrix3 stored = TransMatrix(Point3(4, 5, 6));
    std::vector<std::uint8_t> image(52);
    std::memcpy(image.data(), &stored, 52);
    const std::vector<std::uint8_t> bytes = Chunk(0x1234, image);

    EmptyController loaded;
    host::ChunkReader reader(bytes);
    EXPECT_EQ(loaded.Load(&reader), IO_OK);
    EXPECT_EQ(loaded.StoredTM(), stored);
}

TEST(EmptyController, BadDataIsReportedAndLeavesTheMatrixAlone) {
    const Matrix3 before = TransMatrix(Point3(1, 1, 1));
    {
        EmptyController ctrl(before);
        host::ChunkReader reader(std::vector<std::uint8_t>{});
        EXPECT_EQ(ctrl.Load(&reader), IO_END);
        EXPECT_EQ(ctrl.StoredTM(), before);
    }
    {
        EmptyController ctrl(before);
        const std::vector<std::uint8_t> shortChunk = Chunk(0, std::vector<std::uint8_t>(20, 0xFF));
        host::ChunkReader reader(shortChunk);
        EXPECT_EQ(ctrl.Load(&reader), IO_ERROR);
        EXPECT_EQ(ctrl.StoredTM(), before);
    }
    {
        EmptyController ctrl(before);
        std::vector<std::uint8_t> cut = Chunk(0, std::vector<std::uint8_t>(52, 0));
        cut.resize(30); // the header claims more than there is
        host::ChunkReader reader(cut);
        EXPECT_EQ(ctrl.Load(&reader), IO_ERROR);
        EXPECT_EQ(ctrl.StoredTM(), before);
    }
    {
        EmptyController saved(SomeTransform());
        const std::vector<std::uint8_t> bytes = Saved(saved);
        EmptyController ctrl(before);
        host::ChunkReader reader(bytes);
        host::test::InjectLoadFault(2, IO_ERROR); // the read of the matrix
        EXPECT_EQ(ctrl.Load(&reader), IO_ERROR);
        host::test::ClearLoadFaults();
        EXPECT_EQ(ctrl.StoredTM(), before);
    }
}

} // namespace
