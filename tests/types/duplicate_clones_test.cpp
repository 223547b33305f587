// A duplicate of a reference whose items carry local changes: every record class's clone keeps
// what its override writes back, so that the copy, reloaded on its own, shows the local value
// (as does the original, which the duplicate leaves alone). One row per record class: the
// referenced file's content, the user's change, and what every node of that name then shows.

#include <string>

#include "core/nodecollect.h"
#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "helper/referencetools.h"
#include "scripted_reference_fixture.h"

namespace {

using typestest::ScriptedReferenceFixture;

struct DuplicateCase {
    const char* what;
    const wchar_t* build; // script: the referenced file's content
    const wchar_t* edit;  // script: the user's change of the merged content
    const wchar_t* node;  // the node whose value is read
    const wchar_t* local; // script, of that node `o`: true when the local value is in place
};

const DuplicateCase kDuplicateCases[] = {
    // (A merged material whose name the scene already uses gets a numbered name.)
    {"material", L"Box name:\"Crate\" material:(Standardmaterial name:\"Paint\")",
     L"$Crate.material.name = \"Lacquer\"; $Crate.material.effectsChannel = 3", L"Crate",
     L"(findString o.material.name \"Lacquer\") == 1 and o.material.effectsChannel == 3"},
    {"map",
     L"m = Standardmaterial name:\"Paint\"; m.diffuseMap = Checker name:\"Dots\"; "
     L"Box name:\"Crate\" material:m",
     L"$Crate.material.diffuseMap.name = \"LocalDots\"; "
     L"$Crate.material.diffuseMap.effectsChannel = 4",
     L"Crate",
     L"o.material.diffuseMap.name == \"LocalDots\" and o.material.diffuseMap.effectsChannel == 4"},
    {"xref_material",
     L"x = XRef_Material name:\"Lib\"; x.srcFileName = \"library.max\"; "
     L"x.srcItemName = \"Chrome\"; m = Multimaterial numsubs:2; m[1] = x; "
     L"Sphere name:\"Ball\" material:m",
     L"$Ball.material[1].displayProxy = true", L"Ball",
     L"o.material[1].displayProxy and o.material[1].srcItemName == \"Chrome\""},
    {"xref_material_on_the_object",
     L"x = XRef_Material name:\"Lib\"; x.srcFileName = \"library.max\"; "
     L"x.srcItemName = \"Chrome\"; Sphere name:\"Ball\" material:x",
     L"$Ball.material.displayProxy = true", L"Ball",
     L"o.material.displayProxy and o.material.srcItemName == \"Chrome\""},
    {"xref_controller",
     L"c = Box name:\"Crate\"; c.controller = XRef_Controller(); "
     L"c.controller.srcFileName = \"rig.max\"",
     L"$Crate.controller.renderProxy = true", L"Crate", L"o.controller.renderProxy"},
    {"light",
     L"Box name:\"Wall\"; targetSpot name:\"Spot\" pos:[0,-100,100] "
     L"target:(targetObject name:\"SpotTarget\" pos:[0,0,0])",
     L"$Spot.useNearAtten = true; $Spot.affectSpecular = false", L"Spot",
     L"o.useNearAtten and not o.affectSpecular"},
    {"camera",
     L"targetCamera name:\"Cam\" pos:[0,-100,50] "
     L"target:(targetObject name:\"CamTarget\" pos:[0,0,0])",
     L"$Cam.showCone = true; $Cam.clipManually = true", L"Cam", L"o.showCone and o.clipManually"},
    {"text",
     L"t = Text name:\"Sign\"; t.baseObject.text = \"FileText\"; t.baseObject.font = \"Serif\"",
     L"$Sign.baseObject.text = \"Local\"; $Sign.baseObject.italic = true", L"Sign",
     L"o.baseObject.text == \"Local\" and o.baseObject.italic"},
    {"prs", L"Box name:\"Keyed\"", L"with animate on at time 10 $Keyed.pos = [5,0,0]", L"Keyed",
     L"o.pos.controller.keys.count == 2 and o.pos.controller.keys[2].value == [5,0,0]"},
    {"euler", L"t = Box name:\"Turned\"; t.rotation.controller = Euler_XYZ()",
     L"$Turned.rotation.controller.axisOrder = 3", L"Turned",
     L"o.rotation.controller.axisOrder == 3"},
    {"constraint",
     L"Dummy name:\"Anchor\" pos:[0,60,0]; h = Box name:\"Held\"; "
     L"h.pos.controller = Position_Constraint(); "
     L"h.pos.controller.constraints.appendTarget $Anchor 50",
     L"Dummy name:\"Extra\"; $Held.pos.controller.constraints.appendTarget $Extra 50", L"Held",
     L"o.pos.controller.constraints.getNumTargets() == 2"},
    {"reaction",
     L"Dummy name:\"Driver\"; f = Box name:\"Follower\"; "
     L"f.pos.controller = Position_Reaction(); f.pos.controller.reactions.reactTo $Driver; "
     L"f.pos.controller.reactions.create()",
     L"$Follower.pos = [1,2,3]", L"Follower", L"o.pos.controller.value == [1,2,3]"},
    {"layer",
     L"l = Box name:\"Layered\"; l.rotation.controller.X_Rotation.controller = Layer_Float(); "
     L"c = l.rotation.controller.X_Rotation.controller; c.layerControl.addLayer \"Base\"; "
     L"c.layerControl.addLayer \"Walk\"",
     L"$Layered.rotation.controller.X_Rotation.controller.layerControl.setLayerName 2 \"Run\"",
     L"Layered",
     L"o.rotation.controller.X_Rotation.controller.layerControl.getLayerName 2 == \"Run\""},
    {"link",
     L"Dummy name:\"Driver\"; k = Box name:\"Linked\"; k.controller = Link_Constraint(); "
     L"k.controller.addTarget $Driver 0",
     L"$Linked.controller.key_mode = 1", L"Linked", L"o.controller.key_mode == 1"},
    {"list",
     L"r = Box name:\"Rig\"; r.pos.controller = Position_List(); "
     L"r.pos.controller.available.controller = Bezier_Position(); "
     L"r.pos.controller.setName 1 \"Base\"; r.pos.controller.setName 2 \"Sway\"",
     L"$Rig.pos.controller.setName 2 \"Wobble\"", L"Rig",
     L"o.pos.controller.getName 2 == \"Wobble\""},
    {"morpher",
     L"f = Box name:\"Face\"; m = Morpher(); addModifier f m; "
     L"WM3_MC_BuildFromNode m 1 (Box name:\"T1\" pos:[30,0,0])",
     L"WM3_MC_SetName $Face.modifiers[1] 1 \"Smile\"", L"Face",
     L"WM3_MC_GetName o.modifiers[1] 1 == \"Smile\""},
    // The rig records' rows (CAT bones) join this table with those records.
};

class DuplicateClones : public ScriptedReferenceFixture,
                        public ::testing::WithParamInterface<DuplicateCase> {
protected:
    // Whether every node of that name shows the local value, and there are two of them.
    static bool LocalInBoth(const DuplicateCase& c) {
        const std::wstring script = std::wstring(L"items = for o in objects where o.name == \"") +
                                    c.node + L"\" collect o\n" + L"kept = for o in items where (" +
                                    c.local + L") collect o\n" +
                                    L"items.count == 2 and kept.count == 2";
        return ScriptAnswersTrue(script);
    }
};

TEST_P(DuplicateClones, TheReloadedCopyShowsTheLocalValue) {
    const DuplicateCase& c = GetParam();
    RunScript(c.build);
    SaveReferencedFile();
    TorvanesHelper* original = NewReferenceToFile();
    ASSERT_EQ(LoadReference(original), 1);
    RunScript(c.edit);

    Tab<int> first;
    const int index = 0;
    first.Append(1, &index);
    DuplicateTorvanes(first);
    const INodeTab helpers = GetTorvaneNodes();
    ASSERT_EQ(helpers.Count(), 2);
    TorvanesHelper* copy = GetTorvanesHelperOf(helpers[1]);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    ASSERT_EQ(copy->Reload(), 1);
    EXPECT_TRUE(LocalInBoth(c));
}

INSTANTIATE_TEST_SUITE_P(Records, DuplicateClones, ::testing::ValuesIn(kDuplicateCases),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
