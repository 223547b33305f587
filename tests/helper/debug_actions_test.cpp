// The developer actions of both script interfaces: every index runs without harm on a scene
// without the classes and nodes the actions look for and on one with them; an action that does
// not promise a change leaves the scene as it was; what an action makes it frees again (the
// sanitizer's leak check at the end of the program covers that).

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/RefHolder.h"
#include "core/nodecollect.h"
#include "helper/TorvanesHelper.h"
#include "helper/debugactions.h"
#include "helper/loadreference.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/biped.h"
#include "sdk/control.h"
#include "sdk/fp.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/standardclasses.h"
#include "sdk/uirecorder.h"

namespace {

using reftest::ReferenceTest;

// Actions that change the scene on purpose, by interface. The others must leave it alone.
const std::set<int> kStaticChanges = {0, 24, 25, 26, 27, 28, 29, 30, 31, 32, 37, 38, 39, 40};
const std::set<int> kHelperChanges = {5, 9, 17, 18, 19, 20, 21};
// Timings with hundreds of thousands of repetitions: they run once, in their own test.
const std::set<int> kStaticLong = {5, 33};
const std::set<int> kHelperLong = {22, 23, 24, 25, 26, 29};

class DebugActionsTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        // The actions' message boxes and dialogs take their defaults.
        host::test::SetFailWhenUnanswered(false);
    }

    // Every node with its parent, object, controller, material and main properties, and every
    // reference with its records.
    std::wstring Fingerprint() {
        std::wostringstream out;
        const INodeTab nodes = CollectDescendants(ip->GetRootNode());
        for (int i = 0; i < nodes.Count(); ++i) {
            INode* n = nodes[i];
            const Point3 offset = n->GetObjOffsetPos();
            const Matrix3 tm = n->GetNodeTM(0);
            out << n->GetName() << L"<" << n->GetParentNode()->GetName() << L" "
                << n->GetObjectRef() << L" " << n->GetTMController() << L" " << n->GetMtl() << L" "
                << offset.x << L"," << offset.y << L"," << offset.z << L" " << tm.GetTrans().x
                << L"," << tm.GetTrans().y << L"," << tm.GetTrans().z << L" " << n->IsHidden()
                << n->IsFrozen() << L"\n";
        }
        const INodeTab helpers = GetTorvaneNodes();
        for (int h = 0; h < helpers.Count(); ++h) {
            TorvanesHelper* helper = GetTorvanesHelperOf(helpers[h]);
            out << helper->GetNodeName().data() << L":";
            for (int i = 0; i < helper->NumRefNodes(); ++i)
                out << L" " << helper->GetRefNode(i);
            for (int j = 0; j < helper->NumRefMaterials(); ++j)
                out << L" " << helper->GetRefMaterial(j);
            out << L" " << helper->GetNodesToDelete().Count() << L"\n";
        }
        return out.str();
    }

    // The nodes the actions look for: spheres with a material, a box, a camera, a biped, three
    // linked bones, three planes, Particle Flow items, and a loaded reference.
    void BuildScene() {
        const WStr file = WriteFile(L"street.max", [&] {
            Dummy(L"Lamp");
            Dummy(L"Bench");
        });
        street = AddHelper(file, L"Street");
        ASSERT_EQ(LoadReference(street), 1);
        auto make = [&](const wchar_t* name, SClass_ID sc, Class_ID id) {
            return ip->CreateObjectNode(
                static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id))), name);
        };
        make(L"Sphere001", SCLASS_GEOMOBJECT, SPHERE_CLASS_ID)->SetMtl(Material(L"Red"));
        make(L"Sphere002", SCLASS_GEOMOBJECT, SPHERE_CLASS_ID);
        make(L"Box001", SCLASS_GEOMOBJECT, BOX_CLASS_ID);
        ip->CreateObjectNode(host::NewFreeCamera(), L"Camera001");
        host::CreateBiped(WStr(L"Bip001"), 170.0f, Point3(0.0f, 0.0f, 0.0f));
        INode* bone = Dummy(L"Bone001");
        bone = Dummy(L"Bone002", bone);
        Dummy(L"Bone003", bone);
        for (const wchar_t* name : {L"Plane001", L"Plane002", L"Plane003"})
            make(name, SCLASS_GEOMOBJECT, BOX_CLASS_ID);
        make(L"PF Source 001", SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID);
        make(L"PF Source 002", SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID);
        make(L"Render 001", SCLASS_HELPER, PF_OPERATOR_CLASS_ID);
        make(L"Event 001", SCLASS_HELPER, PF_TEST_CLASS_ID);
    }

    // Runs every index of both interfaces but the long timings, and checks the promise.
    void RunAll() {
        TorvanesHelper* helper = street ? street : AddHelper(WStr(L"none.max"), L"Idle");
        for (int index = -1; index <= 60; ++index) {
            if (kStaticLong.count(index)) continue;
            SCOPED_TRACE(index);
            const std::wstring before = Fingerprint();
            RunStaticAction(index, nullptr, nullptr, 0, 0, 10.0f);
            if (!kStaticChanges.count(index)) {
                EXPECT_EQ(Fingerprint(), before) << "static";
            }
        }
        for (int index = -1; index <= 45; ++index) {
            if (kHelperLong.count(index)) continue;
            SCOPED_TRACE(index);
            const std::wstring before = Fingerprint();
            helper->Action(index, nullptr);
            if (!kHelperChanges.count(index)) {
                EXPECT_EQ(Fingerprint(), before) << "helper";
            }
        }
    }

    // A long timing of the helper's (helper true) or the static interface's.
    void RunLong(bool helper, int index) {
        BuildScene();
        const std::wstring before = Fingerprint();
        listener.clear();
        if (helper)
            street->Action(index, nullptr);
        else
            RunStaticAction(index, nullptr, nullptr, 0, 0, 0.0f);
        EXPECT_EQ(Fingerprint(), before);
        EXPECT_EQ(CountNodes(L"Chango"), 0);
        EXPECT_NE(listener.find(helper ? L"\nTimeA: " : L"Time"), std::wstring::npos);
    }

    TorvanesHelper* street = nullptr;
};

