// Walks over dependents on small real scenes: an object under stacked derived objects and
// holders, a look-at controller, layers of the scene and loose ones.

#include "core/dependents.h"

#include "core/classinstances.h"
#include "scene_fixture.h"
#include "sdk/control.h"
#include "sdk/layer.h"

#include <ostream>
#include <string>

namespace {

// A transform controller of the look-at class: reference 0 is the node it looks at.
class LookAtForTest : public Control {
public:
    explicit LookAtForTest(INode* target) { ReplaceReference(0, target); }
    ~LookAtForTest() override { DeleteAllRefs(); }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    Class_ID ClassID() override { return Class_ID(0x2006, 0); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
    void GetValue(TimeValue, void*, Interval&, GetSetMethod) override {}
    void SetValue(TimeValue, void*, int, GetSetMethod) override {}

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) target_ = t;
    }

private:
    ReferenceTarget* target_ = nullptr;
};

class DependentsTest : public coretest::SceneFixture {};

TEST_F(DependentsTest, NodeIsFoundThroughDerivedObjectsAndHolders) {
    Object* base = host::NewDummyObject();
    IDerivedObject* lower = CreateDerivedObject(base);
    auto* holder = new PassThroughHolder(SCLASS_HOLDER_A, lower);
    IDerivedObject* upper = CreateDerivedObject(holder);
    INode* node = ip->CreateObjectNode(upper, L"stacked");

    EXPECT_EQ(FindNodeOfObject(base), node);
    EXPECT_EQ(FindNodeOfObject(holder), node);
    EXPECT_EQ(FindNodeOfObject(upper), node);
    EXPECT_FALSE(HasNodeDependent(base));
    EXPECT_TRUE(HasNodeDependent(upper));

    RefMakerTab all;
    ReferenceMaker* before = node;
    all.Append(1, &before); // appended to, not cleared
    CollectDependents(base, &all);
    ASSERT_GE(all.Count(), 6);
    EXPECT_EQ(all[0], node);
    EXPECT_EQ(all[1], base);
    EXPECT_EQ(all[2], lower);
    EXPECT_EQ(all[3], holder);
    EXPECT_EQ(all[4], upper);
    EXPECT_EQ(all[5], node);
}

struct BetweenCase {
    const char* name;
    SClass_ID between; // the superclass of what sits between the object and its node
    bool found;
};

void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << c.name;
}

class NodeBehindTest : public DependentsTest, public ::testing::WithParamInterface<BetweenCase> {};

// Only derived objects and the two holder superclasses lead from an object to its node; a
// node behind any other dependent does not show the object.
TEST_P(NodeBehindTest, OnlyHoldersOfAnObjectLeadToItsNode) {
    Object* base = host::NewDummyObject();
    auto* between = new PassThroughHolder(GetParam().between, base);
    INode* node = ip->CreateObjectNode(between, L"behind");
    EXPECT_EQ(FindNodeOfObject(base), GetParam().found ? node : nullptr);
    EXPECT_EQ(FindNodeOfObject(between), node);
}

INSTANTIATE_TEST_SUITE_P(Between, NodeBehindTest,
                         ::testing::Values(BetweenCase{"HolderA", SCLASS_HOLDER_A, true},
                                           BetweenCase{"HolderB", SCLASS_HOLDER_B, true},
                                           BetweenCase{"Geometry", SCLASS_GEOMOBJECT, false},
                                           BetweenCase{"Helper", SCLASS_HELPER, false},
                                           BetweenCase{"Shape", SCLASS_SHAPE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DependentsTest, ObjectWithoutNodeFindsNone) {
    Object* loose = host::NewDummyObject();
    IDerivedObject* derived = CreateDerivedObject(loose);
    EXPECT_EQ(FindNodeOfObject(loose), nullptr);
    EXPECT_FALSE(HasNodeDependent(derived));
    derived->DeleteMe();
}

TEST_F(DependentsTest, NodeBehindALookAtController) {
    INode* target = Dummy(L"target");
    INode* camera = Dummy(L"camera");
    EXPECT_EQ(FindNodeViaClass2006Dependent(target), nullptr);
    ASSERT_TRUE(camera->SetTMController(new LookAtForTest(target)));
    EXPECT_EQ(FindNodeViaClass2006Dependent(target), camera);
    EXPECT_EQ(FindNodeViaClass2006Dependent(camera), nullptr);
}

TEST_F(DependentsTest, OnlyLayersOfTheSceneAreInTheLayerManagersDependents) {
    ILayer* layer = ip->GetLayerManager()->CreateLayer(L"Walls");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(IsInSceneLayerDependents(layer));
    EXPECT_TRUE(IsInSceneLayerDependents(ip->GetLayerManager()->GetLayer(0)));
    EXPECT_FALSE(IsInSceneLayerDependents(Dummy(L"box")));
    ILayer* loose = host::NewLayer(L"Loose");
    EXPECT_FALSE(IsInSceneLayerDependents(loose));
    loose->DeleteMe();
}

TEST_F(DependentsTest, ClassInstancesInCreationOrder) {
    INode* a = Omni(L"a");
    Dummy(L"d");
    INode* b = Omni(L"b");
    const AnimatableTab lights = GetClassInstances(SCLASS_LIGHT);
    ASSERT_EQ(lights.Count(), 2);
    EXPECT_EQ(lights[0], a->GetObjectRef());
    EXPECT_EQ(lights[1], b->GetObjectRef());
    EXPECT_EQ(GetClassInstances(SCLASS_LIGHT, OMNI_LIGHT_CLASS_ID).Count(), 2);
    EXPECT_EQ(GetClassInstances(SCLASS_LIGHT, DUMMY_CLASS_ID).Count(), 0);
    const AnimatableTab helpers = GetClassInstances(SCLASS_HELPER, DUMMY_CLASS_ID);
    ASSERT_EQ(helpers.Count(), 1);
    EXPECT_EQ(helpers[0]->ClassID(), DUMMY_CLASS_ID);
}

} // namespace
