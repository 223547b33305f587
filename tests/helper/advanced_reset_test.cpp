// The advanced reset on loaded references: by object category and by parameter group, in
// references mode and in nodes mode. Every case resets exactly what its bits name; every other
// override survives the reload that follows.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/codes.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/loadreference.h"
#include "helper/referencetools.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/bitarray.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace {

using reftest::ReferenceTest;

BitArray Bits(std::initializer_list<int> set, int size = 9) {
    BitArray bits(size);
    for (int i : set)
        bits.Set(i);
    return bits;
}

Tab<int> Indices(std::initializer_list<int> list) {
    Tab<int> tab;
    for (int i : list)
        tab.Append(1, &i);
    return tab;
}

class AdvancedResetTest : public ReferenceTest {
protected:
    Object* Make(SClass_ID sc, Class_ID id) {
        return static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
    }
    INode* Node(const wchar_t* name, Object* object) { return ip->CreateObjectNode(object, name); }
    void AddBend(INode* node) {
        auto* bend = static_cast<Modifier*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
        Object* top = node->GetObjectRef();
        IDerivedObject* derived = top->SuperClassID() == SCLASS_DERIVED_OBJECT
                                      ? static_cast<IDerivedObject*>(top)
                                      : CreateDerivedObject(top);
        derived->AddModifier(bend);
        if (derived != top) node->SetObjectRef(derived);
    }
    static int Modifiers(INode* node) {
        Object* top = node->GetObjectRef();
        return top->SuperClassID() == SCLASS_DERIVED_OBJECT
                   ? static_cast<IDerivedObject*>(top)->NumModifiers()
                   : 0;
    }
};

// ---- Categories ------------------------------------------------------------------------------

// One node per object category; the user renamed each.
class CategoryReset : public AdvancedResetTest {
protected:
    struct Item {
        const wchar_t* name;
        int category; // bit of the category argument; -1 for none
    };
    static constexpr Item kItems[] = {
        {L"Geo", 0}, {L"Shp", 1}, {L"Lgt", 2}, {L"Cam", 3}, {L"Hlp", 4}, {L"Wrp", 5}, {L"Bon", 7},
    };

