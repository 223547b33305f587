// A material whose record is Modified as a whole (an XRef material whose XRef settings the
// user changed) stays the scene's after a reload, wherever the object holds it: straight on
// the object or in a Multi/Sub slot. A material changed only in its settings keeps being the
// reloaded one, with the local settings written onto it. Either way the node's material stays
// the file's choice, not a local one of the node. One row per place: the referenced
// file's content, the user's change, and what the node then shows.

#include <string>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "scripted_reference_fixture.h"

namespace {

using typestest::ScriptedReferenceFixture;

struct ReloadCase {
    const char* what;
    const wchar_t* build; // script: the referenced file's content
    const wchar_t* edit;  // script: the user's change of the merged content
    const wchar_t* shown; // script, of the node $Ball: true when the local value is in place
};

const ReloadCase kReloadCases[] = {
    {"xref_material_on_the_object",
     L"x = XRef_Material name:\"Lib\"; x.srcFileName = \"library.max\"; "
     L"x.srcItemName = \"Chrome\"; Sphere name:\"Ball\" material:x",
     L"$Ball.material.displayProxy = true",
     L"$Ball.material.displayProxy and $Ball.material.srcItemName == \"Chrome\""},
    {"xref_material_in_a_slot",
     L"x = XRef_Material name:\"Lib\"; x.srcFileName = \"library.max\"; "
     L"x.srcItemName = \"Chrome\"; m = Multimaterial numsubs:2; m[1] = x; "
     L"Sphere name:\"Ball\" material:m",
     L"$Ball.material[1].displayProxy = true",
     L"$Ball.material[1].displayProxy and $Ball.material[1].srcItemName == \"Chrome\""},
    {"standard_material_settings",
     L"Sphere name:\"Ball\" material:(Standardmaterial name:\"Paint\")",
     L"$Ball.material.effectsChannel = 3",
     L"$Ball.material.effectsChannel == 3 and (findString $Ball.material.name \"Paint\") == 1"},
};

class MaterialReload : public ScriptedReferenceFixture,
                       public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(MaterialReload, TheLocalValueStaysThroughReloads) {
    const ReloadCase& c = GetParam();
    RunScript(c.build);
    SaveReferencedFile();
    TorvanesHelper* ref = NewReferenceToFile();
    ASSERT_EQ(LoadReference(ref), 1);
    RunScript(c.edit);
    ASSERT_TRUE(ScriptAnswersTrue(c.shown)) << "the change is made";
    for (int reload = 1; reload <= 2; ++reload) {
        ASSERT_EQ(ref->Reload(), 1);
        EXPECT_TRUE(ScriptAnswersTrue(c.shown)) << "after reload " << reload;
        for (int i = 0; i < ref->NumRefNodes(); ++i) {
            RefNode* record = ref->GetRefNode(i);
            EXPECT_FALSE(record && record->TestOverrideFlags(OvrMaterial))
                << "the node's material is still the file's choice, after reload " << reload;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, MaterialReload, ::testing::ValuesIn(kReloadCases),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
