// The TextPlus text object: its parameter block and element container, the structure message
// when its number of elements changes (also while undoing), its copy, and the classes its
// element nodes use: the position controller keeps its coordinates in three float
// sub-controllers, as the host's Position XYZ does.

#include <algorithm>
#include <functional>

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/textplus.h"

namespace scenetest {
namespace {

using TextPlusTest = SceneTest;

Object* NewText() {
    return static_cast<Object*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_GEOMOBJECT, TEXTPLUS_CLASS_ID)));
}

int StructureMessages(const Watcher& w) {
    const std::vector<RefMessage> m = w.Messages();
    return static_cast<int>(std::count(m.begin(), m.end(), REFMSG_SUBANIM_STRUCTURE_CHANGED));
}

TEST_F(TextPlusTest, BlockZeroHoldsParameterSixteenAndReferenceTwoTheElements) {
    Object* text = NewText();
    ASSERT_NE(text, nullptr);
    ip->CreateObjectNode(text, L"T");
    EXPECT_EQ(text->SuperClassID(), SCLASS_GEOMOBJECT);
    ASSERT_GE(text->NumRefs(), 3);
    IParamBlock2* block = text->GetParamBlock(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(text->GetReference(0), block);
    EXPECT_GE(block->IDtoIndex(TEXTPLUS_ELEMENT_STATE), 0);
    EXPECT_EQ(block->GetInt(TEXTPLUS_ELEMENT_STATE), 0);
    auto* elements = dynamic_cast<IRefTargContainer*>(text->GetReference(TEXTPLUS_ELEMENTS_REF));
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(elements, host::TextPlusElements(text));
    EXPECT_EQ(elements->GetNumItems(), 0);
    EXPECT_EQ(host::TextPlusElements(host::NewDummyObject()), nullptr);
}

TEST_F(TextPlusTest, ItAnnouncesEveryChangeOfItsElementCountAndNothingElseOfItsElements) {
    Object* text = NewText();
    ip->CreateObjectNode(text, L"T");
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    Watcher watcher({text});
    IRefTargContainer* elements = host::TextPlusElements(text);

    struct Step {
        const char* what;
        std::function<void()> edit;
        int messages;
    } steps[] = {
        {"append", [&] { EXPECT_EQ(host::AddTextPlusElement(text, a), 0); }, 1},
        {"append an empty slot", [&] { EXPECT_EQ(host::AddTextPlusElement(text, nullptr), 1); }, 1},
        {"fill a slot (same count)", [&] { elements->SetItem(1, b); }, 0},
        {"an element node changes", [&] { b->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); },
         0},
        {"remove", [&] { EXPECT_TRUE(host::RemoveTextPlusElement(text, 0)); }, 1},
        {"remove what is not there", [&] { EXPECT_FALSE(host::RemoveTextPlusElement(text, 4)); },
         0},
    };
    for (const Step& s : steps) {
        watcher.heard.clear();
        s.edit();
        EXPECT_EQ(StructureMessages(watcher), s.messages) << s.what;
        const std::vector<RefMessage> heard = watcher.Messages();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), REFMSG_CHANGE), 0) << s.what;
    }
    ASSERT_EQ(elements->GetNumItems(), 1);
    EXPECT_EQ(elements->GetItem(0), b);
    EXPECT_TRUE(host::IsLive(a)) << "an element node taken out stays in the scene";
}

TEST_F(TextPlusTest, UndoingAnElementEditAnnouncesTheCountAgain) {
    Object* text = NewText();
    ip->CreateObjectNode(text, L"T");
    INode* a = MakeNode(L"a");
    Watcher watcher({text});
    Undoable([&] { host::AddTextPlusElement(text, a); });
    watcher.heard.clear();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(host::TextPlusElements(text)->GetNumItems(), 0);
    EXPECT_EQ(StructureMessages(watcher), 1);
    watcher.heard.clear();
    ASSERT_TRUE(host::Redo());
    ASSERT_EQ(host::TextPlusElements(text)->GetNumItems(), 1);
    EXPECT_EQ(host::TextPlusElements(text)->GetItem(0), a);
    EXPECT_EQ(StructureMessages(watcher), 1);
}

TEST_F(TextPlusTest, ACopyListsTheSameElementNodesInAContainerOfItsOwn) {
    Object* text = NewText();
    ip->CreateObjectNode(text, L"T");
    INode* a = MakeNode(L"a");
    host::AddTextPlusElement(text, a);
    host::AddTextPlusElement(text, nullptr);
    text->GetParamBlock(0)->SetValue(TEXTPLUS_ELEMENT_STATE, 0, 3);
    RemapDir remap;
    auto* copy = static_cast<Object*>(remap.CloneRef(text));
    ASSERT_NE(copy, nullptr);
    IRefTargContainer* copied = host::TextPlusElements(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, host::TextPlusElements(text));
    ASSERT_EQ(copied->GetNumItems(), 2);
    EXPECT_EQ(copied->GetItem(0), a);
    EXPECT_EQ(copied->GetItem(1), nullptr);
    EXPECT_EQ(copy->GetParamBlock(0)->GetInt(TEXTPLUS_ELEMENT_STATE), 3);
    copy->MaybeAutoDelete();
}

