// Local dependency: which dependents make an animatable locally dependent, the answer cached on
// the animatable for one collect stamp, collect's LocDep bit, and the LocDep record class.

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "fixture.h"
#include "records/RefNode.h"
#include "refanim/RefAnimLocDep.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "testanims.h"

namespace refanimtest {
namespace {

// A record whose helper's collect stamp the test sets.
class StampedRecord : public RefAnim {
public:
    int GetHelperStamp() override { return stamp; }
    int stamp = 1;
};

class LocDepTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        asker = new StampedRecord();
        keep = new RefHolder(1);
        keep->ReplaceReference(0, asker);
        ip->CreateObjectNode(keep, L"keep");
    }
    // Gives node a node record, as a reference's merged nodes have.
    void MarkReferenced(INode* node) {
        auto* holder = new RefHolder(1);
        holder->ReplaceReference(0, new RefNode(node, nullptr));
        ip->CreateObjectNode(holder, L"records");
    }
    StampedRecord* asker = nullptr;
    RefHolder* keep = nullptr;
};

TEST_F(LocDepTest, ALocalNodeMakesItsObjectLocallyDependent) {
    Object* obj = host::NewDummyObject();
    INode* node = ip->CreateObjectNode(obj, L"local");
    EXPECT_TRUE(asker->ComputeLocDep(obj));
    LocDepFlag* flag = asker->FindLocDepFlag(obj);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Result, 1);
    EXPECT_EQ(flag->Stamp, 1);

    // A referenced node (it has a node record) does not count.
    Object* refd = host::NewDummyObject();
    MarkReferenced(ip->CreateObjectNode(refd, L"referenced"));
    EXPECT_FALSE(asker->ComputeLocDep(refd));
    (void)node;
}

TEST_F(LocDepTest, TheAnswerIsCachedForOneStamp) {
    Object* obj = host::NewDummyObject();
    EXPECT_FALSE(asker->ComputeLocDep(obj));
    INode* node = ip->CreateObjectNode(obj, L"late");
    EXPECT_FALSE(asker->ComputeLocDep(obj)) << "the same collect pass: the cached answer";
    auto* twin = new StampedRecord();
    keep->SetNumRefs(2);
    keep->ReplaceReference(1, twin);
    EXPECT_FALSE(twin->ComputeLocDep(obj)) << "every record of the pass gets the same answer";
    asker->stamp = 2;
    EXPECT_TRUE(asker->ComputeLocDep(obj)) << "a new pass walks again";
    EXPECT_EQ(asker->FindLocDepFlag(obj)->Stamp, 2);
    EXPECT_EQ(obj->aprops.Count(), 1) << "one flag per animatable";
    (void)node;
}

TEST_F(LocDepTest, DependentsCountThroughWhatTheyHold) {
    Control* ctrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    auto* user = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 41));
    user->Slots(1);
    user->Hold(0, ctrl);
    EXPECT_FALSE(asker->ComputeLocDep(ctrl)) << "a maker that nothing local holds";

    // Once a local node holds the maker, the controller is local through it.
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, user);
    ip->CreateObjectNode(holder, L"user");
    asker->stamp = 2;
    EXPECT_TRUE(asker->ComputeLocDep(ctrl)) << "through two makers to a local node";
    EXPECT_TRUE(asker->FindLocDepFlag(user)->Result) << "each one on the way keeps its answer";
}

TEST_F(LocDepTest, OtherRecordsCountOnlyWhileTheyTrulyHoldIt) {
    Control* ctrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    auto* twin = new RefAnim();
    twin->SetAnim(ctrl);
    keep->SetNumRefs(2);
    keep->ReplaceReference(1, twin);
    const struct {
        BYTE state;
        bool local;
    } cases[] = {{0, false},
                 {REFANIM_LOCDEP, false},
                 {REFANIM_ADDED, false},
                 {REFANIM_MODIFIED, true},
                 {REFANIM_REPLACED, true}};
    for (const auto& c : cases) {
        twin->SetOverriddenState(c.state);
        ++asker->stamp;
        EXPECT_EQ(asker->ComputeLocDep(ctrl) != FALSE, c.local) << int(c.state);
    }
    // The asking record itself never keeps its animatable local by its own LocDep bit.
    twin->SetOverriddenState(0);
    asker->SetAnim(ctrl);
    asker->SetOverriddenState(REFANIM_LOCDEP);
    ++asker->stamp;
    EXPECT_FALSE(asker->ComputeLocDep(ctrl));
    asker->Collect(nullptr);
    EXPECT_EQ(asker->GetOverriddenState(), 0) << "collect clears the bit that no longer holds";
}

