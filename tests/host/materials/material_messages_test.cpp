// What materials, maps, text shapes and real-world map size owners tell their dependents, and
// the texture display calls: a map slot assigned or cleared (258), the Multi/Sub tables kept at
// one count, the two map classes' private edits, the text interface (part 3) and the real-world
// map size switch (part 2).

#include <gtest/gtest.h>

#include <algorithm>

#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/realworldmapsize.h"
#include "sdk/textobject.h"
#include "sdk/texturedisplay.h"
#include "support/message_listener.h"

namespace {

template <class T> T* Make(SClass_ID sc, Class_ID id) {
    auto* cd = host::FindClass(sc, id);
    return cd ? dynamic_cast<T*>(static_cast<Animatable*>(cd->Create(FALSE))) : nullptr;
}

using Watcher = testsupport::MessageListener;

class MaterialMessages : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        host::ClearTextureDisplayLog();
    }
    void TearDown() override { host::ClearUndoBuffer(); }
};

TEST_F(MaterialMessages, AMapSlotAssignedOrClearedChangesTheSubAnimatables) {
    auto* m = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    auto* map = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    Watcher w(m);
    m->SetSubTexmap(ID_DI, map);
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);
    // The map's own change is no new map.
    map->GetParamBlock(0)->SetValue(0, 0, Color(1, 0, 0));
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);
    // Other settings neither.
    m->GetParamBlock(0)->SetValue(STDMTL_OPACITY, 0, 50.0f);
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);
    m->GetParamBlock(0)->SetValue(STDMTL_MAPS, 0, map, 4);
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 2);
    m->SetSubTexmap(ID_DI, nullptr);
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 3);
}

TEST_F(MaterialMessages, TextureDisplayShowsAMapAndIsLogged) {
    auto* m = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    auto* map = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    map->SetName(L"Dots");
    m->SetName(L"Paint");
    Watcher w(m);
    GetCOREInterface()->ActivateTexture(map, m, 0);
    EXPECT_EQ(m->GetActiveTexmap(), map);
    ASSERT_EQ(w.Parts().size(), 1u);
    EXPECT_EQ(w.Parts()[0], PART_MTL_ACTIVE_TEXMAP);
    // Another map than the shown one is not taken away; null maps do nothing.
    auto* other = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    GetCOREInterface()->DeActivateTexture(other, m, -1);
    GetCOREInterface()->ActivateTexture(nullptr, m, -1);
    GetCOREInterface()->DeActivateTexture(nullptr, m, -1);
    EXPECT_EQ(m->GetActiveTexmap(), map);
    GetCOREInterface()->DeActivateTexture(map, m, -1);
    EXPECT_EQ(m->GetActiveTexmap(), nullptr);

    const auto& log = host::TextureDisplayLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].activate);
    EXPECT_EQ(log[0].map, L"Dots");
    EXPECT_EQ(log[0].mtl, L"Paint");
    EXPECT_EQ(log[0].subNum, 0);
    EXPECT_TRUE(log[0].applied);
    EXPECT_FALSE(log[1].applied);
    EXPECT_FALSE(log[2].applied);
    EXPECT_EQ(log[2].map, L"");
    EXPECT_FALSE(log[3].applied);
    EXPECT_TRUE(log[4].applied);
    EXPECT_FALSE(log[4].activate);
}