TEST_F(TextPlusTest, TheClassesOfElementNodesAreCreatable) {
    struct Case {
        SClass_ID superClass;
        Class_ID id;
    } cases[] = {
        {SCLASS_GEOMOBJECT, TRIOBJ_CLASS_ID},
        {SCLASS_CTRL_POSITION, Class_ID(0x118f7e02, 0xffee238a)},
        {SCLASS_CTRL_ROTATION, Class_ID(0x2012, 0)},
        {SCLASS_CTRL_SCALE, Class_ID(0x2010, 0)},
    };
    for (const Case& c : cases) {
        auto* a = static_cast<Animatable*>(host::CreateInstance(c.superClass, c.id));
        ASSERT_NE(a, nullptr) << c.id.PartA();
        EXPECT_EQ(a->SuperClassID(), c.superClass);
        EXPECT_EQ(a->ClassID(), c.id);
        static_cast<ReferenceTarget*>(a)->MaybeAutoDelete();
    }
}

TEST_F(TextPlusTest, ThePositionAndScaleControllersKeepTheirValues) {
    auto* pos = static_cast<Control*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_CTRL_POSITION, Class_ID(0x118f7e02, 0xffee238a))));
    auto* scale = static_cast<Control*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_CTRL_SCALE, Class_ID(0x2010, 0))));
    Point3 p(1, 2, 3);
    pos->SetValue(0, &p);
    ScaleValue s(Point3(2, 2, 2));
    scale->SetValue(0, &s);
    Point3 gotP;
    ScaleValue gotS;
    Interval valid = FOREVER;
    pos->GetValue(0, &gotP, valid);
    scale->GetValue(0, &gotS, valid);
    EXPECT_EQ(gotP, p);
    EXPECT_EQ(gotS.s, s.s);
    pos->MaybeAutoDelete();
    scale->MaybeAutoDelete();
}

TEST_F(TextPlusTest, ThePositionControllerKeepsItsCoordinatesInThreeFloatSubControllers) {
    auto* pos = static_cast<Control*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_CTRL_POSITION, Class_ID(0x118f7e02, 0xffee238a))));
    ASSERT_EQ(pos->NumSubs(), 3);
    EXPECT_EQ(pos->NumRefs(), 3);
    const wchar_t* names[3] = {L"X Position", L"Y Position", L"Z Position"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pos->SubAnimName(i, false), WStr(names[i]));
        auto* axis = dynamic_cast<Control*>(pos->SubAnim(i));
        ASSERT_NE(axis, nullptr) << i;
        EXPECT_EQ(axis->SuperClassID(), SCLASS_CTRL_FLOAT) << i;
        EXPECT_EQ(pos->GetReference(i), axis) << i;
    }
    Point3 p(1, 2, 3);
    pos->SetValue(0, &p);
    Point3 delta(10, 0, 0);
    pos->SetValue(0, &delta, 1, CTRL_RELATIVE);
    Interval valid = FOREVER;
    float y = 0;
    static_cast<Control*>(pos->SubAnim(1))->GetValue(0, &y, valid);
    EXPECT_EQ(y, 2.0f) << "each coordinate in its own controller";
    Matrix3 tm;
    tm.IdentityMatrix();
    pos->GetValue(0, &tm, valid, CTRL_RELATIVE);
    EXPECT_EQ(tm.GetTrans(), Point3(11, 2, 3));

    RemapDir remap;
    auto* copy = static_cast<Control*>(remap.CloneRef(pos));
    Point3 copied;
    copy->GetValue(0, &copied, valid);
    EXPECT_EQ(copied, Point3(11, 2, 3));
    EXPECT_NE(copy->SubAnim(0), pos->SubAnim(0)) << "the copy has controllers of its own";
    EXPECT_FALSE(pos->AssignController(pos->SubAnim(0), 3));
    auto* other = static_cast<Control*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_CTRL_POSITION, Class_ID(0x118f7e02, 0xffee238a))));
    EXPECT_FALSE(pos->AssignController(other, 0))
        << "only a float controller takes a coordinate's place";
    other->MaybeAutoDelete();
    copy->MaybeAutoDelete();
    pos->MaybeAutoDelete();
}

} // namespace
} // namespace scenetest
