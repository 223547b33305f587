// A copy of a modifier keeps its name and its three switches, whatever its class.

#include <gtest/gtest.h>

#include "sdk/classdesc.h"
#include "sdk/modifier.h"
#include "sdk/reference.h"

namespace {

TEST(ModifierCopy, KeepsItsNameAndItsSwitches) {
    for (const wchar_t* name : {L"Bend", L"Taper", L"MeshSmooth", L"Displace_Mesh"}) {
        ClassDesc* cd = host::FindClassByName(name);
        ASSERT_NE(cd, nullptr) << std::wstring(name).size();
        auto* mod = static_cast<Modifier*>(static_cast<Animatable*>(cd->Create(FALSE)));
        mod->SetName(L"Mine");
        mod->DisableMod();
        mod->DisableModInRender();
        RemapDir remap;
        auto* copy = static_cast<Modifier*>(remap.CloneRef(mod));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetName(), WStr(L"Mine"));
        EXPECT_FALSE(copy->IsEnabled());
        EXPECT_TRUE(copy->IsEnabledInViews());
        EXPECT_FALSE(copy->IsEnabledInRender());
        copy->MaybeAutoDelete();
        mod->MaybeAutoDelete();
    }
}

} // namespace