TEST_F(MaterialMessages, MultiSubTablesKeepOneCountAndNameTheChangedSlot) {
    auto* m = Make<Mtl>(SCLASS_MATERIAL, Class_ID(0x200, 0));
    IParamBlock2* b = m->GetParamBlock(0);
    // 0 materials, 1 switches, 2 names, 3 ids.
    ASSERT_EQ(b->Count(0), 10);
    b->SetCount(0, 3);
    for (ParamID id : {1, 2, 3})
        EXPECT_EQ(b->Count(id), 3) << id;
    b->SetCount(0, 5);
    EXPECT_EQ(b->Count(3), 5);
    EXPECT_EQ(b->GetInt(3, 0, 4), 5) << "a new slot takes the next id";
    EXPECT_EQ(b->GetInt(1, 0, 4), 1) << "switched on";
    EXPECT_EQ(b->GetMtl(0, 0, 4), nullptr);

    Watcher w(m);
    b->SetValue(3, 0, 42, 2);
    int tab = -1;
    EXPECT_EQ(b->LastNotifyParamID(tab), 3);
    EXPECT_EQ(tab, 2);
    EXPECT_EQ(w.Count(REFMSG_CHANGE), 1);
    b->SetValue(1, 0, 0, 1);
    EXPECT_EQ(b->LastNotifyParamID(tab), 1);
    EXPECT_EQ(tab, 1);

    // Undo puts every table back at one count.
    theHold.Begin();
    b->SetCount(0, 2);
    theHold.Accept(L"Count");
    EXPECT_EQ(b->Count(2), 2);
    ASSERT_TRUE(host::Undo());
    for (ParamID id : {0, 1, 2, 3})
        EXPECT_EQ(b->Count(id), 5) << id;
    EXPECT_EQ(b->GetInt(3, 0, 2), 42);
}

TEST_F(MaterialMessages, AMultiSubSlotCountChangeTellsOfNewSubAnimatables) {
    auto* m = Make<Mtl>(SCLASS_MATERIAL, Class_ID(0x200, 0));
    IParamBlock2* b = m->GetParamBlock(0);
    Watcher w(m);
    theHold.Begin();
    b->SetCount(0, 3);
    theHold.Accept(L"Count");
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);
    // An item set in a slot, or the same count again, changes no count.
    b->SetValue(3, 0, 7, 1);
    b->SetCount(0, 3);
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(m->NumSubMtls(), 10);
    EXPECT_EQ(w.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 2) << "undo changes the count too";
}

TEST_F(MaterialMessages, PrivateEditsOfTheTwoMapClasses) {
    auto* privateMap = Make<Texmap>(SCLASS_TEXMAP, Class_ID(0x7f9a7b9d, 0x6fcdf00d));
    auto* blockMap = Make<Texmap>(SCLASS_TEXMAP, Class_ID(0x8884ff06, 0x9ff5b675));
    ASSERT_NE(privateMap, nullptr);
    ASSERT_NE(blockMap, nullptr);
    EXPECT_EQ(privateMap->NumSubs(), 2);
    EXPECT_EQ(blockMap->NumSubs(), 2);
    Watcher w(blockMap);
    blockMap->GetParamBlock(0)->SetValue(2, 0, 7);
    EXPECT_EQ(blockMap->GetParamBlock(0)->LastNotifyParamID(), 2);
    EXPECT_EQ(w.Count(REFMSG_CHANGE), 1);
    blockMap->GetParamBlock(0)->SetValue(1, 0, 3.0f);
    EXPECT_EQ(blockMap->GetParamBlock(0)->LastNotifyParamID(), 1);
}

// ---- Text shape ----

struct TextCase {
    const char* what;
    std::function<void(ITextObject*)> change;
    std::function<bool(ITextObject*)> changed;
};

const TextCase kTextCases[] = {
    {"text", [](ITextObject* t) { t->ChangeText(L"Hello"); },
     [](ITextObject* t) { return t->GetString() == L"Hello"; }},
    {"font", [](ITextObject* t) { t->ChangeFont(L"Courier", TEXTOBJ_ITALIC | TEXTOBJ_UNDERLINE); },
     [](ITextObject* t) {
         return t->GetFont() == L"Courier" && t->GetItalic() && t->GetUnderline();
     }},
    {"italic", [](ITextObject* t) { t->SetItalic(TRUE); },
     [](ITextObject* t) { return t->GetItalic() != 0; }},
    {"underline", [](ITextObject* t) { t->SetUnderline(TRUE); },
     [](ITextObject* t) { return t->GetUnderline() != 0; }},
    {"alignment", [](ITextObject* t) { t->SetAlignment(TEXTOBJ_ALIGN_JUSTIFY); },
     [](ITextObject* t) { return t->GetAlignment() == TEXTOBJ_ALIGN_JUSTIFY; }},
};

