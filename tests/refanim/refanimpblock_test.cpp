// The record of a first-generation parameter block: capture and write-back per parameter type,
// change marking with its undo records, the write-back after a reload, chunks, clone and dump.

#include <gtest/gtest.h>

#include "core/opstate.h"
#include "maxscript/maxscript.h"
#include "pblock_fixture.h"

using namespace pbrec;

namespace {

enum : int { kSize = 0, kCount = 1, kTint = 2, kOffset = 3, kOn = 4 };

class PblockRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        SetOperationState(OpIdle);
        block = NewGen1Block();
        record = new Pblock1Record();
        record->ReplaceReference(0, block);
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        host::ClearUndoBuffer();
        record->DeleteMe();
        host::ClearUndoBuffer();
    }
    // The index and the three floats of each entry.
    std::vector<std::vector<float>> Entries() const {
        std::vector<std::vector<float>> out;
        const Tab<PblockParam>& params = record->GetParams();
        for (int i = 0; i < params.Count(); ++i)
            out.push_back({float(params[i].Index), params[i].Value[0], params[i].Value[1],
                           params[i].Value[2]});
        return out;
    }

    IParamBlock* block = nullptr;
    Pblock1Record* record = nullptr;
};

TEST_F(PblockRecordTest, CaptureAndApplyPerParameterType) {
    struct Case {
        int index;
        std::function<void(IParamBlock*)> set;
        std::vector<float> captured;
        std::function<bool(IParamBlock*)> holds;
    };
    const Case cases[] = {
        {kSize,
         [](IParamBlock* b) { b->SetValue(kSize, 0, 2.5f); },
         {2.5f, 0, 0},
         [](IParamBlock* b) { return b->GetFloat(kSize) == 2.5f; }},
        {kCount,
         [](IParamBlock* b) { b->SetValue(kCount, 0, -7); },
         {-7.0f, 0, 0},
         [](IParamBlock* b) { return b->GetInt(kCount) == -7; }},
        {kOn,
         [](IParamBlock* b) { b->SetValue(kOn, 0, 1); },
         {1.0f, 0, 0},
         [](IParamBlock* b) { return b->GetInt(kOn) == 1; }},
        {kTint,
         [](IParamBlock* b) { b->SetValue(kTint, 0, Color(0.1f, 0.2f, 0.3f)); },
         {0.1f, 0.2f, 0.3f},
         [](IParamBlock* b) { return b->GetColor(kTint) == Color(0.1f, 0.2f, 0.3f); }},
        {kOffset,
         [](IParamBlock* b) { b->SetValue(kOffset, 0, Point3(4, 5, 6)); },
         {4, 5, 6},
         [](IParamBlock* b) { return b->GetPoint3(kOffset) == Point3(4, 5, 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        IParamBlock* source = NewGen1Block();
        c.set(source);
        PblockParam entry;
        entry.Index = c.index;
        RefAnimPblock::CaptureParam(entry, source);
        EXPECT_EQ((std::vector<float>{entry.Value[0], entry.Value[1], entry.Value[2]}), c.captured);

        IParamBlock* target = NewGen1Block();
        Listener listener(target);
        RefAnimPblock::ApplyParam(entry, target);
        EXPECT_TRUE(c.holds(target));
        EXPECT_EQ(listener.heard.size(), 1u);
        RefAnimPblock::ApplyParam(entry, target);
        EXPECT_EQ(listener.heard.size(), 1u) << "an equal value is not written again";
        listener.DeleteAllRefs();
        source->MaybeAutoDelete();
    }

    PblockParam outside;
    outside.Index = 5;
    outside.Value[0] = 9.0f;
    RefAnimPblock::CaptureParam(outside, block);
    EXPECT_EQ(outside.Value[0], 9.0f) << "an index past the block captures nothing";
}

TEST_F(PblockRecordTest, IntegersAreWrittenTruncatedAndPartedControllersAreLeftAlone) {
    PblockParam count{kCount, {-2.7f, 0, 0}};
    RefAnimPblock::ApplyParam(count, block);
    EXPECT_EQ(block->GetInt(kCount), -2) << "truncated towards zero";

    auto* parts = new PartsControl;
    ASSERT_TRUE(block->SetController(kSize, parts));
    PblockParam size{kSize, {8.0f, 0, 0}};
    RefAnimPblock::ApplyParam(size, block);
    EXPECT_EQ(parts->value, 0.0f);
    auto* colour = host::NewDefaultController(SCLASS_CTRL_POINT3);
    ASSERT_TRUE(block->SetController(kTint, colour));
    PblockParam tint{kTint, {0, 1, 0}};
    RefAnimPblock::ApplyParam(tint, block);
    EXPECT_EQ(block->GetColor(kTint), Color(0, 1, 0)) << "colours are written through";
}

TEST_F(PblockRecordTest, ChangesMarkTheRecordAndCaptureTheParameter) {
    Step(L"edit", [&] { block->SetValue(kTint, 0, Color(0, 0, 1)); });
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(Entries(), (std::vector<std::vector<float>>{{float(kTint), 0, 0, 1}}));

    ASSERT_TRUE(block->SetController(kSize, host::NewDefaultController(SCLASS_CTRL_FLOAT)));
    block->SetValue(kSize, 0, 3.0f);
    EXPECT_EQ(Entries().size(), 1u) << "a controlled parameter belongs to its controller";

    for (int state : {OpLoad, OpUnload, OpPreSaveCollect}) {
        SetOperationState(state);
        block->SetValue(kOffset, 0, Point3(1, 1, 1));
        SetOperationState(OpIdle);
    }
    EXPECT_EQ(Entries().size(), 1u) << "the system's own operations record nothing";

    ASSERT_TRUE(host::Undo());
    EXPECT_TRUE(Entries().empty()) << "undoing the first change takes the entry away";
    EXPECT_EQ(block->GetColor(kTint), Color());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Entries(), (std::vector<std::vector<float>>{{float(kTint), 0, 0, 1}}));
}

// The undo records keep the record and the entry's position: growing the list after them must
// not leave them pointing at freed memory.
TEST_F(PblockRecordTest, UndoAndRedoAcrossAGrowingList) {
    using E = std::vector<std::vector<float>>;
    Step(L"A1", [&] { block->SetValue(kSize, 0, 1.0f); });
    Step(L"A2", [&] { block->SetValue(kSize, 0, 2.0f); });
    Step(L"B", [&] { block->SetValue(kCount, 0, 5); });
    const E states[] = {
        {},
        {{kSize, 1, 0, 0}},
        {{kSize, 2, 0, 0}},
        {{kSize, 2, 0, 0}, {kCount, 5, 0, 0}},
    };
    EXPECT_EQ(Entries(), states[3]);
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Entries(), states[i]) << "after undo to " << i;
    }
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(Entries(), states[i]) << "after redo to " << i;
    }
    // An undo record made before the list moved to a larger allocation.
    Step(L"A3", [&] { block->SetValue(kSize, 0, 3.0f); });
    const PblockParam filler = record->GetParams()[1];
    for (int k = 0; k < 64; ++k)
        record->EditParams().Append(1, &filler);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetParams()[0].Value[0], 2.0f);
}

