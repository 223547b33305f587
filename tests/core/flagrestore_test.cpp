// Undoable flag changes: undo puts back exactly the masked bits of before the change, redo those
// of before the undo, for every width and for single- and multi-bit masks.

#include "core/flagrestore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class FlagUndoTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndoBuffer(); }
    void TearDown() override { host::ClearUndoBuffer(); }
};

struct FlagCase {
    std::string name;
    int width; // 8, 16 or 32
    std::uint32_t before;
    std::uint32_t mask;
    int on;
    std::uint32_t after;
};

// Runs the change undoably in its own step, then undo and redo. Bit 0x20 or above outside the
// mask changes between the change and the undo: undo and redo must leave it alone.
template <class Word> void CheckUndoRedo(const FlagCase& c) {
    Word word = static_cast<Word>(c.before);
    theHold.Begin();
    SetFlagUndoable(&word, static_cast<Word>(c.mask), c.on, 1);
    theHold.Accept(L"flags");
    ASSERT_EQ(word, static_cast<Word>(c.after));
    ASSERT_EQ(host::test::UndoEntryCount(), 1);

    const Word outside = static_cast<Word>(Word(1) << (sizeof(Word) * 8 - 1));
    ASSERT_EQ(c.mask & outside, 0u) << "the case's mask must leave the top bit free";
    word = static_cast<Word>(word ^ outside);

    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(word, static_cast<Word>(c.before ^ outside));
    ASSERT_TRUE(host::test::Redo());
    EXPECT_EQ(word, static_cast<Word>(c.after ^ outside));
    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(word, static_cast<Word>(c.before ^ outside));
}

class FlagUndoTableTest : public FlagUndoTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagUndoTableTest, UndoGivesTheOldWordAndRedoTheNewOne) {
    const FlagCase& c = GetParam();
    switch (c.width) {
    case 8:
        CheckUndoRedo<BYTE>(c);
        break;
    case 16:
        CheckUndoRedo<USHORT>(c);
        break;
    case 32:
        CheckUndoRedo<DWORD>(c);
        break;
    default:
        FAIL() << "width " << c.width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FlagUndoTableTest,
    ::testing::Values(
        // 8 bits
        FlagCase{"b8_single_on_already_set", 8, 0x04, 0x04, 1, 0x04},
        FlagCase{"b8_single_on", 8, 0x11, 0x04, 1, 0x15},
        FlagCase{"b8_single_off", 8, 0x15, 0x04, 0, 0x11},
        FlagCase{"b8_multi_on_partly_set", 8, 0x02, 0x06, 1, 0x06},
        FlagCase{"b8_multi_off_partly_set", 8, 0x02, 0x06, 0, 0x00},
        FlagCase{"b8_multi_off_whole_state", 8, 0x5A, 0x7F, 0, 0x00},
        // 16 bits
        FlagCase{"b16_single_on", 16, 0x0001, 0x4000, 1, 0x4001},
        FlagCase{"b16_single_off", 16, 0x4001, 0x4000, 0, 0x0001},
        FlagCase{"b16_multi_on", 16, 0x0100, 0x0101, 1, 0x0101},
        FlagCase{"b16_multi_off", 16, 0x2101, 0x0301, 0, 0x2000},
        // 32 bits
        FlagCase{"b32_single_on", 32, 0x00000010, 0x00080000, 1, 0x00080010},
        FlagCase{"b32_single_off", 32, 0x00080010, 0x00080000, 0, 0x00000010},
        FlagCase{"b32_multi_on_one_of_two_set", 32, 0x00000001, 0x00080001, 1, 0x00080001},
        FlagCase{"b32_multi_off_one_of_two_set", 32, 0x00080000, 0x00080001, 0, 0x00000000},
        FlagCase{"b32_multi_off_wide", 32, 0x40F0F0F0, 0x00FF00FF, 0, 0x4000F000}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

TEST_F(FlagUndoTest, NothingIsRecordedWhenTheHoldIsNotHoldingOrTheChangeIsNotUndoable) {
    BYTE byte = 0;
    SetFlagUndoable(&byte, BYTE(0x4), 1, 1); // not holding
    EXPECT_EQ(byte, 0x4);

    DWORD word = 0xF0;
    theHold.Begin();
    EXPECT_EQ(SetFlagUndoable(&word, DWORD(0x10), 0, 0), 0xE0u);
    theHold.Accept(L"not undoable");
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
}

TEST_F(FlagUndoTest, CancelPutsTheOldBitsBack) {
    USHORT word = 0x0006;
    theHold.Begin();
    SetFlagUndoable(&word, USHORT(0x0003), 0, 1);
    EXPECT_EQ(word, 0x0004);
    theHold.Cancel();
    EXPECT_EQ(word, 0x0006);
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
}

TEST(FlagRestore, SizesAndTest) {
    BYTE b = 0x5;
    USHORT s = 0x5;
    DWORD l = 0x5;
    EXPECT_EQ(CharFlagRestore(&b, 1).Size(), 17);
    EXPECT_EQ(ShortFlagRestore(&s, 1).Size(), 18);
    EXPECT_EQ(LongFlagRestore(&l, 1).Size(), 20);
    EXPECT_EQ(TestFlag(&b, BYTE(0x6)), 0x4);
    EXPECT_EQ(TestFlag(&s, USHORT(0x3)), 0x1);
    EXPECT_EQ(TestFlag(&l, DWORD(0xA)), 0u);
}

} // namespace