    void LoadRenamed() {
        const WStr file = WriteFile(L"categories.max", [&] {
            Node(L"Geo", Make(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
            Node(L"Shp", Make(SCLASS_SHAPE, Class_ID(0x1040, 0)));
            Node(L"Lgt", host::NewOmniLight());
            Node(L"Cam", host::NewFreeCamera());
            Node(L"Hlp", host::NewDummyObject());
            Node(L"Wrp", Make(SCLASS_WSM_OBJECT, Class_ID(0x67ea40b3, 0xfe7a30c4)));
            Node(L"Bon", host::NewDummyObject())->SetBoneNodeOnOff(TRUE, 0);
        });
        helper = AddHelper(file);
        ASSERT_EQ(LoadReference(helper), 1);
        for (const Item& item : kItems) {
            INode* node = Find(item.name);
            ASSERT_NE(node, nullptr) << item.name;
            node->SetName(Renamed(item.name).c_str());
        }
    }
    static std::wstring Renamed(const wchar_t* name) { return std::wstring(name) + L"_mine"; }
    // The node of an item, by either name. (A record whose overrides are all reset makes way
    // for a new one at the reload.)
    INode* NodeOf(const wchar_t* name) {
        INode* node = Find(name);
        return node ? node : Find(Renamed(name).c_str());
    }
    // The names back from the file.
    std::wstring Restored() {
        std::wstring names;
        for (const Item& item : kItems) {
            EXPECT_EQ(CountNodes(item.name) + CountNodes(Renamed(item.name).c_str()), 1);
            if (Find(item.name)) names += item.name;
        }
        return names;
    }

    TorvanesHelper* helper = nullptr;
};

TEST_F(CategoryReset, ReferencesModeResetsOnlyTheChosenCategories) {
    const std::map<int, std::wstring> cases = {
        {0, L"Geo"}, {1, L"Shp"}, {2, L"Lgt"}, {3, L"Cam"},
        {4, L"Hlp"}, {5, L"Wrp"}, {6, L""},    {7, L"Bon"},
    };
    const BitArray name = Bits({6});
    for (const auto& [bit, restored] : cases) {
        SCOPED_TRACE(bit);
        LoadRenamed();
        const BitArray category = Bits({bit}, 8);
        const Tab<int> first = Indices({0});
        AdvancedReset(1, &category, &name, &first, nullptr);
        EXPECT_EQ(Restored(), restored);
        // Another group resets nothing of the name.
        const BitArray wire = Bits({4});
        AdvancedReset(1, nullptr, &wire, &first, nullptr);
        EXPECT_EQ(Restored(), restored);
        host::test::ResetSceneForTest();
    }
}

TEST_F(CategoryReset, NodesModeResetsTheChosenNodesWhateverTheirCategory) {
    LoadRenamed();
    const BitArray geometry = Bits({0}, 8);
    const BitArray name = Bits({6});
    INodeTab nodes;
    nodes.AppendNode(NodeOf(L"Lgt"));
    nodes.AppendNode(NodeOf(L"Cam"));
    AdvancedReset(1, &geometry, &name, nullptr, &nodes);
    EXPECT_EQ(Restored(), L"LgtCam");

    // The host's selection when no nodes are given; a local node in it is skipped.
    ip->SelectNode(NodeOf(L"Hlp"));
    ip->SelectNode(Dummy(L"Local"), 0);
    AdvancedReset(2, &geometry, &name, nullptr, nullptr);
    EXPECT_EQ(Restored(), L"LgtCamHlp");
    EXPECT_EQ(CountNodes(L"Local"), 1);
}

TEST_F(CategoryReset, SelectionOneResetsTheReferencesSelectedInTheManager) {
    LoadRenamed();
    const BitArray name = Bits({6});
    SetHelperParam(helper, kHelperSelectedInManager, 0);
    ClearNotifications();
    AdvancedReset(1, nullptr, &name, nullptr, nullptr);
    EXPECT_EQ(Restored(), L"") << "not selected";
    EXPECT_EQ(Broadcasts(LoadEndNotification), 0) << "nothing reloads";
    EXPECT_EQ(GetOperationState(), OpIdle);

    SetHelperParam(helper, kHelperSelectedInManager, 1);
    AdvancedReset(1, nullptr, &name, nullptr, nullptr);
    EXPECT_EQ(Restored(), L"GeoShpLgtCamHlpWrpBon");
    EXPECT_EQ(Broadcasts(LoadEndNotification), 1);
    EXPECT_EQ(Broadcasts(OperationBeginNotification), 1) << "one bracket";
    EXPECT_EQ(GetOperationOpenFlag(), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(CategoryReset, OtherSelectionsAndInvalidIndicesDoNothing) {
    LoadRenamed();
    ClearNotifications();
    AdvancedReset(3, nullptr, nullptr, nullptr, nullptr);
    AdvancedReset(0, nullptr, nullptr, nullptr, nullptr);
    const Tab<int> invalid = Indices({-1, 1, 7});
    AdvancedReset(1, nullptr, nullptr, &invalid, nullptr);
    const Tab<int> none;
    AdvancedReset(2, nullptr, nullptr, &none, nullptr) /* references given: references mode */;
    EXPECT_EQ(Restored(), L"");
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(CategoryReset, AReferenceNamedTwiceIsResetAndReloadedTwice) {
    LoadRenamed();
    ClearNotifications();
    const Tab<int> twice = Indices({0, 0});
    const BitArray name = Bits({6});
    AdvancedReset(1, nullptr, &name, &twice, nullptr);
    EXPECT_EQ(Restored(), L"GeoShpLgtCamHlpWrpBon");
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 2);
    EXPECT_EQ(Broadcasts(LoadEndNotification), 2);
    EXPECT_EQ(Broadcasts(OperationBeginNotification), 1) << "both reloads in one bracket";
    EXPECT_EQ(GetOperationOpenFlag(), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(CountNodes(L"Geo"), 1) << "the second reload replaces the first one's content";
}

// ---- Parameter groups ------------------------------------------------------------------------

// One referenced node carries an override of every group that can live side by side ("Box"),
// a second one a locally replaced object-space stack ("Plain"), a third was deleted ("Gone").
class ParameterReset : public AdvancedResetTest {
protected:
    void LoadEdited() {
        const WStr file = WriteFile(L"parameters.max", [&] {
            INode* box = Node(L"Box", Make(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
            box->SetMtl(Material(L"Wood"));
            AddBend(box);
            Node(L"Plain", Make(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
            Dummy(L"Other");
            Dummy(L"Gone");
        });
        helper = AddHelper(file);
        ASSERT_EQ(LoadReference(helper), 1);
        INode* node = Find(L"Box");
        AddBend(node);
        node->SetObjOffsetPos(Point3(1.0f, 2.0f, 3.0f));
        node->SetMtl(Material(L"Local"));
        node->SetWireColor(0x00123456);
        node->SetUserPropBuffer(WStr(L"mass = 12"));
        Find(L"Other")->AttachChild(node);
        node->SetName(L"MyBox");
        mine = ip->GetLayerManager()->CreateLayer(WStr(L"Mine"));
        mine->AddToLayer(node);
        AddBend(Find(L"Plain"));
        ip->DeleteNode(Find(L"Gone"));
    }
    INode* BoxNode() {
        INode* node = Find(L"MyBox");
        return node ? node : Find(L"Box");
    }

    // The groups whose override is gone, by their parameter bit.
    std::wstring Reverted() {
        INode* node = BoxNode();
        std::wstring gone;
        auto note = [&](bool reverted, const wchar_t* group) {
            if (reverted) gone += std::wstring(gone.empty() ? L"" : L" ") + group;
        };
        note(Modifiers(Find(L"Plain")) == 0, L"base");
        note(Modifiers(node) == 1, L"modifiers");
        note(node->GetObjOffsetPos() == Point3(0.0f, 0.0f, 0.0f), L"transform");
        note(WStr(node->GetMtl()->GetName()) == WStr(L"Wood"), L"material");
        WStr user;
        node->GetUserPropBuffer(user);
        const bool userReverted = user.isNull();
        // Both properties go together, or the test says which stayed.
        if (userReverted != (node->GetWireColor() != 0x00123456)) gone += L"(half the properties)";
        note(userReverted, L"properties");
        note(node->GetParentNode()->IsRootNode(), L"parenting");
        note(WStr(node->GetName()) == WStr(L"Box"), L"name");
        note(node->GetLayer() != mine, L"layer");
        note(Find(L"Gone") != nullptr, L"deleted");
        return gone;
    }

    TorvanesHelper* helper = nullptr;
    ILayer* mine = nullptr;
};

TEST_F(ParameterReset, EveryGroupResetsItsOwnOverridesInReferencesMode) {
    const std::wstring expected[] = {
        L"base",
        L"base modifiers", // the replaced stack is a modifier override too
        L"transform",      L"material", L"properties", L"parenting", L"name", L"layer", L"deleted",
    };
    for (int bit = 0; bit < 9; ++bit) {
        SCOPED_TRACE(bit);
        LoadEdited();
        ASSERT_EQ(helper->Reload(), 1);
        ASSERT_EQ(Reverted(), L"") << "every override survives a plain reload";
        const BitArray group = Bits({bit});
        const Tab<int> first = Indices({0});
        AdvancedReset(1, nullptr, &group, &first, nullptr);
        EXPECT_EQ(Reverted(), expected[bit]);
        // The rest stays through a further reload.
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(Reverted(), expected[bit]);
        host::test::ResetSceneForTest();
    }
}

TEST_F(ParameterReset, InNodesModeTheGroupsOfTheChosenNodesOnly) {
    LoadEdited();
    INodeTab nodes;
    nodes.AppendNode(BoxNode());
    const BitArray groups = Bits({2, 3, 6, 8});
    AdvancedReset(2, nullptr, &groups, nullptr, &nodes);
    EXPECT_EQ(Reverted(), L"transform material name")
        << "deleted nodes stay deleted in nodes mode; Plain is not chosen";
    nodes.ZeroCount();
    nodes.AppendNode(Find(L"Plain"));
    const BitArray base = Bits({0});
    AdvancedReset(2, nullptr, &base, nullptr, &nodes);
    EXPECT_EQ(Reverted(), L"base transform material name");
}

TEST_F(ParameterReset, AllGroupsByDefault) {
    LoadEdited();
    const Tab<int> first = Indices({0});
    AdvancedReset(1, nullptr, nullptr, &first, nullptr);
    EXPECT_EQ(Reverted(),
              L"base modifiers transform material properties parenting name layer deleted");
    EXPECT_EQ(helper->GetNodesToDelete().Count(), 0);
}

// ---- Material records ----------------------------------------------------------------------

// Three materials of the file, each changed by the user: the geometry "Crate"'s "Wood", the
// helper "Post"'s "Metal", and "Paint" of the geometry "Shelf", to which the user then gave a
// material of the shot. A reset in references mode resets a material's record only when a
// chosen category reaches a node that uses it, or used it as the file gave it.
class MaterialReset : public AdvancedResetTest {
protected:
    void LoadChanged() {
        const WStr file = WriteFile(L"materials.max", [&] {
            Node(L"Crate", Make(SCLASS_GEOMOBJECT, BOX_CLASS_ID))->SetMtl(Material(L"Wood"));
            Dummy(L"Post")->SetMtl(Material(L"Metal"));
            Node(L"Shelf", Make(SCLASS_GEOMOBJECT, BOX_CLASS_ID))->SetMtl(Material(L"Paint"));
            Node(L"Lamp", host::NewOmniLight());
        });
        helper = AddHelper(file);
        ASSERT_EQ(LoadReference(helper), 1);
        for (const wchar_t* name : {L"Crate", L"Post", L"Shelf"})
            Find(name)->GetMtl()->GetParamBlock(0)->SetValue(STDMTL_DIFFUSE, 0, kRed);
        Find(L"Shelf")->SetMtl(Material(L"Local"));
        ASSERT_EQ(helper->Reload(), 1);
    }
    // The names of the file's materials that have their colour back, in node order.
    std::wstring Reverted() {
        std::wstring names;
        for (const wchar_t* name : {L"Crate", L"Post", L"Shelf"}) {
            Mtl* m = Find(name)->GetMtl();
            if (WStr(m->GetName()) == WStr(L"Local")) continue;
            if (!(m->GetParamBlock(0)->GetColor(STDMTL_DIFFUSE) == kRed))
                names += std::wstring(names.empty() ? L"" : L" ") + m->GetName().data();
        }
        return names;
    }

    static constexpr Color kRed{1.0f, 0.0f, 0.0f};
    TorvanesHelper* helper = nullptr;
};

TEST_F(MaterialReset, OnlyTheMaterialsOfTheChosenCategories) {
    struct Case {
        const char* name;
        int category; // -1: every category
        const wchar_t* reverted;
    };
    const Case cases[] = {
        {"lights", 2, L""},
        {"helpers", 4, L"Metal"},
        {"geometry", 0, L"Wood Paint"},
        {"every category", -1, L"Wood Metal Paint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadChanged();
        ASSERT_EQ(Reverted(), L"") << "every colour survives a plain reload";
        const BitArray category = c.category < 0 ? BitArray(8) : Bits({c.category}, 8);
        const Tab<int> first = Indices({0});
        AdvancedReset(1, c.category < 0 ? nullptr : &category, nullptr, &first, nullptr);
        EXPECT_EQ(Reverted(), c.reverted);
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(Reverted(), c.reverted) << "and stays so";
        host::test::ResetSceneForTest();
    }
}

TEST(ResetMask, BitsOfTheArgumentsSelectCategoriesAndGroups) {
    EXPECT_EQ(BuildResetMask(nullptr, nullptr), 0xFFFF8u);
    const BitArray first = Bits({0}, 1);
    EXPECT_EQ(BuildResetMask(&first, &first), 0x808u);
    const BitArray wide = Bits({7, 8, 12}, 13);
    EXPECT_EQ(BuildResetMask(&wide, &wide), 0x400u | 0x40000u | 0x80000u)
        << "bits beyond the known ones are ignored";
    const BitArray empty(0);
    EXPECT_EQ(BuildResetMask(&empty, &empty), 0u);
}

} // namespace