TEST_F(PblockRecordTest, OverrideWritesTheValuesIntoTheReloadedBlock) {
    block->SetValue(kCount, 0, 6);
    block->SetValue(kTint, 0, Color(0, 1, 0));
    IParamBlock* reloaded = NewGen1Block();
    record->resolveTo = reloaded;
    const int number = 3;
    record->numbers.Append(1, &number);
    record->Override(nullptr);
    EXPECT_EQ(reloaded->GetInt(kCount), 6);
    EXPECT_EQ(reloaded->GetColor(kTint), Color(0, 1, 0));
    EXPECT_EQ(record->GetAnim(), reloaded);
    ASSERT_EQ(record->GetPathByNumber().Count(), 1);
    EXPECT_EQ(record->GetPathByNumber()[0], 3);

    // Without the Modified bit the record only follows the block.
    IParamBlock* second = NewGen1Block();
    record->SetOverriddenState(0);
    record->resolveTo = second;
    record->Override(nullptr);
    EXPECT_EQ(second->GetInt(kCount), 0);
    EXPECT_EQ(record->GetAnim(), second);

    // Something that is not a first-generation block is left alone.
    Owner other;
    record->resolveTo = other.block;
    record->Override(nullptr);
    EXPECT_EQ(record->GetAnim(), second);
}

TEST_F(PblockRecordTest, HoldsItsBlockOnlyForALocalDependency) {
    EXPECT_FALSE(record->MayTransferReference(0));
    EXPECT_FALSE(record->HoldsModifiedAnim());
    record->SetOverriddenState(REFANIM_MODIFIED);
    EXPECT_FALSE(record->DependsOnAnim(block));
    record->SetOverriddenState(REFANIM_LOCDEP);
    EXPECT_TRUE(record->DependsOnAnim(block));
}