TEST_F(LocDepTest, CustomAttributesCountThroughTheirOwner) {
    auto makeAttrib = [] {
        return static_cast<CustAttrib*>(
            host::CreateInstance(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID));
    };
    Object* localObj = host::NewDummyObject();
    ip->CreateObjectNode(localObj, L"local");
    CustAttrib* attrib = makeAttrib();
    host::AppendCustAttrib(localObj, attrib);
    EXPECT_TRUE(asker->ComputeLocDep(attrib)) << "its container's owner is local";

    auto* loose = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 44));
    CustAttrib* other = makeAttrib();
    host::AppendCustAttrib(loose, other);
    EXPECT_FALSE(asker->ComputeLocDep(other)) << "an owner that nothing local holds";
    loose->MaybeAutoDelete();
}

TEST_F(LocDepTest, ScriptHoldersMakeListedClassesLocal) {
    const Class_ID listed[] = {Class_ID(0xc80, 0), Class_ID(0xee448b23, 0),
                               Class_ID(0x8d73b8aa, 0x90f2ee71), Class_ID(0x17356912, 0),
                               Class_ID(0x7e57, 45)};
    for (const Class_ID& id : listed) {
        auto* a = new TestControl(SCLASS_CTRL_FLOAT, id);
        auto* script = new TestAnim(SCLASS_REFMAKER, Class_ID(0x2222, 0));
        script->Slots(1);
        script->Hold(0, a);
        ++asker->stamp;
        // A holder of another class counts only through what holds it (nothing here).
        EXPECT_EQ(asker->ComputeLocDep(a) != FALSE, id.PartA() != 0x7e57) << std::hex << id.PartA();
        script->MaybeAutoDelete();
    }

    // The ignored class is skipped even when something local holds it.
    Control* ctrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    auto* ignored = new TestAnim(SCLASS_REFMAKER, Class_ID(0x55293bb4, 0x4ad13dad));
    ignored->Slots(1);
    ignored->Hold(0, ctrl);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, ignored);
    ip->CreateObjectNode(holder, L"ignored");
    ++asker->stamp;
    EXPECT_FALSE(asker->ComputeLocDep(ctrl));
}

TEST_F(LocDepTest, ACycleOfDependentsEnds) {
    auto* a = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 47));
    auto* b = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 48));
    auto* holder = new RefHolder(1); // not in the scene
    holder->ReplaceReference(0, a);
    a->Slots(1);
    b->Slots(1);
    a->Hold(0, b);
    b->Hold(0, a);
    EXPECT_FALSE(asker->ComputeLocDep(a));
    b->Hold(0, nullptr);
    holder->MaybeAutoDelete();
}

TEST_F(LocDepTest, TheLocDepRecordFollowsItsAnimatableAndIsNeverModified) {
    INode* oldNode = ip->CreateObjectNode(host::NewDummyObject(), L"old");
    Control* old = oldNode->GetTMController();
    auto* r = new RefAnimLocDep();
    r->SetPath(Names({L"TM"}));
    r->SetPathByNumber(Numbers({3}), FALSE);
    r->SetAnim(old);
    MarkReferenced(oldNode);
    auto* owner = new TestOwner(oldNode);
    owner->Add(r);
    keep->SetNumRefs(2);
    keep->ReplaceReference(1, owner);

    Matrix3 tm;
    tm.SetTrans(Point3(1, 2, 3));
    old->SetValue(0, &tm);
    EXPECT_EQ(r->GetOverriddenState(), 0) << "changes never mark it";
    EXPECT_TRUE(r->IsBaseKind(0));
    EXPECT_EQ(r->GetTypeCode(), 0x3000c);
    EXPECT_EQ(r->GetTypeName(), WStr(L"RefAnimLocDep"));

    // Something local holds the controller: collect keeps it and the override moves the
    // holder onto the reloaded controller.
    auto* local = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 49));
    local->Slots(1);
    local->Hold(0, old);
    auto* localHolder = new RefHolder(1);
    localHolder->ReplaceReference(0, local);
    ip->CreateObjectNode(localHolder, L"localHolder");
    r->Collect(oldNode);
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_LOCDEP);

    INode* newNode = ip->CreateObjectNode(host::NewDummyObject(), L"new");
    SetOperationState(OpLoad);
    r->Override(newNode);
    SetOperationState(OpIdle);
    EXPECT_EQ(r->GetAnim(), newNode->GetTMController());
    EXPECT_EQ(local->GetReference(0), newNode->GetTMController());

    // A path that no longer resolves keeps the animatable and bits.
    r->SetPath(Names({L"Gone"}));
    r->Override(newNode);
    EXPECT_EQ(r->GetAnim(), newNode->GetTMController());
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_LOCDEP);

    auto* copy = static_cast<RefAnim*>(CloneRefHierarchy(r));
    EXPECT_EQ(copy->ClassID(), RefAnimLocDep::kClassID);
    EXPECT_NE(copy->GetAnim(), nullptr) << "it holds its animatable while LocDep is set";
    EXPECT_EQ(r->CheckTarget(0), 0);
    EXPECT_EQ(r->GetOverriddenState(), 0);
    local->Slots(0);
    copy->MaybeAutoDelete();
}

} // namespace
} // namespace refanimtest
