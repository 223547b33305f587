// The stand-in's classes through a scene file: keyed transform controllers, derived objects
// with modifiers, materials with maps and their parameter blocks, the material library.

#include <gtest/gtest.h>

#include "host/files/fileitems.h"
#include "host/files/scenefiles.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace {

using filetest::TestModifier;

class ClassesRoundTrip : public filetest::SceneFileTest {
protected:
    // Builds a standard material with the given diffuse color and opacity 40. When mapFile is
    // given, it also adds a bitmap map in the diffuse slot.
    static Mtl* NewMaterial(const wchar_t* name, Color diffuse, const wchar_t* mapFile) {
        auto* mtl = static_cast<Mtl*>(static_cast<Animatable*>(
            GetCOREInterface()->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
        mtl->SetName(name);
        mtl->GetParamBlock(0)->SetValue(STDMTL_DIFFUSE, 0, diffuse);
        mtl->GetParamBlock(0)->SetValue(STDMTL_OPACITY, 0, 40.0f);
        if (mapFile) {
            auto* map = static_cast<Texmap*>(static_cast<Animatable*>(
                GetCOREInterface()->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
            map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0, mapFile);
            mtl->SetSubTexmap(ID_DI, map);
        }
        return mtl;
    }

    // A node whose dummy carries a derived object with a modifier, keyed transform and a
    // material with a map.
    INode* MakeRichNode(const wchar_t* name, const wchar_t* mtlName) {
        // The derived object wraps a new dummy and takes one modifier. The modifier has strength
        // 2.5, is renamed and is disabled only in render.
        IDerivedObject* derived = CreateDerivedObject(host::NewDummyObject());
        auto* mod = new TestModifier;
        mod->strength = 2.5f;
        mod->SetName(L"Twist");
        mod->DisableModInRender();
        derived->AddModifier(mod);
        INode* node = ip->CreateObjectNode(derived, name);
        // Two transform keys are set while animating, at 0 and 160, with translation (t, 2t, 1).
        // ExpectRichNode expects the halfway time 80 to give (80, 160, 1).
        host::SetAnimating(true);
        for (TimeValue t : {0, 160}) {
            Matrix3 tm;
            tm.SetTrans(Point3(float(t), 2.0f * float(t), 1.0f));
            node->SetNodeTM(t, tm);
        }
        host::SetAnimating(false);
        node->SetMtl(NewMaterial(mtlName, Color(1, 0, 0), L"maps/wood.png"));
        return node;
    }

    static void ExpectRichNode(INode* node, const wchar_t* mtlName) {
        ASSERT_NE(node, nullptr);
        auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
        ASSERT_NE(derived, nullptr);
        ASSERT_EQ(derived->NumModifiers(), 1);
        auto* mod = dynamic_cast<TestModifier*>(derived->GetModifier(0));
        ASSERT_NE(mod, nullptr);
        EXPECT_EQ(mod->strength, 2.5f);
        EXPECT_EQ(mod->GetName(), WStr(L"Twist"));
        EXPECT_FALSE(mod->IsEnabledInRender());
        // Disabling in render leaves the modifier enabled otherwise.
        EXPECT_TRUE(mod->IsEnabled());
        ASSERT_NE(derived->GetObjRef(), nullptr);
        WStr cls;
        derived->GetObjRef()->GetClassName(cls, false);
        EXPECT_EQ(cls, WStr(L"Dummy"));

        Control* tmc = node->GetTMController();
        ASSERT_NE(tmc, nullptr);
        EXPECT_EQ(tmc->GetPositionController()->NumKeys(), 2);
        EXPECT_EQ(node->GetNodeTM(80).GetTrans(), Point3(80, 160, 1));

        Mtl* mtl = node->GetMtl();
        ASSERT_NE(mtl, nullptr);
        EXPECT_EQ(mtl->GetName(), WStr(mtlName));
        EXPECT_EQ(mtl->GetParamBlock(0)->GetColor(STDMTL_DIFFUSE), Color(1, 0, 0));
        EXPECT_EQ(mtl->GetParamBlock(0)->GetFloat(STDMTL_OPACITY), 40.0f);
        Texmap* map = mtl->GetSubTexmap(ID_DI);
        ASSERT_NE(map, nullptr);
        EXPECT_STREQ(map->GetParamBlock(0)->GetStr(BITMAPTEX_FILENAME), L"maps/wood.png");
        // The loaded block's owner must be the loaded map itself.
        EXPECT_EQ(map->GetParamBlock(0)->GetOwner(), map);
    }
};

TEST_F(ClassesRoundTrip, ControllersObjectsModifiersMaterialsAndBlocks) {
    INode* node = MakeRichNode(L"rich", L"Wood");
    // The material goes into the library before saving. After the reset the library is empty, and
    // after the load it holds the same material the node uses.
    host::GetSceneMtls()->Add(node->GetMtl());
    const std::wstring path = PathOf(L"rich.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_EQ(host::GetSceneMtls()->Count(), 0);

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    INode* loaded = ip->GetINodeByName(L"rich");
    ExpectRichNode(loaded, L"Wood");
    ASSERT_EQ(host::GetSceneMtls()->Count(), 1);
    EXPECT_EQ((*host::GetSceneMtls())[0], loaded->GetMtl());
}

TEST_F(ClassesRoundTrip, BoxUnderABendKeepsItsBlocks) {
    auto* box = static_cast<Object*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID)));
    box->GetParamBlock(0)->SetValue(BOX_LENGTH, 0, 12.5f);
    box->GetParamBlock(0)->SetValue(BOX_HEIGHT_SEGS, 0, 3);
    INode* node = ip->CreateObjectNode(box, L"box");
    auto* bend = static_cast<Modifier*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    bend->GetParamBlock(0)->SetValue(BEND_ANGLE, 0, 30.0f);
    // Adding the bend to the node is expected to give a derived object with the box as its base,
    // which the checks after the load rely on.
    ASSERT_TRUE(host::ui::AddModifier(node, bend));
    const std::wstring path = PathOf(L"box.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    INode* loaded = ip->GetINodeByName(L"box");
    ASSERT_NE(loaded, nullptr);
    auto* derived = dynamic_cast<IDerivedObject*>(loaded->GetObjectRef());
    ASSERT_NE(derived, nullptr);
    ASSERT_EQ(derived->NumModifiers(), 1);
    Modifier* bend2 = derived->GetModifier(0);
    ASSERT_EQ(bend2->ClassID(), BEND_CLASS_ID);
    EXPECT_EQ(bend2->GetParamBlock(0)->GetFloat(BEND_ANGLE), 30.0f);
    // The loaded bend's block must be owned by the loaded bend.
    EXPECT_EQ(bend2->GetParamBlock(0)->GetOwner(), bend2);
    Object* box2 = derived->GetObjRef();
    ASSERT_EQ(box2->ClassID(), BOX_CLASS_ID);
    EXPECT_EQ(box2->GetParamBlock(0)->GetFloat(BOX_LENGTH), 12.5f);
    EXPECT_EQ(box2->GetParamBlock(0)->GetInt(BOX_HEIGHT_SEGS), 3);
}

// Counts the structure messages the material library sends.
class LibraryWatch : public ReferenceMaker {
public:
    // Holds reference 0 to the scene material library so that the library's messages reach
    // NotifyRefChanged. The destructor drops the reference.
    LibraryWatch() { ReplaceReference(0, host::GetSceneMtls()); }
    ~LibraryWatch() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return lib_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage msg,
                               BOOL) override {
        // Only structure changes are counted; every message is answered REF_SUCCEED.
        if (msg == REFMSG_SUBANIM_STRUCTURE_CHANGED) ++structureChanges;
        return REF_SUCCEED;
    }
    int structureChanges = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { lib_ = t; }

private:
    RefTargetHandle lib_ = nullptr;
};

TEST_F(ClassesRoundTrip, MergeAddsEachMergedMaterialToTheLibraryOnItsOwn) {
    // Two nodes with different materials and one with none, so the merge has exactly two materials
    // to add.
    MakeRichNode(L"one", L"Wood");
    MakeRichNode(L"two", L"Stone");
    ip->CreateObjectNode(host::NewDummyObject(), L"bare");
    const std::wstring path = PathOf(L"two.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);

    LibraryWatch watch;
    ASSERT_TRUE(ip->MergeFromFile(path.c_str(), TRUE));
    // One structure message per merged material, not one for the whole merge. The library keeps
    // the order of the saved nodes.
    EXPECT_EQ(watch.structureChanges, 2);
    ASSERT_EQ(host::GetSceneMtls()->Count(), 2);
    EXPECT_EQ((*host::GetSceneMtls())[0]->GetName(), WStr(L"Wood"));
    EXPECT_EQ((*host::GetSceneMtls())[1]->GetName(), WStr(L"Stone"));
    ExpectRichNode(ip->GetINodeByName(L"one"), L"Wood");
    ExpectRichNode(ip->GetINodeByName(L"two"), L"Stone");
}

// Custom attributes are saved with the animatable whose container holds them, in their order
// and with an empty slot kept, and come back in a container of the loaded or merged copy.
TEST_F(ClassesRoundTrip, CustomAttributesGoWithTheirOwner) {
    // Makes a parameter custom attribute whose parameter 0 holds value.
    auto attribute = [&](float value) {
        auto* ca = static_cast<CustAttrib*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID)));
        ca->GetParamBlock(0)->SetValue(0, 0, value);
        return ca;
    };
    INode* node = MakeRichNode(L"rich", L"Wood");
    Mtl* mtl = node->GetMtl();
    mtl->AllocCustAttribContainer();
    mtl->GetCustAttribContainer()->AppendCustAttrib(attribute(1.5f));
    mtl->GetCustAttribContainer()->AppendCustAttrib(attribute(2.5f));
    mtl->GetCustAttribContainer()->AppendCustAttrib(attribute(3.5f));
    // Emptying slot 1 leaves three slots with a null in the middle. The load must keep that gap
    // and the order around it.
    mtl->GetCustAttribContainer()->SetCustAttrib(1, nullptr);
    ip->CreateObjectNode(host::NewDummyObject(), L"plain");
    const std::wstring path = PathOf(L"attributes.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));

    auto expect = [](INode* loaded) {
        ASSERT_NE(loaded, nullptr);
        ICustAttribContainer* container = loaded->GetMtl()->GetCustAttribContainer();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->GetOwner(), loaded->GetMtl());
        ASSERT_EQ(container->GetNumCustAttribs(), 3);
        ASSERT_NE(container->GetCustAttrib(0), nullptr);
        EXPECT_EQ(container->GetCustAttrib(0)->GetParamBlock(0)->GetFloat(0), 1.5f);
        EXPECT_EQ(container->GetCustAttrib(1), nullptr);
        ASSERT_NE(container->GetCustAttrib(2), nullptr);
        EXPECT_EQ(container->GetCustAttrib(2)->GetParamBlock(0)->GetFloat(0), 3.5f);
        // The node itself had no container, so none may be made for it.
        EXPECT_EQ(loaded->GetCustAttribContainer(), nullptr) << "no container made where none was";
    };
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    expect(ip->GetINodeByName(L"rich"));
    EXPECT_EQ(ip->GetINodeByName(L"plain")->GetCustAttribContainer(), nullptr);
    ip->ResetScene(TRUE);
    // The merge into the cleared scene must restore the same container as the load did.
    ASSERT_TRUE(ip->MergeFromFile(path.c_str()));
    expect(ip->GetINodeByName(L"rich"));
}

} // namespace