TEST_F(DebugActionsTest, EveryActionRunsOnASceneWithoutItsNodes) {
    RunAll();
    // Only the two actions that make a node did: a holder with ten empty slots and a helper.
    const INodeTab nodes = CollectDescendants(ip->GetRootNode());
    std::vector<std::wstring> names;
    for (int i = 0; i < nodes.Count(); ++i)
        names.push_back(nodes[i]->GetName());
    EXPECT_EQ(names.size(), 3u);
    INode* holder = nullptr;
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i]->GetObjectRef()->ClassID() == RefHolder::kClassID) holder = nodes[i];
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetObjectRef()->NumRefs(), 10);
    EXPECT_EQ(CountNodes(L"TorvanesHelper"), 1) << "named after the helper's class";
}

TEST_F(DebugActionsTest, EveryActionRunsOnASceneWithItsNodes) {
    BuildScene();
    RunAll();
    EXPECT_EQ(CountNodes(L"Sphere001"), 1);
    EXPECT_EQ(Find(L"Bone002")->GetParentNode(), Find(L"Bone001")) << "unlinked and linked again";
    EXPECT_EQ(Find(L"Bone003")->GetParentNode(), Find(L"Bone002"));
    EXPECT_EQ(Find(L"Plane001")->GetObjectRef(), Find(L"Plane003")->GetObjectRef());
}

// The long timings, one test each (of the node timings the two that cover every step): they
// free what they make and leave the scene as it was.
TEST_F(DebugActionsTest, TimingOfNodesMadeAndDeletedInOneBulkWithoutUndo) {
    RunLong(true, 22);
}
TEST_F(DebugActionsTest, TimingOfNodesDeletedOneByOneWithRedraws) {
    RunLong(true, 26);
}
TEST_F(DebugActionsTest, TimingOfRecordsMadeAndFreed) {
    RunLong(true, 29);
}
TEST_F(DebugActionsTest, TimingOfParticleViewResets) {
    RunLong(false, 5);
}
TEST_F(DebugActionsTest, TimingOfNodeQueries) {
    RunLong(false, 33);
}

