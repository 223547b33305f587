// Placeholders and reference holders saved in a scene file and opened again: the file keeps
// the stored transform, the placeholder classes and every reference a holder parks.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/EmptyShape.h"
#include "core/RefHolder.h"
#include "core/hosttempfile.h"
#include "sdk/chunkbuffer.h"
#include "sdk/interface.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "support/torvanes_loaded.h"

namespace {

class PlaceholderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTorvanes();
        host::test::ResetSceneForTest();
    }
    void TearDown() override { host::test::ResetSceneForTest(); }

    // Saves the scene, empties it and opens the file again.
    void SaveAndOpen() {
        ASSERT_TRUE(host::SaveSceneFile(file.Path())) << host::LastSceneFileError().str();
        host::test::ResetSceneForTest();
        ASSERT_EQ(ip->GetINodeByName(L"parked"), nullptr);
        ASSERT_TRUE(host::LoadSceneFile(file.Path())) << host::LastSceneFileError().str();
    }
    INode* Node(const wchar_t* name) {
        INode* node = ip->GetINodeByName(name);
        EXPECT_NE(node, nullptr) << "no node " << name;
        return node;
    }

    Interface* ip = GetCOREInterface();
    HostTempFile file{WStr(L"placeholders"), WStr(L".max")};
};

Matrix3 Placed(float x) {
    Matrix3 tm = RotateZMatrix(0.25f) * TransMatrix(Point3(x, 2.0f, -3.5f));
    tm.SetFlags(0x1234567);
    return tm;
}

TEST_F(PlaceholderFileTest, PlaceholderNodesComeBackWithTheirMatrix) {
    INode* parent = ip->CreateObjectNode(new EmptyBaseObject(), L"parent");
    parent->SetTMController(new EmptyController(Placed(1.0f)));
    INode* child = ip->CreateObjectNode(new EmptyShape(), L"child");
    parent->AttachChild(child, FALSE);
    child->SetTMController(new EmptyController(Placed(5.0f)));

    SaveAndOpen();

    INode* p = Node(L"parent");
    INode* c = Node(L"child");
    ASSERT_TRUE(p && c);
    EXPECT_NE(dynamic_cast<EmptyBaseObject*>(p->GetObjectRef()), nullptr);
    EXPECT_NE(dynamic_cast<EmptyShape*>(c->GetObjectRef()), nullptr);
    auto* pc = dynamic_cast<EmptyController*>(p->GetTMController());
    auto* cc = dynamic_cast<EmptyController*>(c->GetTMController());
    ASSERT_TRUE(pc && cc);
    EXPECT_EQ(pc->StoredTM(), Placed(1.0f)); // the flags word included
    EXPECT_EQ(cc->StoredTM(), Placed(5.0f));
    // The child's stored matrix is relative to its parent's.
    const Matrix3 world = c->GetNodeTM(0);
    const Matrix3 expected = Placed(5.0f) * Placed(1.0f);
    for (int row = 0; row < 4; ++row)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(world.GetRow(row)[axis], expected.GetRow(row)[axis]);
}

TEST_F(PlaceholderFileTest, HolderKeepsEveryParkedReference) {
    auto* holder = new RefHolder(5);
    auto* ctrl = new EmptyController(Placed(7.0f));
    auto* obj = new EmptyShape();
    holder->ReplaceReference(0, ctrl);
    holder->ReplaceReference(2, obj);
    holder->ReplaceReference(4, ctrl); // the same target twice
    ip->CreateObjectNode(holder, L"parked");

    SaveAndOpen();

    INode* node = Node(L"parked");
    ASSERT_NE(node, nullptr);
    auto* loaded = dynamic_cast<RefHolder*>(node->GetObjectRef());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->NumRefs(), 5);
    auto* loadedCtrl = dynamic_cast<EmptyController*>(loaded->GetReference(0));
    ASSERT_NE(loadedCtrl, nullptr);
    EXPECT_EQ(loadedCtrl->StoredTM(), Placed(7.0f));
    EXPECT_EQ(loaded->GetReference(1), nullptr);
    EXPECT_NE(dynamic_cast<EmptyShape*>(loaded->GetReference(2)), nullptr);
    EXPECT_EQ(loaded->GetReference(3), nullptr);
    EXPECT_EQ(loaded->GetReference(4), loadedCtrl);
}

TEST_F(PlaceholderFileTest, SmallHoldersRoundTrip) {
    struct Case {
        int count;
        std::vector<int> filled;
    };
    const Case cases[] = {{0, {}}, {1, {}}, {1, {0}}, {2, {1}}};
    for (const Case& c : cases) {
        host::test::ResetSceneForTest();
        auto* holder = new RefHolder(c.count);
        for (int i : c.filled)
            holder->ReplaceReference(i, new EmptyController(Placed(float(i))));
        ip->CreateObjectNode(holder, L"parked");

        SaveAndOpen();

        INode* node = Node(L"parked");
        ASSERT_NE(node, nullptr) << c.count;
        auto* loaded = dynamic_cast<RefHolder*>(node->GetObjectRef());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->NumRefs(), c.count);
        for (int i = 0; i < c.count; ++i) {
            auto* ctrl = dynamic_cast<EmptyController*>(loaded->GetReference(i));
            const bool isFilled = std::find(c.filled.begin(), c.filled.end(), i) != c.filled.end();
            EXPECT_EQ(ctrl != nullptr, isFilled) << c.count << " #" << i;
            if (ctrl) {
                EXPECT_EQ(ctrl->StoredTM(), Placed(float(i)));
            }
        }
    }
}

TEST_F(PlaceholderFileTest, ManyReferencesRoundTrip) {
    constexpr int kCount = 1000;
    auto* holder = new RefHolder(kCount);
    for (int i = 0; i < kCount; i += 3)
        holder->ReplaceReference(i, new EmptyController(TransMatrix(Point3(float(i), 0, 0))));
    ip->CreateObjectNode(holder, L"parked");

    SaveAndOpen();

    auto* loaded = dynamic_cast<RefHolder*>(Node(L"parked")->GetObjectRef());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->NumRefs(), kCount);
    for (int i = 0; i < kCount; ++i) {
        auto* c = dynamic_cast<EmptyController*>(loaded->GetReference(i));
        if (i % 3 == 0) {
            ASSERT_NE(c, nullptr) << i;
            EXPECT_EQ(c->StoredTM().GetTrans().x, float(i));
        } else {
            EXPECT_EQ(loaded->GetReference(i), nullptr) << i;
        }
    }
}

// A load error names the plug-in's class, as the class table gives it.
TEST_F(PlaceholderFileTest, ALoadErrorNamesTheClass) {
    ip->CreateObjectNode(new RefHolder(2), L"parked");
    ASSERT_TRUE(host::SaveSceneFile(file.Path())) << host::LastSceneFileError().str();
    // The holder's read comes after the node's: fail each read in turn until it is the holder's.
    bool named = false;
    for (int nth = 1; nth < 200 && !named; ++nth) {
        host::test::InjectLoadFault(nth, IO_ERROR);
        const bool opened = host::LoadSceneFile(file.Path());
        host::test::ClearLoadFaults();
        if (opened) break; // past the last read
        named = host::LastSceneFileError().str().find(L"(RefHolder) could not be loaded") !=
                std::wstring::npos;
    }
    EXPECT_TRUE(named) << host::LastSceneFileError().str();
}

} // namespace
