// The schematic-view names: objects and controllers take a name of their own and answer their
// class name until then; nodes and modifiers answer and change their own names; other
// animatables refuse a name.

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/standardclasses.h"

using namespace scenetest;

namespace {

class SchematicNames : public SceneTest {};

TEST_F(SchematicNames, ObjectsAndControllersTakeANameOfTheirOwn) {
    auto* box = static_cast<Object*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID)));
    INode* node = ip->CreateObjectNode(box, L"Crate");
    Control* transform = node->GetTMController();
    ASSERT_NE(transform, nullptr);

    for (Animatable* anim : {static_cast<Animatable*>(box), static_cast<Animatable*>(transform)}) {
        WStr className;
        anim->GetClassName(className, true);
        EXPECT_EQ(anim->SvGetName(nullptr, nullptr, false), className) << "unnamed";
        EXPECT_TRUE(anim->SvCanSetName(nullptr, nullptr));
        EXPECT_TRUE(anim->SvSetName(nullptr, nullptr, WStr(L"Mine")));
        EXPECT_EQ(anim->SvGetName(nullptr, nullptr, false), WStr(L"Mine"));
        EXPECT_TRUE(anim->SvSetName(nullptr, nullptr, WStr(L"Again")));
        EXPECT_EQ(anim->SvGetName(nullptr, nullptr, false), WStr(L"Again")) << "one name only";
    }
    EXPECT_EQ(WStr(node->GetName()), WStr(L"Crate")) << "the node keeps its name";
}

TEST_F(SchematicNames, NodesAndModifiersAnswerTheirOwnNames) {
    INode* node = MakeNode(L"Post");
    EXPECT_EQ(node->SvGetName(nullptr, nullptr, false), WStr(L"Post"));
    EXPECT_TRUE(node->SvSetName(nullptr, nullptr, WStr(L"Pole")));
    EXPECT_EQ(WStr(node->GetName()), WStr(L"Pole"));

    auto* bend = static_cast<Modifier*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    ASSERT_NE(bend, nullptr);
    EXPECT_TRUE(bend->SvSetName(nullptr, nullptr, WStr(L"Curve")));
    EXPECT_EQ(bend->GetName(), WStr(L"Curve"));
    EXPECT_EQ(bend->SvGetName(nullptr, nullptr, false), WStr(L"Curve"));
    bend->DeleteThis();
}

TEST_F(SchematicNames, OtherAnimatablesRefuseAName) {
    INode* node = MakeNode(L"Post");
    Mtl* paint = static_cast<Mtl*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    ASSERT_NE(paint, nullptr);
    node->SetMtl(paint);
    WStr className;
    paint->GetClassName(className, true);
    EXPECT_FALSE(paint->SvCanSetName(nullptr, nullptr));
    EXPECT_FALSE(paint->SvSetName(nullptr, nullptr, WStr(L"Mine")));
    EXPECT_EQ(paint->SvGetName(nullptr, nullptr, false), className);
}

} // namespace