TEST_F(DebugActionsTest, AnInterfaceIsDumpedWhateverTheIndex) {
    FPInterface* torvanes = GetCOREInterface(Interface_ID(0x9663DFA5, 0x4F273881));
    ASSERT_NE(torvanes, nullptr);
    RunStaticAction(99, nullptr, torvanes, 0, 0, 0.0f);
    const std::wstring head = L"\n\nInterface_ID(2523127717,1327970433)\n\nProperties:\n"
                              L"0 - ShowDuplicatedNamesWarning (23,24)\n"
                              L"1 - SaveTorvanesAsMerged (25,26)\n"
                              L"\nFunctions:\n0 - AddTorvane (0)\n1 - AddTorvaneDialog (1)\n";
    EXPECT_EQ(listener.substr(0, head.size()), head);
    EXPECT_NE(listener.find(L"\n21 - AdvancedReset (27)\n"), std::wstring::npos)
        << std::string(listener.begin(), listener.end());

    TorvanesHelper* helper = AddHelper(WStr(L"none.max"));
    listener.clear();
    auto* mixin =
        dynamic_cast<FPInterface*>(helper->GetInterface(Interface_ID(0x9663DFA5, 0x4F273879)));
    RunStaticAction(0, nullptr, mixin, 0, 0, 0.0f);
    EXPECT_EQ(listener, L"\n\nInterface_ID(2523127717,1327970425)\n\nProperties:\n"
                        L"\nFunctions:\n0 - Reload (0)\n1 - Unload (1)\n2 - Merge (2)\n"
                        L"3 - Dismiss (3)\n4 - Reset (4)\n5 - Overwrite (13)\n6 - SaveAs (14)\n"
                        L"7 - PrintData (5)\n8 - Action (6)\n9 - NumRefNodes (7)\n"
                        L"10 - GetRefNode (8)\n11 - NumRefMaterials (9)\n"
                        L"12 - GetRefMaterial (10)\n13 - GetNodes (11)\n14 - ShowDupNames (12)\n");
    EXPECT_EQ(CountNodes(L"TorvanesHelper"), 0) << "index 0 is not run";

    listener.clear();
    RunStaticAction(4, nullptr, nullptr, 0, 0, 0.0f);
    EXPECT_NE(listener.find(L": Torvanes - Interface_ID(-1771839579,1327970433)\n"),
              std::wstring::npos);
}

TEST_F(DebugActionsTest, TheBipedPrints) {
    BuildScene();
    listener.clear();
    street->Action(4, nullptr);
    EXPECT_EQ(listener, L"\nModes: 0, ");
    street->Action(5, nullptr);
    listener.clear();
    street->Action(4, nullptr);
    EXPECT_EQ(listener, L"\nModes: 1,  - FIGURE ON");

    listener.clear();
    street->Action(7, nullptr);
    int links = 0;
    for (std::size_t at = listener.find(L"\nLink: "); at != std::wstring::npos;
         at = listener.find(L"\nLink: ", at + 1))
        ++links;
    EXPECT_EQ(links, 30);

    // Every node of the rig once, found within the probed range beyond the counts.
    listener.clear();
    street->Action(0, nullptr);
    IBipMaster* master =
        static_cast<IBipMaster*>(Find(L"Bip001")->GetTMController()->GetInterface(I_BIPMASTER));
    int rigNodes = 0;
    for (int part = 0; part < master->GetMaxNodes(); ++part)
        for (int link = 0; link < master->GetMaxLinks(); ++link)
            rigNodes += master->GetNode(part, link) ? 1 : 0;
    int printed = 0;
    for (std::size_t at = listener.find(L"BipNode: "); at != std::wstring::npos;
         at = listener.find(L"BipNode: ", at + 1))
        ++printed;
    EXPECT_GT(rigNodes, 0);
    EXPECT_EQ(printed, rigNodes);
    EXPECT_NE(listener.find(L"BipNode: 0, 0, Bip001"), std::wstring::npos);

    listener.clear();
    street->Action(2, nullptr);
    EXPECT_EQ(listener, L"theNode: 0, 0, 0, Sphere001\ntheNode: 0, 0, 0, Box001\n"
                        L"theNode: 0, 0, 0, Camera001\n");
}