TEST_F(PblockRecordTest, ChunksRoundTrip) {
    block->SetValue(kTint, 0, Color(0.5f, 0.25f, 1));
    block->SetValue(kCount, 0, 3);
    const std::vector<std::uint8_t> bytes = SavedImage(record);
    EXPECT_LT(TopChunk(bytes, REFANIM_BASE_CHUNK), TopChunk(bytes, PBLOCK_COUNT_CHUNK));

    auto* loaded = new RefAnimPblock();
    host::ChunkReader r(bytes);
    ASSERT_EQ(loaded->Load(&r), IO_OK);
    ASSERT_EQ(loaded->GetParams().Count(), 2);
    EXPECT_EQ(loaded->GetParams()[0].Index, kTint);
    EXPECT_EQ(loaded->GetParams()[0].Value[1], 0.25f);
    EXPECT_EQ(loaded->GetParams()[1].Value[0], 3.0f);
    loaded->DeleteThis();
}

TEST_F(PblockRecordTest, AFailedWriteIsASaveError) {
    block->SetValue(kTint, 0, Color(0.5f, 0.25f, 1));
    block->SetValue(kCount, 0, 3);
    EXPECT_TRUE(EveryFailedWriteIsAnError([&](ISave* s) { return record->Save(s); }));
}

TEST_F(PblockRecordTest, CorruptChunksAreLoadErrors) {
    block->SetValue(kTint, 0, Color(0.5f, 0.25f, 1));
    block->SetValue(kCount, 0, 3);
    const std::vector<std::uint8_t> good = SavedImage(record);
    const std::size_t count = TopChunk(good, PBLOCK_COUNT_CHUNK);
    const std::size_t lastEntry = good.size() - (6 + 16);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        int entriesLeft;
    };
    const Case cases[] = {
        {"negative count", [&](auto& b) { PutU32(b, count + 6, 0xffffffffu); }, 0},
        {"huge count", [&](auto& b) { PutU32(b, count + 6, 0x7fffffffu); }, -1},
        {"entry value cut short", [&](auto& b) { PutU32(b, lastEntry + 2, 10); }, 0},
        // An entry whose index cannot be read ends the load at once, keeping what was read.
        {"entry index cut short", [&](auto& b) { PutU32(b, lastEntry + 2, 2); }, 1},
        {"chunk past the end", [&](auto& b) { b.resize(b.size() - 4); }, 0},
        {"negative entry index", [&](auto& b) { PutU32(b, lastEntry + 6, 0xfffffffeu); }, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        auto* loaded = new RefAnimPblock();
        host::ChunkReader r(bytes);
        const IOResult res = loaded->Load(&r);
        if (c.entriesLeft < 0) {
            EXPECT_EQ(res, IO_OK) << c.what << ": a count is only a hint";
            EXPECT_EQ(loaded->GetParams().Count(), 2) << c.what;
        } else {
            EXPECT_NE(res, IO_OK) << c.what;
            EXPECT_EQ(loaded->GetParams().Count(), c.entriesLeft) << c.what;
        }
        loaded->DeleteThis();
    }
}

TEST_F(PblockRecordTest, CloneCopiesTheEntries) {
    block->SetValue(kOffset, 0, Point3(1, 2, 3));
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimPblock*>(record->Clone(*remap));
    remap->DeleteThis();
    ASSERT_EQ(copy->GetParams().Count(), 1);
    EXPECT_EQ(copy->GetParams()[0].Index, kOffset);
    EXPECT_EQ(copy->GetParams()[0].Value[2], 3.0f);
    EXPECT_EQ(copy->ClassID(), RefAnimPblock::kClassID);
    copy->DeleteThis();
}

TEST_F(PblockRecordTest, DumpListsTheChangedParametersOnce) {
    block->SetValue(kOn, 0, 1);
    block->SetValue(kSize, 0, 1.0f);
    const std::wstring text = record->GetDataText().str();
    const std::wstring tail = L"\nOverridden Params: 4,0,";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    std::wstring printed;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& s) { printed += s; });
    record->PrintData();
    maxscript::SetListenerSink(previous);
    EXPECT_EQ(printed, L"\n" + text);
}

} // namespace
