// Application data of nodes: kept per plug-in key, written with the node and read back by an
// open and a merge.

#include <gtest/gtest.h>

#include <string>

#include "host/files/scenefiles.h"
#include "sdk/appdata.h"

namespace {

// The owner key for every block here. A look-up that differs only in its class id or its super
// class id finds nothing, as the first test checks.
constexpr Class_ID kOwner(0x51A7, 0x0D47);
constexpr SClass_ID kOwnerSuper = 0x60;

// Returns the block's bytes as text, or "(none)" when nothing is stored under the owner key and
// this number. This keeps a missing block apart from an empty one, which reads back as "".
std::string TextOf(INode* node, DWORD sub) {
    const AppDataChunk* chunk = GetAppDataChunk(node, kOwner, kOwnerSuper, sub);
    return chunk ? std::string(chunk->data.begin(), chunk->data.end()) : std::string("(none)");
}

// Stores the text's bytes with no terminator, so the block is exactly text.size() bytes long.
void Put(INode* node, DWORD sub, const std::string& text) {
    AddAppDataChunk(node, kOwner, kOwnerSuper, sub, static_cast<DWORD>(text.size()), text.data());
}

class AppData : public filetest::SceneFileTest {};

TEST_F(AppData, BlocksAreKeptByOwnerAndNumberAndReplacedInPlace) {
    INode* a = MakeNode(L"a");
    Put(a, 1, "one");
    Put(a, 2, "two");
    // Adding under a number that is already used replaces that block's contents; it does not add a
    // second block.
    Put(a, 1, "first");
    EXPECT_EQ(TextOf(a, 1), "first");
    EXPECT_EQ(TextOf(a, 2), "two");
    EXPECT_EQ(GetAppDataChunk(a, Class_ID(0x51A7, 0), kOwnerSuper, 1), nullptr);
    EXPECT_EQ(GetAppDataChunk(a, kOwner, kOwnerSuper + 1, 1), nullptr);
    EXPECT_TRUE(RemoveAppDataChunk(a, kOwner, kOwnerSuper, 2));
    // Removing answers false once the block is already gone.
    EXPECT_FALSE(RemoveAppDataChunk(a, kOwner, kOwnerSuper, 2));
    EXPECT_EQ(TextOf(a, 2), "(none)");
}

TEST_F(AppData, NodesTakeTheirBlocksIntoFilesAndBackByOpenAndMerge) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b", a);
    Put(b, 3, "from b");
    // An empty block is still kept: after the load it reads "" and not "(none)".
    Put(a, 4, "");
    const std::wstring scene = PathOf(L"scene.tvh");
    ASSERT_TRUE(ip->SaveToFile(scene.c_str()));
    const std::wstring nodes = PathOf(L"nodes.tvh");
    INodeTab chosen;
    chosen.AppendNode(b);
    // Only b is written to nodes.tvh, so the merge below can only bring back b and its block.
    ASSERT_TRUE(ip->SaveNodes(&chosen, nodes.c_str()));

    ASSERT_TRUE(ip->LoadFromFile(scene.c_str()));
    EXPECT_EQ(TextOf(ip->GetINodeByName(L"b"), 3), "from b");
    EXPECT_EQ(TextOf(ip->GetINodeByName(L"a"), 4), "");
    EXPECT_EQ(TextOf(ip->GetINodeByName(L"a"), 3), "(none)");

    // The scene is cleared first, so the b found after the merge is the merged node.
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->MergeFromFile(nodes.c_str(), TRUE));
    EXPECT_EQ(TextOf(ip->GetINodeByName(L"b"), 3), "from b");
}

} // namespace
