// The scene-reader fuzzer's seed of the text records (tests/fuzz/corpus/records_textplus.tvh,
// written anew into the folder that TORVANES_WRITE_FUZZ_SEEDS names): a TextPlus with element
// nodes (one of them a new element node with its list controllers), its record with chunk
// 0x2a, and a keeper of the record.

#include <filesystem>

#include "core/RefHolder.h"
#include "heldrefs_fixture.h"
#include "records/fuzz_seeds.h"
#include "sdk/classdesc.h"
#include "sdk/custattrib.h"
#include "sdk/scenefile.h"
#include "sdk/textplus.h"
#include "types/RefAnimTextPlus.h"

namespace {

using namespace recordstest;

// Builds a small scene and saves it as a fuzz seed: a TextPlus object on the node Title with three
// element slots, a record of that object loaded from one chunk, and a RefHolder node that keeps
// the record. The test checks two sets of bytes, the freshly saved ones and the seed file in the
// corpus folder. Each must load, and the loaded record must point at the Title object and carry
// the chunk's values. The object's elements must come back in order, including the empty third
// slot.
constexpr const char* kSeedName = "records_textplus.tvh";

class TextPlusSeed : public RecordsFixture {
protected:
    void BuildSeed() {
        auto* text = static_cast<Object*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_GEOMOBJECT, TEXTPLUS_CLASS_ID)));
        INode* node = ip->CreateObjectNode(text, L"Title");
        host::AddTextPlusElement(text, Dummy(L"Glyph"));
        // The second element is the node that CreateElementNode(1, node) makes; after a load it is
        // found again by the name ElementNode_0001.
        host::AddTextPlusElement(text, RefAnimTextPlus::CreateElementNode(1, node));
        host::AddTextPlusElement(text, nullptr);
        auto* record = new RefAnimTextPlus();
        record->SetAnim(text);
        record->SetOverriddenState(REFANIM_MODIFIED);
        // Chunk 0x2a holds the two Int32 values 5 and 3; after a reload they come back as
        // GetElementCount() == 5 and GetStoredParam16() == 3.
        ASSERT_EQ(LoadBytes(record, Bytes({{0x2a, Join({Int32(5), Int32(3)})}})), IO_OK);
        // One reference slot holds the record, and the node Records puts it in the scene so the
        // scene save includes it. The check finds it again as reference 0 of that node's base
        // object.
        auto* keeper = new RefHolder(1);
        keeper->ReplaceReference(0, record);
        ip->CreateObjectNode(keeper, L"Records");
    }
};

TEST_F(TextPlusSeed, TheSeedLoadsWithTheRecordItsChunkAndTheElements) {
    BuildSeed();
    const std::vector<std::uint8_t> fresh = SaveSceneAsSeed(kSeedName);
    // Both the bytes just saved and the checked-in corpus file must pass the same checks.
    for (const std::vector<std::uint8_t>& bytes :
         {fresh, ReadFileBytes(SeedCorpusFolder() / kSeedName)}) {
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
            << host::LastSceneFileError().data();
        INode* keeper = ip->GetINodeByName(L"Records");
        ASSERT_NE(keeper, nullptr);
        auto* record = dynamic_cast<RefAnimTextPlus*>(
            keeper->GetObjectRef()->FindBaseObject()->GetReference(0));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetElementCount(), 5);
        EXPECT_EQ(record->GetStoredParam16(), 3);
        INode* title = ip->GetINodeByName(L"Title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(record->GetAnim(), title->GetObjectRef());
        IRefTargContainer* elements = host::TextPlusElements(title->GetObjectRef());
        ASSERT_NE(elements, nullptr);
        ASSERT_EQ(elements->GetNumItems(), 3);
        EXPECT_EQ(elements->GetItem(0), ip->GetINodeByName(L"Glyph"));
        EXPECT_EQ(elements->GetItem(1), ip->GetINodeByName(L"ElementNode_0001"));
        EXPECT_EQ(elements->GetItem(2), nullptr);
        // Resets the scene between the two passes so that GetINodeByName in the second pass can
        // only find nodes from the second load.
        host::test::ResetSceneForTest();
    }
}

} // namespace