class TextShapeSetting : public MaterialMessages, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextShapeSetting, SendsPartThreeAndIsUndoneWithTheMessageAgain) {
    auto* shape = Make<ShapeObject>(SCLASS_SHAPE, TEXT_SHAPE_CLASS_ID);
    ASSERT_NE(shape, nullptr);
    auto* text = static_cast<ITextObject*>(shape->GetInterface(I_TEXTOBJECT));
    ASSERT_NE(text, nullptr);
    Watcher w(shape);
    theHold.Begin();
    GetParam().change(text);
    theHold.Accept(L"Text");
    EXPECT_TRUE(GetParam().changed(text));
    ASSERT_EQ(w.Parts().size(), 1u);
    EXPECT_EQ(w.Parts()[0], PartID(3));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(GetParam().changed(text));
    ASSERT_EQ(w.Parts().size(), 2u);
    EXPECT_EQ(w.Parts()[1], PartID(3));
}

INSTANTIATE_TEST_SUITE_P(Settings, TextShapeSetting, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MaterialMessages, ARefusingFontKeepsTheTextButArialNeverRefuses) {
    auto* shape = Make<ShapeObject>(SCLASS_SHAPE, TEXT_SHAPE_CLASS_ID);
    auto* text = static_cast<ITextObject*>(shape->GetInterface(I_TEXTOBJECT));
    text->ChangeFont(L"Symbols", 0);
    host::SetFontRefusesText(L"Symbols", true);
    host::SetFontRefusesText(L"Arial", true);
    Watcher w(shape);
    EXPECT_FALSE(text->ChangeText(L"abc"));
    EXPECT_TRUE(w.Messages().empty());
    EXPECT_EQ(text->GetString(), WStr(L"Text"));
    text->ChangeFont(L"Arial", 0);
    EXPECT_TRUE(text->ChangeText(L"abc"));
    host::SetFontRefusesText(L"Symbols", false);
    EXPECT_FALSE(host::FontRefusesText(L"Symbols"));
    EXPECT_FALSE(text->SetAlignment(7));
}

// ---- Real-world map size ----

TEST_F(MaterialMessages, RealWorldMapSizeSwitchesSendPartTwo) {
    auto* shape = Make<ShapeObject>(SCLASS_SHAPE, TEXT_SHAPE_CLASS_ID);
    auto* geometry = Make<Animatable>(SCLASS_GEOMOBJECT, RWMS_GEOMETRY_CLASS_ID);
    auto* modifier = Make<Animatable>(SCLASS_OSMODIFIER, RWMS_MODIFIER_CLASS_ID);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(modifier, nullptr);
    EXPECT_GE(modifier->NumSubs(), 1) << "the modifier has a block as its sub-animatable";
    {
        Watcher w(shape);
        shape->SetUsePhysicalScaleUVs(TRUE);
        EXPECT_TRUE(shape->GetUsePhysicalScaleUVs());
        ASSERT_EQ(w.Parts().size(), 1u);
        EXPECT_EQ(w.Parts()[0], PartID(2));
    }
    for (Animatable* a : {geometry, modifier}) {
        auto* fpi = dynamic_cast<FPInterface*>(a->GetInterface(RWMS_INTERFACE_ID));
        ASSERT_NE(fpi, nullptr);
        ASSERT_GE(fpi->GetDesc()->NumFunctions(), 2);
        EXPECT_EQ(fpi->GetDesc()->GetFunction(0).id, 1);
        EXPECT_EQ(fpi->GetDesc()->GetFunction(1).id, 2);
        Watcher w(static_cast<ReferenceTarget*>(a));
        FPParams params;
        params.params.Append(FPValue::Bool(TRUE));
        EXPECT_EQ(fpi->Invoke(2, &params), FPS_OK);
        FPValue result;
        EXPECT_EQ(fpi->Invoke(1, result), FPS_OK);
        EXPECT_TRUE(result.b);
        ASSERT_EQ(w.Parts().size(), 1u);
        EXPECT_EQ(w.Parts()[0], PartID(2));
    }
}

} // namespace
