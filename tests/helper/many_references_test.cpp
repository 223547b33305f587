// A shot of many references: what a load merges, what the material library holds afterwards,
// which lights keep listing referenced nodes across a reload of all, and the names new helpers
// get are what walks over the whole scene give, with the same file referenced many times,
// nodes and materials of one name, and nested references.

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/dependents.h"
#include "core/names.h"
#include "core/nodecollect.h"
#include "core/settings.h"
#include "helper/TorvanesHelper.h"
#include "helper/TorvanesInterface.h"
#include "helper/bracket.h"
#include "helper/loadreference.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"

// A namespace of its own: the folder compiles as one unit.
namespace manyrefs {

using reftest::ReferenceTest;
using Names = std::vector<std::wstring>;

Names NamesOf(const INodeTab& nodes) {
    Names names;
    for (int i = 0; i < nodes.Count(); ++i)
        names.push_back(nodes[i]->GetName());
    return names;
}

Names LibraryNames() {
    Names names;
    MtlBaseLib* library = host::GetSceneMtls();
    for (int i = 0; i < library->Count(); ++i)
        names.push_back((*library)[i] ? (*library)[i]->GetName().str() : L"<none>");
    return names;
}

class ManyReferences : public ReferenceTest {
protected:
    // Nodes of one name are the point here: their warning stays away.
    void SetUp() override {
        ReferenceTest::SetUp();
        SetShowDuplicatedNamesWarning(0);
    }
    void TearDown() override {
        SetShowDuplicatedNamesWarning(1);
        ReferenceTest::TearDown();
    }
    // A material named name, put in the scene's library, that a new dummy named user wears.
    Mtl* LibraryMaterial(const wchar_t* name, const wchar_t* user) {
        Mtl* mtl = Material(name);
        Dummy(user)->SetMtl(mtl);
        host::GetSceneMtls()->Add(mtl);
        return mtl;
    }
    // "Box" (material "Wood") with the children "Twin" and "Twin" (material "Paint"), and a
    // second top node "Twin".
    WStr TwinsFile() {
        return WriteFile(L"twins.max", [&] {
            INode* box = Dummy(L"Box");
            box->SetMtl(Material(L"Wood"));
            Mtl* paint = Material(L"Paint");
            Dummy(L"Twin", box)->SetMtl(paint);
            Dummy(L"Twin", box)->SetMtl(paint);
            Dummy(L"Twin");
        });
    }
    // "InnerBox" (material "Wood") with "InnerChild" below it.
    WStr InnerFile() {
        return WriteFile(L"inner.max", [&] {
            INode* box = Dummy(L"InnerBox");
            box->SetMtl(Material(L"Wood"));
            Dummy(L"InnerChild", box);
        });
    }
    // "OuterBox" (material "Wood") and two nested references to the inner file, the second of
    // which deletes "InnerChild" again when it loads.
    WStr OuterFile(const WStr& inner) {
        return WriteFile(L"outer.max", [&] {
            Dummy(L"OuterBox")->SetMtl(Material(L"Wood"));
            AddHelper(inner, L"NestedA");
            TorvanesHelper* second = AddHelper(inner, L"NestedB");
            auto* name = new WStr(L"InnerChild");
            second->EditNodesToDelete().Append(1, &name);
        });
    }
    TorvanesHelper* Loaded(const WStr& file, const wchar_t* name = L"Ref") {
        TorvanesHelper* helper = AddHelper(file, name);
        EXPECT_EQ(::LoadReference(helper), 1);
        return helper;
    }
    static MaxSDK::AssetManagement::AssetUser MainFile(TorvanesHelper* helper) {
        return helper->GetBlock()->GetAssetUser(kHelperFileName);
    }
};

// ---- The merged nodes -----------------------------------------------------------------------

struct MergeCase {
    const char* name;
    // The file merged, and what the scene holds before (other references loaded, local nodes).
    enum class File { Twins, Outer } file;
    int sameFileLoaded;
    bool localTwins;
};

class MergedNodes : public ManyReferences, public ::testing::WithParamInterface<MergeCase> {};

// The merged list is every node that is in the scene afterwards and was not before, in the
// order of a depth-first walk of the scene: what marking every node before the merge and
// walking every node after it gave.
TEST_P(MergedNodes, AreTheNewNodesOfTheSceneInItsOrder) {
    const MergeCase& c = GetParam();
    const WStr file = c.file == MergeCase::File::Twins ? TwinsFile() : OuterFile(InnerFile());
    if (c.localTwins) {
        Dummy(L"Twin");
        Dummy(L"Box", Dummy(L"Twin"));
    }
    for (int i = 0; i < c.sameFileLoaded; ++i)
        Loaded(file, L"Earlier");
    TorvanesHelper* helper = AddHelper(file);
    const INodeTab before = CollectDescendants(ip->GetRootNode());
    const std::unordered_set<INode*> old(before.Addr(0), before.Addr(0) + before.Count());

    INodeTab merged;
    ASSERT_EQ(MergeFileIntoScene(helper, MainFile(helper), merged), 1);

    INodeTab expected;
    const INodeTab after = CollectDescendants(ip->GetRootNode());
    for (int i = 0; i < after.Count(); ++i)
        if (INode* node = after[i]; !old.contains(node)) expected.Append(1, &node);
    ASSERT_GT(expected.Count(), 0);
    EXPECT_EQ(NamesOf(merged), NamesOf(expected));
    ASSERT_EQ(merged.Count(), expected.Count());
    for (int i = 0; i < merged.Count(); ++i)
        EXPECT_EQ(merged[i], expected[i]) << i;
}

const MergeCase kMergeCases[] = {
    {"into_an_empty_scene", MergeCase::File::Twins, 0, false},
    {"beside_nodes_of_the_same_names", MergeCase::File::Twins, 0, true},
    {"the_same_file_loaded_three_times_before", MergeCase::File::Twins, 3, true},
    {"nested_references_one_deleting_a_node", MergeCase::File::Outer, 0, false},
    {"nested_references_loaded_twice_before", MergeCase::File::Outer, 2, false},
};

INSTANTIATE_TEST_SUITE_P(Shots, MergedNodes, ::testing::ValuesIn(kMergeCases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) {
                             return std::string(info.param.name);
                         });

// The nested load's own merge inside the outer one lists only its nodes; the outer load ends
// with the content of both nested references (one child deleted again) in its records.
TEST_F(ManyReferences, NestedLoadsEndWithTheContentOfBoth) {
    const WStr outer = OuterFile(InnerFile());
    TorvanesHelper* helper = Loaded(outer);
    EXPECT_EQ(CountNodes(L"NestedA") + CountNodes(L"NestedB"), 0);
    EXPECT_EQ(CountNodes(L"InnerBox"), 2);
    EXPECT_EQ(CountNodes(L"InnerChild"), 1);
    EXPECT_EQ(helper->NumRefNodes(), 4);
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        EXPECT_EQ(helper->GetRefNode(i)->GetHelper(), helper);
}

// ---- The material library -------------------------------------------------------------------

// After a load the library holds the materials it held before that nodes use, in their order,
// then the load's new materials under names the library does not hold yet.
TEST_F(ManyReferences, TheLibraryKeepsItsUsedMaterialsInOrderThenTakesTheNewOnes) {
    const WStr twins = TwinsFile();
    MtlBaseLib* library = host::GetSceneMtls();
    LibraryMaterial(L"Wood", L"UsesFirst");
    library->Add(Material(L"Unused"));
    LibraryMaterial(L"Paint", L"UsesSecond");
    TorvanesHelper* a = Loaded(twins, L"A");
    EXPECT_EQ(LibraryNames(), (Names{L"Wood", L"Paint", L"Wood001", L"Paint001"}));
    Loaded(twins, L"B");
    EXPECT_EQ(LibraryNames(),
              (Names{L"Wood", L"Paint", L"Wood001", L"Paint001", L"Wood002", L"Paint002"}));

    // A reload: the first reference's materials lost their nodes with the unload and leave
    // before the new ones come.
    ASSERT_EQ(a->Reload(), 1);
    EXPECT_EQ(LibraryNames(),
              (Names{L"Wood", L"Paint", L"Wood002", L"Paint002", L"Wood001", L"Paint001"}));
    // A reference of the same file, loaded many times over.
    for (int i = 0; i < 3; ++i)
        Loaded(twins, L"More");
    EXPECT_EQ(library->Count(), 12);
    for (int i = 0; i < library->Count(); ++i)
        EXPECT_TRUE(HasNodeDependent((*library)[i])) << i;
}

// Nested loads meet an empty library, as the outer load's own merge does: the names the
// materials of every level get are given by the outermost load alone.
TEST_F(ManyReferences, NestedLoadsMeetAnEmptyLibrary) {
    const WStr outer = OuterFile(InnerFile());
    LibraryMaterial(L"Wood", L"Local");
    Loaded(outer);
    EXPECT_EQ(LibraryNames(), (Names{L"Wood", L"Wood001", L"Wood002", L"Wood003"}));
    EXPECT_EQ(WStr(Find(L"OuterBox")->GetMtl()->GetName()).str(), L"Wood001");
}

// A library with an empty entry is emptied for the merge and refilled with its used
// materials, as before.
TEST_F(ManyReferences, ALibraryWithAnEmptyEntryKeepsItsUsedMaterials) {
    const WStr twins = TwinsFile();
    MtlBaseLib* library = host::GetSceneMtls();
    LibraryMaterial(L"Used", L"User");
    Mtl* gone = Material(L"Gone");
    library->Add(gone);
    library->Add(Material(L"Last"));
    Dummy(L"LastUser")->SetMtl(static_cast<Mtl*>((*library)[2]));
    gone->DeleteMe();
    ASSERT_EQ(library->Count(), 3);
    ASSERT_EQ((*library)[1], nullptr);
    Loaded(twins);
    EXPECT_EQ(LibraryNames(), (Names{L"Used", L"Last", L"Wood", L"Paint"}));
}

// ---- Lights ---------------------------------------------------------------------------------

// "Lamp" and "Local" list the node of a later reference; a reload of all references in one
// operation gives that reference's new node back to both lights, as a reload of each does: the
// light that an earlier reload of the operation merged anew counts.
TEST_F(ManyReferences, LightsListALaterReferencesNodeAfterAReloadOfAll) {
    const WStr lamp = WriteFile(L"lamp.max", [&] {
        Dummy(L"Stand");
        ip->CreateObjectNode(host::NewOmniLight(), L"Lamp");
    });
    const WStr box = WriteFile(L"box.max", [&] { Dummy(L"Box"); });
    for (bool inOneOperation : {true, false}) {
        SCOPED_TRACE(inOneOperation);
        host::test::ResetSceneForTest();
        TorvanesHelper* lit = Loaded(lamp, L"Lit");
        TorvanesHelper* boxed = Loaded(box, L"Boxed");
        INode* local = ip->CreateObjectNode(host::NewOmniLight(), L"Local");
        auto listOf = [&](const wchar_t* name) {
            return static_cast<LightObject*>(Find(name)->GetObjectRef())->GetExclList();
        };
        listOf(L"Lamp")->AddNode(Find(L"Box"));
        listOf(L"Local")->AddNode(Find(L"Box"));
        ASSERT_EQ(local, Find(L"Local"));
        for (int round = 0; round < 2; ++round) {
            if (inOneOperation) BeginOperation();
            ASSERT_EQ(lit->Reload(), 1);
            ASSERT_EQ(boxed->Reload(), 1);
            if (inOneOperation) EndOperation();
            for (const wchar_t* light : {L"Lamp", L"Local"}) {
                ExclList* list = listOf(light);
                ASSERT_EQ(list->Count(), 1) << light;
                EXPECT_EQ((*list)[0], Find(L"Box")) << light;
            }
        }
    }
}

// ---- Helper names ---------------------------------------------------------------------------

// The name the scene walk gives: the proposal, counted up past every helper node's name.
WStr NameFromTheSceneWalk(const WStr& proposal) {
    const INodeTab helpers = GetTorvaneNodes();
    std::unordered_set<std::wstring> taken;
    for (int i = 0; i < helpers.Count(); ++i)
        taken.insert(helpers[i]->GetName());
    WStr name = proposal;
    while (taken.contains(name.str()))
        IncrementNameSuffix(name);
    return name;
}

// Helpers added for the same file many times are numbered as the scene walk numbers them; a
// helper node below another node, one renamed, one deleted and a helper below a modifier
// count as the walk counts them.
TEST_F(ManyReferences, HelperNamesAreThoseTheSceneWalkGives) {
    const WStr twins = TwinsFile();
    Names added;
    for (int i = 0; i < 4; ++i)
        added.push_back(AddTorvane(twins, WStr(), FALSE, TRUE, FALSE, FALSE)->GetName());
    // The files' names start with the test's own name.
    const std::wstring base = added[0];
    auto named = [&](const wchar_t* suffix) { return base + suffix; };
    EXPECT_EQ(added, (Names{base, named(L"001"), named(L"002"), named(L"003")}));
    INode* holder = Dummy(L"Holder");
    holder->AttachChild(Find(named(L"001").c_str()), FALSE);
    Find(named(L"002").c_str())->SetName(L"renamed");
    ip->DeleteNode(Find(base.c_str()));
    TorvanesHelper* wrapped = AddHelper(twins, named(L"004").c_str());
    INode* wrappedNode = Find(named(L"004").c_str());
    IDerivedObject* stack = CreateDerivedObject(wrapped);
    wrappedNode->SetObjectRef(stack);
    for (const std::wstring& proposal : {base, named(L"001"), named(L"002"), named(L"004"),
                                         std::wstring(L"renamed"), std::wstring(L"Holder")}) {
        SCOPED_TRACE(proposal);
        EXPECT_EQ(MakeUniqueTorvaneName(WStr(proposal.c_str())).str(),
                  NameFromTheSceneWalk(WStr(proposal.c_str())).str());
    }
    EXPECT_EQ(MakeUniqueTorvaneName(WStr(base.c_str())).str(), base);
    EXPECT_EQ(MakeUniqueTorvaneName(WStr(named(L"001").c_str())).str(), named(L"002"));
    EXPECT_EQ(MakeUniqueTorvaneName(WStr(L"renamed")).str(), L"renamed001");
    EXPECT_EQ(std::wstring(AddTorvane(twins, WStr(), FALSE, TRUE, FALSE, FALSE)->GetName()), base);
}

} // namespace manyrefs
