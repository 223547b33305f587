// RefHolder: the references it keeps, its saved count, cloning, and its published function.

#include "core/RefHolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/EmptyController.h"
#include "core/placeholderdescs.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "support/torvanes_loaded.h"

namespace {

class RefHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTorvanes();
        host::ClearUndoBuffer();
    }
    void TearDown() override {
        for (ReferenceTarget* t : made)
            if (host::IsLive(t) && t->NumDependents() == 0) t->MaybeAutoDelete();
        host::ClearUndoBuffer();
    }

    // A controller that tells itself apart by the translation it holds.
    EmptyController* Target(float tag) {
        auto* c = new EmptyController(TransMatrix(Point3(tag, 0, 0)));
        made.push_back(c);
        return c;
    }
    RefHolder* Holder(int count) {
        auto* h = new RefHolder(count);
        made.push_back(h);
        return h;
    }
    static float Tag(ReferenceTarget* t) {
        return static_cast<EmptyController*>(t)->StoredTM().GetTrans().x;
    }

    std::vector<ReferenceTarget*> made;
};

std::vector<std::uint8_t> SavedBytes(ReferenceMaker& maker) {
    host::ChunkWriter writer;
    EXPECT_EQ(maker.Save(&writer), IO_OK);
    return writer.TakeBytes();
}

std::vector<std::uint8_t> Chunk(USHORT id, const void* data, ULONG size) {
    host::ChunkWriter writer;
    writer.BeginChunk(id);
    writer.Write(data, size, nullptr);
    writer.EndChunk();
    return writer.TakeBytes();
}

std::vector<std::uint8_t> CountChunk(std::int32_t count) {
    return Chunk(RefHolder::kCountChunk, &count, sizeof(count));
}

TEST_F(RefHolderTest, Answers) {
    RefHolder* h = Holder(0);
    EXPECT_EQ(h->SuperClassID(), 0x10u);
    EXPECT_EQ(h->ClassID(), Class_ID(0x8663dfa5, 0x3f273890));
    EXPECT_TRUE(h->CanCopyAnim()); // unlike the placeholders
    EXPECT_TRUE(h->HasUVW());
    EXPECT_EQ(h->IsRenderable(), 0);
    EXPECT_EQ(h->GetCreateMouseCallBack(), nullptr);
    EXPECT_EQ(h->Eval(0).obj, h);
    EXPECT_EQ(h->NumRefs(), 0);
    EXPECT_EQ(h->GetInterface(RefHolderInterface::kID),
              static_cast<BaseInterface*>(static_cast<RefHolderInterface*>(h)));
    EXPECT_EQ(h->GetInterface(Interface_ID(1, 2)), nullptr);
}

