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
    Texmap* map = m->GetSubTexmap(ID_DI);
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

// A table written back from a script (`mm.materialIDList[2] = 7` writes the changed copy of the
// array): only the items whose value changes are set and announced; an array that cannot be
// written changes nothing.
struct TableWriteCase {
    const char* what;
    const wchar_t* script;
    bool fails;
    std::vector<int> changedItems; // table 3 (ids), in announcement order
};

const TableWriteCase kTableWrites[] = {
    {"one_id", L"mm.materialIDList[2] = 7", false, {1}},
    {"same_ids", L"mm.materialIDList = mm.materialIDList", false, {}},
    {"whole_array", L"mm.materialIDList = #(1, 22, 3, 44)", false, {1, 3}},
    {"far_past_the_end", L"mm.materialIDList[100000] = 9", true, {}},
    {"a_bad_item", L"mm.materialIDList = #(1, 2, \"x\", 4)", true, {}},
    {"a_map_in_the_material_list", L"mm.materialList[2] = Checker()", true, {}},
};

class TableWrite : public StandardClassScriptTest,
                   public ::testing::WithParamInterface<TableWriteCase> {};

TEST_P(TableWrite, SetsOnlyTheChangedItems) {
    Run(L"mm = Multimaterial numsubs:4\nBox name:\"b1\" material:mm");
    Mtl* m = ip->GetINodeByName(L"b1")->GetMtl();
    IParamBlock2* pb = m->GetParamBlock(0);
    std::vector<int> ids;
    std::vector<int> announced;
    struct Listener : ReferenceMaker {
        IParamBlock2* block = nullptr;
        std::vector<int>* items = nullptr;
        int NumRefs() override { return 1; }
        RefTargetHandle GetReference(int) override { return block; }
        void SetReference(int, RefTargetHandle t) override {
            block = dynamic_cast<IParamBlock2*>(t);
        }
        RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage msg,
                                   BOOL) override {
            int tab = -1;
            if (msg == REFMSG_CHANGE && block->LastNotifyParamID(tab) == 3) items->push_back(tab);
            return REF_SUCCEED;
        }
    } listener;
    listener.items = &announced;
    listener.ReplaceReference(0, pb);
    for (int i = 0; i < pb->Count(3); ++i)
        ids.push_back(pb->GetInt(3, 0, i));

    const std::wstring error = ErrorOf(GetParam().script);
    EXPECT_EQ(!error.empty(), GetParam().fails) << error;
    EXPECT_EQ(announced, GetParam().changedItems);
    EXPECT_EQ(pb->Count(0), 4);
    EXPECT_EQ(pb->Count(3), 4);
    if (GetParam().fails) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pb->GetInt(3, 0, i), ids[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(pb->GetMtl(0, 0, 1)->SuperClassID(), SCLASS_MATERIAL);
    }
    listener.DeleteAllRefs();
}

INSTANTIATE_TEST_SUITE_P(Tables, TableWrite, ::testing::ValuesIn(kTableWrites),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
