// Records through a real scene file: the counts that Load reads make room for the references
// that the scene reader restores, so every reference comes back in its slot and the node
// finds its record again.

#include <filesystem>

#include "core/RefHolder.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "refanim/RefAnim.h"

namespace {

using namespace recordstest;

class SceneRoundTrip : public RecordsFixture {
protected:
    std::wstring PathOf(const wchar_t* name) {
        return (std::filesystem::path(ip->GetDir(APP_TEMP_DIR)) / name).wstring();
    }
};

TEST_F(SceneRoundTrip, ANodeRecordComesBackWithEveryReferenceInItsSlot) {
    INode* box = Dummy(L"Box");
    INode* kid = Dummy(L"Kid");
    INode* dad = Dummy(L"Dad");
    Mtl* wood = NewMaterial(L"Wood");
    auto* record = new RefNode(box, nullptr);
    auto* extra = new RefAnim;
    extra->SetOverriddenState(REFANIM_MODIFIED);
    record->AppendRefAnim(extra);
    const int refAnims = record->NumRefAnims();
    const int base = record->FirstOwnRef();
    record->Children.SetCount(1);
    record->Children[0] = nullptr;
    record->SetOverrideFlags(OvrMaterial | OvrParent | OvrChildren, TRUE, FALSE);
    record->ReplaceReference(base + 0, wood);
    record->ReplaceReference(base + 1, dad);
    record->ReplaceReference(base + 2, kid);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    ip->CreateObjectNode(holder, L"holder");

    const std::wstring path = PathOf(L"records.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_EQ(ip->GetINodeByName(L"Box"), nullptr);
    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));

    INode* holderNode = ip->GetINodeByName(L"holder");
    ASSERT_NE(holderNode, nullptr);
    auto* loaded = dynamic_cast<RefNode*>(holderNode->GetObjectRef()->GetReference(0));
    ASSERT_NE(loaded, nullptr);
    INode* loadedBox = ip->GetINodeByName(L"Box");
    ASSERT_NE(loadedBox, nullptr);
    EXPECT_EQ(loaded->GetNode(), loadedBox);
    EXPECT_EQ(GetRefNodeOf(loadedBox), loaded);
    EXPECT_EQ(loaded->GetNodeName(), WStr(L"Box"));
    EXPECT_EQ(loaded->IsNodeLoaded(), 1);
    EXPECT_EQ(loaded->NumRefAnims(), refAnims);
    auto* loadedExtra = static_cast<RefAnim*>(loaded->GetRefAnim(refAnims - 1));
    ASSERT_NE(loadedExtra, nullptr);
    EXPECT_EQ(loadedExtra->GetOwner(), loaded);
    EXPECT_EQ(loaded->Parent, ip->GetINodeByName(L"Dad"));
    ASSERT_EQ(loaded->Children.Count(), 1);
    EXPECT_EQ(loaded->Children[0], ip->GetINodeByName(L"Kid"));
    ASSERT_NE(loaded->GetOverriddenMaterial(), nullptr);
    EXPECT_EQ(loaded->GetOverriddenMaterial()->GetName(), WStr(L"Wood"));
    // The reference setter took the node and snapshot its tree.
    ASSERT_TRUE(loaded->GetSubAnimTree());
    EXPECT_EQ(loaded->GetSubAnimTree().Anim(), loadedBox);
    std::filesystem::remove(path);
}

} // namespace