TEST_F(RefHolderTest, IndicesOutsideTheListAreIgnored) {
    RefHolder* h = Holder(3);
    EmptyController* t = Target(1);
    EXPECT_EQ(h->GetReference(3), nullptr);
    EXPECT_EQ(h->GetReference(-1), nullptr);
    EXPECT_EQ(h->ReplaceReference(3, t), REF_FAIL);
    host::RestoreReference(h, 3, t); // straight to SetReference, as a loader would
    EXPECT_EQ(h->NumRefs(), 3);
    EXPECT_EQ(t->NumDependents(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h->GetReference(i), nullptr);
}

TEST_F(RefHolderTest, HoldsWhatItReferences) {
    RefHolder* h = Holder(2);
    EmptyController* a = Target(1);
    ASSERT_EQ(h->ReplaceReference(1, a), REF_SUCCEED);
    EXPECT_EQ(h->GetReference(1), a);
    EXPECT_EQ(a->NumDependents(), 1);
}

TEST_F(RefHolderTest, SetNumRefsKeepsEntriesAndNullsNewOnes) {
    RefHolder* h = Holder(2);
    EmptyController* a = Target(1);
    h->ReplaceReference(0, a);
    h->SetNumRefs(4);
    EXPECT_EQ(h->NumRefs(), 4);
    EXPECT_EQ(h->GetReference(0), a);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(h->GetReference(i), nullptr);
}

TEST_F(RefHolderTest, ShrinkingLetsGoOfTheDroppedTargets) {
    RefHolder* h = Holder(3);
    RefHolder* other = Holder(1);
    EmptyController* kept = Target(1);
    EmptyController* shared = Target(2);
    EmptyController* alone = new EmptyController(); // not in `made`: the holder frees it
    const std::uint64_t aloneSerial = alone->HostSerial();
    h->ReplaceReference(0, kept);
    h->ReplaceReference(1, shared);
    h->ReplaceReference(2, alone);
    other->ReplaceReference(0, shared);

    h->SetNumRefs(1);
    EXPECT_EQ(h->NumRefs(), 1);
    EXPECT_EQ(h->GetReference(0), kept);
    EXPECT_EQ(shared->NumDependents(), 1); // only the other holder
    EXPECT_FALSE(host::IsLive(alone, aloneSerial));
    const std::uint64_t keptSerial = kept->HostSerial();
    h->SetNumRefs(-5);
    EXPECT_EQ(h->NumRefs(), 0);
    EXPECT_FALSE(host::IsLive(kept, keptSerial));
}

TEST_F(RefHolderTest, CloneHoldsTheRemapDirectorysClones) {
    RefHolder* h = Holder(3);
    EmptyController* a = Target(1);
    EmptyController* c = Target(3);
    h->ReplaceReference(0, a);
    h->ReplaceReference(2, c);

    RemapDir remap;
    auto* copy = dynamic_cast<RefHolder*>(h->Clone(remap));
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    ASSERT_EQ(copy->NumRefs(), 3);
    EXPECT_EQ(copy->GetReference(0), remap.FindMapping(a));
    EXPECT_EQ(copy->GetReference(1), nullptr);
    EXPECT_EQ(copy->GetReference(2), remap.FindMapping(c));
    EXPECT_NE(copy->GetReference(0), a);
    EXPECT_EQ(Tag(copy->GetReference(0)), 1.0f);
    EXPECT_EQ(Tag(copy->GetReference(2)), 3.0f);
    // The originals stay with the original holder.
    EXPECT_EQ(h->GetReference(0), a);
    EXPECT_EQ(a->NumDependents(), 1);
}

TEST_F(RefHolderTest, CloneOfASharedTargetIsOneClone) {
    RefHolder* h = Holder(2);
    EmptyController* a = Target(1);
    h->ReplaceReference(0, a);
    h->ReplaceReference(1, a);
    RemapDir remap;
    auto* copy = static_cast<RefHolder*>(h->Clone(remap));
    made.push_back(copy);
    EXPECT_EQ(copy->GetReference(0), copy->GetReference(1));
    EXPECT_NE(copy->GetReference(0), nullptr);
}

TEST_F(RefHolderTest, SavesItsCountInChunkZero) {
    RefHolder* h = Holder(5);
    const std::vector<std::uint8_t> bytes = SavedBytes(*h);
    EXPECT_EQ(bytes, CountChunk(5));
}

TEST_F(RefHolderTest, LoadSetsTheCountBeforeTheReferencesAreRestored) {
    for (int count : {0, 1, 5, 300}) {
        RefHolder* saved = Holder(count);
        const std::vector<std::uint8_t> bytes = SavedBytes(*saved);

        RefHolder* loaded = Holder(0);
        host::ChunkReader reader(bytes);
        ASSERT_EQ(loaded->Load(&reader), IO_OK);
        ASSERT_EQ(loaded->NumRefs(), count);
        // What the loader does next: every saved reference into its place.
        std::vector<EmptyController*> targets;
        for (int i = 0; i < count; ++i) {
            targets.push_back(Target(static_cast<float>(i)));
            host::RestoreReference(loaded, i, targets.back());
        }
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(loaded->GetReference(i), targets[static_cast<std::size_t>(i)]);
    }
}

TEST_F(RefHolderTest, LoadSkipsUnknownChunks) {
    const std::uint32_t junk = 0xABCDEF01;
    std::vector<std::uint8_t> bytes = Chunk(0x0042, &junk, sizeof(junk));
    const std::vector<std::uint8_t> count = CountChunk(4);
    bytes.insert(bytes.end(), count.begin(), count.end());
    const std::vector<std::uint8_t> tail = Chunk(0x0007, nullptr, 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());

    RefHolder* h = Holder(0);
    host::ChunkReader reader(bytes);
    EXPECT_EQ(h->Load(&reader), IO_OK);
    EXPECT_EQ(h->NumRefs(), 4);
}

TEST_F(RefHolderTest, CorruptCountsAreErrorsAndChangeNothing) {
    const std::uint16_t two = 2;
    std::vector<std::vector<std::uint8_t>> corrupt = {
        CountChunk(-1), CountChunk(0x7fffffff), Chunk(RefHolder::kCountChunk, &two, sizeof(two))};
    std::vector<std::uint8_t> cut = CountChunk(3);
    cut.resize(cut.size() - 1);
    corrupt.push_back(cut);
    for (const auto& bytes : corrupt) {
        RefHolder* h = Holder(0);
        host::ChunkReader reader(bytes);
        EXPECT_EQ(h->Load(&reader), IO_ERROR);
        EXPECT_EQ(h->NumRefs(), 0);
    }
}

// One limit for SetNumRefs, save and load: a count beyond it is refused before anything
// changes, so no holder is ever saved that cannot be loaded.
TEST_F(RefHolderTest, OneCountLimitForSetNumRefsSaveAndLoad) {
    RefHolder* h = Holder(2);
    EXPECT_THROW(h->SetNumRefs(RefHolder::kMaxRefs + 1), MAXException);
    EXPECT_EQ(h->NumRefs(), 2);
    EXPECT_THROW(RefHolder tooMany(RefHolder::kMaxRefs + 1), MAXException);

    RefHolder* loaded = Holder(0);
    const std::vector<std::uint8_t> bytes = CountChunk(RefHolder::kMaxRefs + 1);
    host::ChunkReader reader(bytes);
    EXPECT_EQ(loaded->Load(&reader), IO_ERROR);
    EXPECT_EQ(loaded->NumRefs(), 0);
}

TEST_F(RefHolderTest, PublishedInterface) {
    FPInterfaceDesc* desc = static_cast<RefHolderInterface*>(Holder(0))->GetDesc();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->GetID(), Interface_ID(0x8663dfa5, 0x3f273890));
    EXPECT_STREQ(desc->InternalName(), L"RefHolder");
    EXPECT_EQ(desc->DescriptionID(), 0);
    EXPECT_EQ(desc->Flags(), 0u);
    EXPECT_EQ(desc->GetClassDesc(), static_cast<ClassDesc*>(GetRefHolderDesc()));
    EXPECT_EQ(GetRefHolderDesc()->GetInterface(RefHolderInterface::kID), desc);
    ASSERT_EQ(desc->NumFunctions(), 1);
    const FPFunctionDef& fn = desc->GetFunction(0);
    EXPECT_EQ(fn.id, 0);
    EXPECT_EQ(fn.name, L"SetNumRefs");
    EXPECT_EQ(fn.resultType, TYPE_VOID);
    ASSERT_EQ(fn.params.size(), 1u);
    EXPECT_EQ(fn.params[0].name, L"NumRefs");
    EXPECT_EQ(fn.params[0].type, TYPE_INT);
}

TEST_F(RefHolderTest, DispatchRunsSetNumRefs) {
    RefHolder* h = Holder(0);
    auto* fpi = static_cast<FPInterface*>(h->GetInterface(RefHolderInterface::kID));
    FPParams args{FPValue::Int(2)};
    FPValue result;
    EXPECT_EQ(fpi->Invoke(RefHolderInterface::kSetNumRefs, result, &args), FPS_OK);
    EXPECT_TRUE(result.IsVoid());
    EXPECT_EQ(h->NumRefs(), 2);
    EXPECT_EQ(h->GetReference(0), nullptr);
    EXPECT_EQ(h->GetReference(1), nullptr);
    EXPECT_EQ(fpi->Invoke(1, &args), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(h->NumRefs(), 2);
}

} // namespace
