// Objects and modifier stacks of nodes: base objects through stacked derived objects, modifiers
// located over the whole stack, and mod contexts copied.

#include "core/modstack.h"

#include "scene_fixture.h"

namespace {

class ModForTest : public OSModifier {
public:
    explicit ModForTest(const wchar_t* name) { SetName(name); }
    Class_ID ClassID() override { return Class_ID(0x7e57a0d1, 0); }
};

// A node over two derived objects with two modifiers each; from the bottom of the stack:
// m0 m1 (lower), m2 m3 (upper).
class ModStackTest : public coretest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        base = host::NewDummyObject();
        lower = CreateDerivedObject(base);
        upper = CreateDerivedObject(lower);
        for (int i = 0; i < 4; ++i)
            mods.push_back(new ModForTest((L"m" + std::to_wstring(i)).c_str()));
        lower->AddModifier(mods[0]);
        lower->AddModifier(mods[1]); // on top of m0
        upper->AddModifier(mods[2]);
        upper->AddModifier(mods[3]);
        node = ip->CreateObjectNode(upper, L"stacked");
    }

    Object* base = nullptr;
    IDerivedObject* lower = nullptr;
    IDerivedObject* upper = nullptr;
    std::vector<Modifier*> mods;
    INode* node = nullptr;
};

TEST_F(ModStackTest, BaseObjectLiesBelowEveryDerivedObject) {
    EXPECT_EQ(GetNodeBaseObject(node), base);
    INode* plain = Dummy(L"plain");
    EXPECT_EQ(GetNodeBaseObject(plain), plain->GetObjectRef());
}

TEST_F(ModStackTest, NewBaseObjectGoesUnderTheLowestDerivedObject) {
    Object* replacement = host::NewDummyObject();
    SetNodeBaseObject(node, replacement);
    EXPECT_EQ(lower->GetObjRef(), replacement);
    EXPECT_EQ(node->GetObjectRef(), upper);
    EXPECT_EQ(upper->NumModifiers(), 2);
    EXPECT_EQ(lower->NumModifiers(), 2);
    EXPECT_EQ(GetNodeBaseObject(node), replacement);

    INode* plain = ip->CreateObjectNode(host::NewDummyObject(), L"plain");
    Object* other = host::NewDummyObject();
    SetNodeBaseObject(plain, other);
    EXPECT_EQ(plain->GetObjectRef(), other);
}

TEST_F(ModStackTest, NodeWithoutObjectHasNoBaseObject) {
    EXPECT_EQ(GetNodeBaseObject(ip->CreateObjectNode(nullptr, L"empty")), nullptr);
}

struct LocateCase {
    int index;
    int derived; // 0 lower, 1 upper, -1 none
    int local;
};

class LocateModifierTest : public ModStackTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateModifierTest, CountsFromTheBottomOfTheWholeStack) {
    IDerivedObject* d = upper;
    int index = GetParam().index;
    LocateModifier(&d, &index);
    if (GetParam().derived < 0) {
        EXPECT_EQ(d, nullptr);
        return;
    }
    EXPECT_EQ(d, GetParam().derived == 0 ? lower : upper);
    EXPECT_EQ(index, GetParam().local);
    EXPECT_EQ(d->GetModifier(index), mods[static_cast<std::size_t>(GetParam().index)]);
}

INSTANTIATE_TEST_SUITE_P(Stack, LocateModifierTest,
                         ::testing::Values(LocateCase{0, 0, 1}, LocateCase{1, 0, 0},
                                           LocateCase{2, 1, 1}, LocateCase{3, 1, 0},
                                           LocateCase{4, -1, 0}));

TEST_F(ModStackTest, NamesAsTheHostGivesThem) {
    EXPECT_EQ(GetModifierName(mods[2]).str(), L"m2");
}

TEST(CopyModContextTest, CopiesMatrixAndBoxIntoANewContext) {
    Matrix3 tm;
    tm.SetTrans(Point3(1, 2, 3));
    ModContext src(new Matrix3(tm), new Box3(Point3(0, 0, 0), Point3(1, 1, 1)), nullptr);
    ModContext* dest = nullptr;
    CopyModContext(&src, &dest);
    ASSERT_NE(dest, nullptr);
    ASSERT_NE(dest->tm, nullptr);
    ASSERT_NE(dest->box, nullptr);
    EXPECT_EQ(dest->tm->GetTrans(), Point3(1, 2, 3));
    EXPECT_EQ(*dest->box, Box3(Point3(0, 0, 0), Point3(1, 1, 1)));
    EXPECT_NE(dest->tm, src.tm);

    // A source without matrix gives the identity; without box the destination's box stays.
    ModContext bare;
    CopyModContext(&bare, &dest);
    EXPECT_EQ(*dest->tm, Matrix3());
    EXPECT_EQ(*dest->box, Box3(Point3(0, 0, 0), Point3(1, 1, 1)));

    CopyModContext(nullptr, &dest);
    EXPECT_EQ(dest, nullptr);
    CopyModContext(nullptr, &dest);
    EXPECT_EQ(dest, nullptr);
}

TEST(CopyModContextTest, ExistingContextGetsAMatrixAndABox) {
    ModContext src(nullptr, new Box3(Point3(-1, -1, -1), Point3(2, 2, 2)), nullptr);
    ModContext* dest = new ModContext();
    CopyModContext(&src, &dest);
    ASSERT_NE(dest->tm, nullptr);
    EXPECT_EQ(*dest->box, Box3(Point3(-1, -1, -1), Point3(2, 2, 2)));
    delete dest;
}

} // namespace
