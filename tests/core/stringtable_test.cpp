// The string table: every text by its identifier, and the one shared buffer of the loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/stringtable.h"
#include "plugin/plugin.h"
#include "sdk/resources.h"
#include "support/torvanes_loaded.h"

namespace {

struct StringRow {
    UINT id;
    const wchar_t* text;
};

const StringRow kStrings[] = {
    {1, L"Torvanes Node"},
    {2, L"Torvanes"},
    {3, L"TorvanesHelper"},
    {4, L"Parameters"},
    {5, L"Main File Path"},
    {6, L"RefAnimMultiSubMtl"},
    {7, L"QZTXR"},
    {8, L"3ds Max (*.max)|*.max|"},
    {10, L"RefAnimReaction"},
    {14, L"RefAnimIndepRefs"},
    {15, L"RefNode"},
    {16, L"Use Proxy in Viewport"},
    {17, L"Use Proxy in Render"},
    {19, L"RefAnimCA"},
    {20, L"RefAnimListCtrl"},
    {24, L"RefBase"},
    {25, L"RefAnimBevelProfile"},
    {26, L"RefMaterial"},
    {27, L"RefHolder"},
    {28, L"RefAnimWithRefs"},
    {29, L"RefAnimLocDep"},
    {30, L"TabItem"},
    {31, L"RefAnimLinkCtrl"},
    {33, L"RefAnimEuler"},
    {34, L"RefAnimBip"},
    {35, L"TorvanesBipData.bip"},
    {36, L"Vis"},
    {37, L"Mods"},
    {38, L"TM"},
    {39, L"BO"},
    {41, L"IMBM"},
    {42, L"MBO"},
    {44, L"RefAnimPointObj"},
    {45, L"RefAnimStdLight"},
    {46, L"RefAnimPointMod"},
    {47, L"Active"},
    {48, L"RefAnimMod"},
    {49, L"RefAnimWithRefsMod"},
    {51, L"Persist Reference"},
    {52, L"Reload only if file has changed"},
    {54, L"Use Name Prefix"},
    {55, L"RefAnimSkin"},
    {56, L"RefAnimMorpher"},
    {57, L"RefAnimPRS"},
    {58, L"RefAnimRWMS"},
    {59, L"RefAnimText"},
    {60, L"RefAnimLinkedXForm"},
    {61, L"RefAnimCloth"},
    {62, L"RefAnimConstraint"},
    {63, L"RefAnimCAT"},
    {65, L"Layer01"},
    {67, L"SelectedInManager"},
    {68, L"RefAnimCam"},
    {69, L"RefAnimBoolean"},
    {70, L"RefAnimTextPlus"},
    {71, L"RefAnimDerivObj"},
    {72, L"RefAnimLayerCtrl"},
    {73, L"RefAnimXRef"},
    {74, L"RefAnimContainer"},
    {76, L"RefAnimCATCtrl"},
    {79, L"RefAnimDataChannel"},
    {80, L"Hide Duplicated Names Warning"},
    {81, L"Cleaned"},
    {82, L"Merged"},
    {83, L"Layers Collected"},
    {84, L"Layers Parent Collected"},
    {85, L"Materials Monitored"},
    {86, L"Nodes To Delete Collected"},
    {87, L"Nodes Monitored"},
    {88, L"Materials Added To Scene"},
    {89, L"Nodes Deleted"},
    {90, L"PreLoaded"},
    {91, L"Undo Cleared"},
    {92, L"Undo Cleared"},
    {93, L"Hold Checked"},
    {94, L"Remembered"},
    {95, L"Lightened"},
    {96, L"Nodes Deleted"},
    {97, L"Lighting2"},
    {98, L"Lighting Normal"},
    {99, L"Cleaned"},
    {100, L"Remembered"},
    {101, L"Linking"},
    {102, L"LocDep Collect"},
    {103, L"Lighting 2"},
    {104, L"Lighting Restore"},
    {105, L"Linking Restore"},
    {106, L"Restore"},
    {107, L"Cleaned"},
    {108, L"Monitored"},
    {109, L"Stored"},
    {110, L"Initialized"},
    {111, L"Scene Mtls"},
    {112, L"Merged"},
    {113, L"XRef Check"},
    {114, L"Existed Check"},
    {115, L"New Layer Name"},
    {116, L"Renaming"},
    {117, L"Lighting Restore 2"},
    {118, L"Override LocDep"},
    {119, L"GetAnimByPath"},
    {120, L"Default Override"},
    {121, L"Pblock1 PreOverride"},
    {122, L"Pblock2 PreOverride"},
    {123, L"Default Override"},
    {124, L"SetAnim"},
    {125, L"PreTransfer"},
    {126, L"PostTransfer"},
    {127, L"Transfer"},
    {128, L"Cleaned"},
    {129, L"Override Ref"},
    {130, L"Other"},
    {131, L"Overlay"},
    {132, L"RefAnimPFTest"},
    {133, L"PrintTimes"},
    {134, L"Torvanes"},
    {137, L"LastFileDir"},
    {138, L"EmptyShape"},
    {139, L"RefAnimRailClone"},
    {140, L"Override Name"},
    {141, L"Override Material"},
    {142, L"Override Parent"},
    {143, L"Override Grouping"},
    {144, L"Override Layer"},
    {145, L"Override Object Offset TM"},
    {146, L"Override Skin Pose"},
    {147, L"Override Wire Color"},
    {148, L"Override Hidden"},
    {149, L"Override Frozen"},
    {150, L"Override Props Display"},
    {151, L"Override Props Render"},
    {152, L"Override Props User"},
    {153, L"Override Props Bone"},
    {154, L"Override TM Locks Flags"},
    {155, L"Override Excl List"},
    {156, L"Override Obj Loc Dep"},
    {157, L"Override Children"},
    {158, L"Persist Reload Type"},
    {159, L"RefAnimBipCtrl"},
    {160, L"RefAnimForest"},
    {161, L"Override Selection Sets"},
    {162, L"TorvanesBipMixerData.mix"},
    {163, L"RefAnimLinkTM"},
    {165, L"Override Excl List Misc"},
    {167, L"Torvane Parameter Change"},
    {168, L"Torvane Selection Change"},
    {208, L"Proxy File Name"},
    {210, L"RefAnim"},
    {211, L"RefAnimPblock"},
    {212, L"RefAnimPblock2"},
    {218, L"EmptyBaseObject"},
    {225, L"EmptyController"},
    {253, L"RefAnimPFSource"},
    {257, L"RefAnimMtl"},
    {258, L"RefAnimTexmap"},
};

TEST(StringTable, EveryTextByItsIdentifier) {
    LoadTorvanes();
    EXPECT_EQ(std::size(kStrings), 155u);
    for (const StringRow& row : kStrings) {
        const wchar_t* text = LoadResourceString(row.id);
        ASSERT_NE(text, nullptr) << "id " << row.id;
        EXPECT_EQ(std::wstring(text), row.text) << "id " << row.id;
    }
}

TEST(StringTable, IdentifiersWithoutTextGiveNull) {
    LoadTorvanes();
    for (UINT id : {0u, 9u, 11u, 40u, 64u, 66u, 135u, 164u, 166u, 169u, 209u, 259u, 0xFFFFFFFFu})
        EXPECT_EQ(LoadResourceString(id), nullptr) << "id " << id;
    // No text beyond the table's.
    for (UINT id = 0; id < 1024; ++id) {
        const bool listed = std::any_of(std::begin(kStrings), std::end(kStrings),
                                        [id](const StringRow& row) { return row.id == id; });
        if (!listed) {
            EXPECT_EQ(LoadResourceString(id), nullptr) << "id " << id;
        }
    }
}

TEST(StringTable, OneSharedBufferForEveryLoad) {
    LoadTorvanes();
    const wchar_t* first = LoadResourceString(210);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first), L"RefAnim");
    const wchar_t* second = LoadResourceString(15);
    EXPECT_EQ(second, first);
    EXPECT_EQ(std::wstring(first), L"RefNode");
    // The library description uses the same buffer.
    const wchar_t* description = LibDescription();
    EXPECT_EQ(description, first);
    EXPECT_EQ(std::wstring(first), L"Torvanes Node");
    LoadResourceString(2);
    EXPECT_EQ(std::wstring(description), L"Torvanes");
}

