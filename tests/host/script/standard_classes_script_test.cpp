// The standard classes in MAXScript: constructors with keyword properties, parameters by
// internal name, colours, maps in material slots, modifiers, and bad values.

#include "host/script/scriptscenetest.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/standardclasses.h"

using namespace scenetest;
using maxscript::Value;

namespace {

class StandardClassScriptTest : public ScriptSceneTest {
protected:
    IParamBlock2* BoxBlock(const wchar_t* name) {
        INode* node = ip->GetINodeByName(name);
        return node ? node->GetObjectRef()->FindBaseObject()->GetParamBlock(0) : nullptr;
    }
};

TEST_F(StandardClassScriptTest, BoxConstructorMakesANodeWithItsParameters) {
    Run(L"Box name:\"b1\" length:10 width:5 height:2 pos:[1,2,3]");
    INode* node = ip->GetINodeByName(L"b1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetObjectRef()->ClassID(), BOX_CLASS_ID);
    IParamBlock2* pb = BoxBlock(L"b1");
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetFloat(BOX_LENGTH), 10.0f);
    EXPECT_EQ(pb->GetFloat(BOX_WIDTH), 5.0f);
    EXPECT_EQ(pb->GetFloat(BOX_HEIGHT), 2.0f);
    EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
    EXPECT_TRUE(Run(L"classOf $b1 == Box").AsBool());
    EXPECT_TRUE(Run(L"(Box()).length == 25.0").AsBool()) << "defaults of a new box";
}

TEST_F(StandardClassScriptTest, ParametersAreReadAndWrittenByInternalName) {
    Run(L"Box name:\"b1\"");
    Run(L"$b1.length = 20");
    EXPECT_EQ(BoxBlock(L"b1")->GetFloat(BOX_LENGTH), 20.0f);
    EXPECT_TRUE(Run(L"$b1.length == 20.0").AsBool());
    Run(L"$b1.lengthsegs = 4");
    EXPECT_EQ(Run(L"$b1.baseObject.lengthsegs").AsInteger(), 4);
}

TEST_F(StandardClassScriptTest, MaterialsColoursAndMapSlots) {
    Run(L"Box name:\"b1\"\n"
        L"$b1.material = Standardmaterial name:\"m1\" diffuse:(color 255 0 0)\n"
        L"$b1.material.diffuseMap = Bitmaptexture filename:\"x.png\"");
    Mtl* m = ip->GetINodeByName(L"b1")->GetMtl();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetName(), WStr(L"m1"));
    EXPECT_EQ(m->GetDiffuse(), Color(1, 0, 0));
    Texmap* map = m->GetSubTexmap(0);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetParamBlock(0)->GetStr(BITMAPTEX_FILENAME), L"x.png");
    EXPECT_EQ(Run(L"$b1.material.diffuseMap.filename").AsString(), L"x.png");
    EXPECT_EQ(Run(L"$b1.material.diffuse.r").ToFloat(), 255.0f);
    EXPECT_EQ(Run(L"(color 1 2 3) as string").AsString(), L"(color 1 2 3)");
    EXPECT_TRUE(Run(L"(color 1 2 3) == (color 1 2 3)").AsBool());
}

TEST_F(StandardClassScriptTest, ModifiersFromScripts) {
    Run(L"Box name:\"b1\"\naddModifier $b1 (Bend angle:30)");
    EXPECT_EQ(Run(L"$b1.modifiers[1].angle").ToFloat(), 30.0f);
    Run(L"$b1.modifiers[1].angle = 45");
    EXPECT_EQ(Run(L"$b1.modifiers[1].angle").ToFloat(), 45.0f);
}

TEST_F(StandardClassScriptTest, BadValuesGiveErrorsAndChangeNothing) {
    Run(L"Box name:\"b1\" length:10");
    EXPECT_EQ(ErrorTextOf(L"$b1.length = \"abc\""),
              L"-- Unable to convert: \"abc\" to type: Float");
    EXPECT_EQ(BoxBlock(L"b1")->GetFloat(BOX_LENGTH), 10.0f);
    EXPECT_EQ(ErrorTextOf(L"$b1.material = Standardmaterial diffuse:12"),
              L"-- Unable to convert: 12 to type: Color");
    EXPECT_NE(ErrorTextOf(L"Box name:\"b2\" nosuch:1"), L"");
    EXPECT_EQ(ip->GetINodeByName(L"b2"), nullptr) << "no half-made node";
    EXPECT_NE(ErrorTextOf(L"Bitmaptexture()\n$b1.material = Bitmaptexture()"), L"");
    EXPECT_EQ(ErrorTextOf(L"color 1 2"), L"-- Argument count error: color wanted 3, got 2");
}

} // namespace
