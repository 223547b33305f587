// A material whose record is Modified as a whole (an XRef material whose XRef settings the
// user changed) stays the scene's after a reload, wherever the object holds it: straight on
// the object or in a Multi/Sub slot. A material changed only in its settings keeps being the
// reloaded one, with the local settings written onto it. Either way the node's material stays
// the file's choice, not a local one of the node. One row per place: the referenced
// file's content, the user's change, and what the node then shows.

#include <string>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "records/merge_fixture.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"

namespace {

using recordstest::MergeFixture;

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

class MaterialReload : public MergeFixture, public ::testing::WithParamInterface<ReloadCase> {
protected:
    static void Run(const std::wstring& script) {
        host::test::ClearScriptErrorEvents();
        EXPECT_TRUE(ExecuteMAXScriptScript(script.c_str()));
        for (const std::wstring& error : host::test::ScriptErrorEvents())
            ADD_FAILURE() << std::string(error.begin(), error.end());
    }
    static bool Shown(const wchar_t* script) {
        FPValue result;
        return ExecuteMAXScriptScript(script, kScriptSourceNonEmbedded, FALSE, &result) &&
               result.type == TYPE_BOOL && result.b;
    }
};

TEST_P(MaterialReload, TheLocalValueStaysThroughReloads) {
    const ReloadCase& c = GetParam();
    Run(c.build);
    SaveReferencedFile();
    TorvanesHelper* ref = NewHelper(L"Ref");
    ref->SetAccessorEnabled(0);
    ref->GetBlock()->SetValue(kHelperFileName, 0, file.wstring().c_str());
    ref->SetAccessorEnabled(1);
    ASSERT_EQ(LoadReference(ref), 1);
    Run(c.edit);
    ASSERT_TRUE(Shown(c.shown)) << "the change is made";
    for (int reload = 1; reload <= 2; ++reload) {
        ASSERT_EQ(ref->Reload(), 1);
        EXPECT_TRUE(Shown(c.shown)) << "after reload " << reload;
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
