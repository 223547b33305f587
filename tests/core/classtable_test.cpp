// The class table as the host sees it after loading the plug-in: every row's descriptor, by
// index, with the answers the host reads from it.
#include <gtest/gtest.h>

#include <string>

#include "plugin/plugin.h"
#include "sdk/classdesc.h"
#include "sdk/reference.h"
#include "support/torvanes_loaded.h"

namespace {

struct ClassRow {
    int index;
    const wchar_t* internalName;
    const wchar_t* className;
    SClass_ID superClassID;
    Class_ID classID;
};

const ClassRow kClassTable[] = {
    {0, L"TorvanesHelper", L"TorvanesHelper", 0x50, {0x8663dfa5, 0x3f273879}},
    {1, L"RefBase", L"RefBase", 0x8663dfa6, {0x8663dfa6, 0x3f273883}},
    {2, L"RefNode", L"RefNode", 0x8663dfa6, {0x8663dfa6, 0x3f273884}},
    {3, L"RefMaterial", L"RefMaterial", 0x8663dfa6, {0x8663dfa6, 0x3f273885}},
    {4, L"EmptyBaseObject", L"EmptyBaseObject", 0x10, {0x8663dfa5, 0x3f273888}},
    {5, L"EmptyController", L"EmptyController", 0x9008, {0x8663dfa5, 0x3f273889}},
    {6, L"RefHolder", L"RefHolder", 0x10, {0x8663dfa5, 0x3f273890}},
    {7, L"RefAnim", L"RefAnim", 0x8663dfa8, {0x10001, 0}},
    {8, L"RefAnimPblock", L"RefAnimPblock", 0x8663dfa8, {0x30003, 0}},
    {9, L"RefAnimPblock2", L"RefAnimPblock2", 0x8663dfa8, {0x30004, 0}},
    {10, L"RefAnimIndepRefs", L"RefAnimIndepRefs", 0x8663dfa8, {0x30006, 0}},
    {11, L"RefAnimCA", L"RefAnimCA", 0x8663dfa8, {0x30007, 0}},
    {12, L"RefAnimListCtrl", L"RefAnimListCtrl", 0x8663dfa8, {0x30008, 0}},
    {13, L"RefAnimWithRefs", L"RefAnimWithRefs", 0x8663dfa8, {0x30009, 0}},
    {14, L"RefAnimLocDep", L"RefAnimLocDep", 0x8663dfa8, {0xc, 0}},
    {15, L"RefAnimLinkCtrl", L"RefAnimLinkCtrl", 0x8663dfa8, {0x3000d, 0}},
    {16, L"RefAnimBip", L"RefAnimBip", 0x8663dfa8, {0x1000e, 0}},
    {17, L"RefAnimPointObj", L"RefAnimPointObj", 0x8663dfa8, {0x90010, 0}},
    {18, L"RefAnimStdLight", L"RefAnimStdLight", 0x8663dfa8, {0xb0011, 0}},
    {19, L"RefAnimPointMod", L"RefAnimPointMod", 0x8663dfa8, {0x10012, 0}},
    {20, L"RefAnimMod", L"RefAnimMod", 0x8663dfa8, {0x30014, 0}},
    {21, L"RefAnimWithRefsMod", L"RefAnimWithRefsMod", 0x8663dfa8, {0x30015, 0}},
    {22, L"RefAnimPFSource", L"RefAnimPFSource", 0x8663dfa8, {0x30016, 0}},
    {23, L"RefAnimSkin", L"RefAnimSkin", 0x8663dfa8, {0x30018, 0}},
    {24, L"RefAnimMtl", L"RefAnimMtl", 0x8663dfa8, {0x3001a, 0}},
    {25, L"RefAnimTexmap", L"RefAnimTexmap", 0x8663dfa8, {0x3001b, 0}},
    {26, L"RefAnimText", L"RefAnimText", 0x8663dfa8, {0x3001c, 0}},
    {27, L"RefAnimLinkedXForm", L"RefAnimLinkedXForm", 0x8663dfa8, {0x3001d, 0}},
    {28, L"RefAnimCloth", L"RefAnimCloth", 0x8663dfa8, {0x3001e, 0}},
    {29, L"RefAnimConstraint", L"RefAnimConstraint", 0x8663dfa8, {0x3001f, 0}},
    {30, L"RefAnimMultiSubMtl", L"RefAnimMultiSubMtl", 0x8663dfa8, {0x30020, 0}},
    {31, L"RefAnimReaction", L"RefAnimReaction", 0x8663dfa8, {0x30024, 0}},
    {32, L"RefAnimMorpher", L"RefAnimMorpher", 0x8663dfa8, {0x30019, 0}},
    {33, L"RefAnimBevelProfile", L"RefAnimBevelProfile", 0x8663dfa8, {0x30025, 0}},
    {34, L"RefAnimEuler", L"RefAnimEuler", 0x8663dfa8, {0x30026, 0}},
    {35, L"RefAnimPRS", L"RefAnimPRS", 0x8663dfa8, {0x30027, 0}},
    {36, L"RefAnimRWMS", L"RefAnimRWMS", 0x8663dfa8, {0x30028, 0}},
    {37, L"RefAnimCAT", L"RefAnimCAT", 0x8663dfa8, {0x3002b, 0}},
    {38, L"RefAnimCam", L"RefAnimCam", 0x8663dfa8, {0xb002c, 0}},
    {39, L"RefAnimBoolean", L"RefAnimBoolean", 0x8663dfa8, {0x3002d, 0}},
    {40, L"RefAnimTextPlus", L"RefAnimTextPlus", 0x8663dfa8, {0x3002e, 0}},
    {41, L"RefAnimDerivObj", L"RefAnimDerivObj", 0x8663dfa8, {0xb002f, 0}},
    {42, L"RefAnimLayerCtrl", L"RefAnimLayerCtrl", 0x8663dfa8, {0xb0030, 0}},
    {43, L"RefAnimXRef", L"RefAnimTexmap", 0x8663dfa8, {0x30031, 0}},
    {44, L"RefAnimContainer", L"RefAnimContainer", 0x8663dfa8, {0x90032, 0}},
    {45, L"RefAnimCATCtrl", L"RefAnimCATCtrl", 0x8663dfa8, {0xb0033, 0}},
    {46, L"RefAnimDataChannel", L"RefAnimDataChannel", 0x8663dfa8, {0xb0035, 0}},
    {47, L"RefAnimPFTest", L"RefAnimPFTest", 0x8663dfa8, {0x230037, 0}},
    {48, L"EmptyShape", L"EmptyShape", 0x40, {0x8663dfa5, 0x3f273891}},
    {49, L"RefAnimRailClone", L"RefAnimRailClone", 0x8663dfa8, {0x30038, 0}},
    {50, L"RefAnimBipCtrl", L"RefAnimBipCtrl", 0x8663dfa8, {0x30039, 0}},
    {51, L"RefAnimForest", L"RefAnimForest", 0x8663dfa8, {0x3003a, 0}},
    {52, L"RefAnimLinkTM", L"RefAnimLinkTM", 0x8663dfa8, {0x3003b, 0}},
};

std::string Describe(const ClassRow& row) {
    return "row " + std::to_string(row.index);
}

std::wstring Text(const wchar_t* s) {
    return s ? std::wstring(s) : std::wstring(L"<null>");
}

TEST(ClassTable, EveryRowAnswersAsTheTableSays) {
    const HINSTANCE module = LoadTorvanes();
    ASSERT_EQ(LibNumberClasses(), 53);
    ASSERT_EQ(std::size(kClassTable), 53u);
    for (const ClassRow& row : kClassTable) {
        SCOPED_TRACE(Describe(row));
        ClassDesc* cd = LibClassDesc(row.index);
        ASSERT_NE(cd, nullptr);
        EXPECT_EQ(Text(cd->InternalName()), row.internalName);
        EXPECT_EQ(Text(cd->ClassName()), row.className);
        EXPECT_EQ(Text(cd->NonLocalizedClassName()), row.className);
        EXPECT_EQ(cd->SuperClassID(), row.superClassID);
        EXPECT_EQ(cd->ClassID(), row.classID);
        EXPECT_EQ(Text(cd->Category()), L"Torvanes");
        EXPECT_EQ(cd->IsPublic(), 0);
        EXPECT_EQ(cd->HInstance(), module);
        // The host found the class under the descriptor's identifiers.
        EXPECT_EQ(host::FindClass(row.superClassID, row.classID), cd);
    }
}

TEST(ClassTable, EveryDescriptorCreatesItsOwnClass) {
    LoadTorvanes();
    for (const ClassRow& row : kClassTable) {
        SCOPED_TRACE(Describe(row));
        for (BOOL loading : {FALSE, TRUE}) {
            auto* made = static_cast<Animatable*>(LibClassDesc(row.index)->Create(loading));
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->ClassID(), row.classID);
            EXPECT_EQ(made->SuperClassID(), row.superClassID);
            // Each object names its class as its row does.
            WStr name;
            made->GetClassName(name);
            EXPECT_EQ(name.str(), row.className);
            made->DeleteThis();
        }
    }
}

TEST(ClassTable, IndicesOutsideTheTableGiveNull) {
    LoadTorvanes();
    for (int i : {53, 54, -1, -53, 1 << 30})
        EXPECT_EQ(LibClassDesc(i), nullptr) << i;
}

TEST(ClassTable, TexmapAndXRefRecordsShareTheirClassNameOnly) {
    LoadTorvanes();
    ClassDesc* texmap = LibClassDesc(25);
    ClassDesc* xref = LibClassDesc(43);
    const std::wstring texmapName = texmap->ClassName();
    EXPECT_EQ(texmapName, L"RefAnimTexmap");
    EXPECT_EQ(Text(xref->ClassName()), texmapName);
    EXPECT_NE(Text(texmap->InternalName()), Text(xref->InternalName()));
    EXPECT_NE(texmap->ClassID(), xref->ClassID());
}

} // namespace