TEST(StringTable, StepsThatShareATextAreToldApartByIdentifier) {
    LoadTorvanes();
    const std::pair<std::vector<UINT>, const wchar_t*> groups[] = {
        {{91u, 92u}, L"Undo Cleared"},
        {{99u, 107u, 128u, 81u}, L"Cleaned"},
        {{120u, 123u}, L"Default Override"},
        {{2u, 134u}, L"Torvanes"},
    };
    for (const auto& [ids, text] : groups)
        for (UINT id : ids)
            EXPECT_EQ(std::wstring(LoadResourceString(id)), text) << "id " << id;
}

TEST(StringTable, DialogsOfTheSameNumberAreOtherResources) {
    const HINSTANCE module = LoadTorvanes();
    const struct {
        UINT id;
        const wchar_t* text;
        const wchar_t* dialogCaption;
    } shared[] = {
        {101, L"Linking", L""},
        {115, L"New Layer Name", L""},
        {122, L"Pblock2 PreOverride", L"About"},
        {131, L"Overlay", L"Duplicated Names Warning"},
        {132, L"RefAnimPFTest", L"Reference Error"},
    };
    for (const auto& c : shared) {
        EXPECT_EQ(std::wstring(LoadResourceString(c.id)), c.text) << "id " << c.id;
        const host::DialogTemplate* dialog = host::FindDialogTemplate(module, c.id);
        ASSERT_NE(dialog, nullptr) << "dialog " << c.id;
        EXPECT_EQ(std::wstring(dialog->caption), c.dialogCaption) << "dialog " << c.id;
        EXPECT_GT(dialog->numControls, 0) << "dialog " << c.id;
    }
}

TEST(StringTable, NothingLoadsWithoutTheModuleHandle) {
    const HINSTANCE module = LoadTorvanes();
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    EXPECT_EQ(LoadResourceString(1), nullptr);
    EXPECT_EQ(LoadResourceString(210), nullptr);
    DllMain(module, DLL_PROCESS_ATTACH, nullptr);
    EXPECT_NE(LoadResourceString(210), nullptr);
}

} // namespace