TEST_F(DebugActionsTest, TheSelectedNodesResetOneGroupEach) {
    BuildScene();
    INode* lamp = Find(L"Lamp");
    lamp->SetObjOffsetPos(Point3(1.0f, 0.0f, 0.0f));
    lamp->SetName(L"MyLamp");
    ip->SelectNode(lamp);
    RunStaticAction(31, nullptr, nullptr, 0, 0, 0.0f); // the base object: no such override
    RunStaticAction(30, nullptr, nullptr, 0, 0, 0.0f); // the transform
    ASSERT_EQ(street->Reload(), 1);
    INode* reloaded = Find(L"MyLamp");
    ASSERT_NE(reloaded, nullptr) << "the name stays";
    EXPECT_EQ(reloaded->GetObjOffsetPos(), Point3(0.0f, 0.0f, 0.0f)) << "the offset is reset";
}

TEST_F(DebugActionsTest, RecordsAreDroppedByPosition) {
    BuildScene();
    ASSERT_EQ(street->NumRefNodes(), 2);
    RunStaticAction(27, nullptr, nullptr, 0, 1, 0.0f);
    EXPECT_NE(street->GetRefNode(0), nullptr);
    EXPECT_EQ(street->NumRefNodes() == 1 || street->GetRefNode(1) == nullptr, true);
    RunStaticAction(27, nullptr, nullptr, 5, 0, 0.0f); // no such reference
    RunStaticAction(27, nullptr, nullptr, 0, 7, 0.0f); // no such record
    EXPECT_NE(street->GetRefNode(0), nullptr);
    RunStaticAction(25, nullptr, nullptr, 0, 0, 0.0f);
    EXPECT_EQ(street->NumRefNodes(), 0);
    EXPECT_EQ(GetRefNodeOf(Find(L"Lamp")), nullptr);
}

// ---- The name tests on "Sphere001" ------------------------------------------------------------

// Logs every schematic name it is given and keeps it as its base does.
template <class Base> class NameLog : public Base {
public:
    bool SvSetName(IGraphObjectManager* gom, IGraphNode* gNode, const WStr& name) override {
        given.push_back(name.str());
        return Base::SvSetName(gom, gNode, name);
    }
    std::vector<std::wstring> given;
};

class LoggedSphere : public NameLog<GeomObject> {
public:
    void GetClassName(WStr& s, bool) const override { s = L"Sphere"; }
};

// A transform controller that stays at the identity.
class LoggedTransform : public NameLog<Control> {
public:
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    void GetClassName(WStr& s, bool) const override { s = L"Fixed Transform"; }
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
        if (method == CTRL_ABSOLUTE) *static_cast<Matrix3*>(val) = Matrix3();
    }
    void SetValue(TimeValue, void*, int, GetSetMethod) override {}
};

TEST_F(DebugActionsTest, TheNameTestsGiveATemporaryNameAndPutTheOldOneBack) {
    BuildScene();
    auto* sphere = new LoggedSphere;
    INode* node = ip->CreateObjectNode(sphere, L"Tested");
    auto* transform = new LoggedTransform;
    ASSERT_TRUE(node->SetTMController(transform));
    transform->SvSetName(nullptr, nullptr, WStr(L"Mover"));
    transform->given.clear();
    // The sphere of the scene steps aside for the logged one.
    Find(L"Sphere001")->SetName(L"Other");
    node->SetName(L"Sphere001");

    struct Case {
        int index;
        Animatable* named;
        const std::vector<std::wstring>* given;
        Animatable* untouched;
        const wchar_t* name;
    };
    const Case cases[] = {
        {32, sphere, &sphere->given, transform, L"Sphere"},
        {33, transform, &transform->given, sphere, L"Mover"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::wstring before = Fingerprint();
        const WStr untouchedName = c.untouched->SvGetName(nullptr, nullptr, false);
        street->Action(c.index, nullptr);
        EXPECT_EQ(*c.given, (std::vector<std::wstring>{L"!!!", c.name}));
        EXPECT_EQ(c.named->SvGetName(nullptr, nullptr, false).str(), c.name);
        EXPECT_EQ(c.untouched->SvGetName(nullptr, nullptr, false), untouchedName);
        EXPECT_EQ(Fingerprint(), before);
    }
    EXPECT_EQ(transform->given.size(), 2u) << "the object test leaves the controller alone";

    // Without "Sphere001" both do nothing.
    node->SetName(L"Elsewhere");
    street->Action(32, nullptr);
    street->Action(33, nullptr);
    EXPECT_EQ(sphere->given.size(), 2u);
    EXPECT_EQ(transform->given.size(), 2u);
}

} // namespace
