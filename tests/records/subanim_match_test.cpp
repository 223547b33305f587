// The snapshot of a record's sub-animatable tree and its re-match: custom attributes inserted
// into and removed from a material's container renumber the records behind them, and the walk
// that makes records stops 99 levels deep.

#include <string>

#include "core/codes.h"
#include "core/opstate.h"
#include "records/RefMaterial.h"
#include "records_fixture.h"
#include "refanim/RefAnim.h"
#include "sdk/custattrib.h"
#include "sdk/notify.h"
#include "sdk/scenehost.h"

namespace {

using namespace recordstest;

class AttribForTest : public CustAttrib {
public:
    explicit AttribForTest(std::wstring name) : name_(std::move(name)) {}
    Class_ID ClassID() override { return Class_ID(0x7e57ca77, 1); }
    const wchar_t* GetName(bool) override { return name_.c_str(); }

private:
    std::wstring name_;
};

struct Seen {
    std::vector<int> numbers;
    std::vector<std::wstring> names;
    int state;
    int code;
    Animatable* anim;
};

std::vector<Seen> Records(RefBase* record) {
    std::vector<Seen> out;
    Tab<RefAnim*> list = record->GetRefAnims();
    for (int i = 0; i < list.Count(); ++i) {
        RefAnim* r = list[i];
        if (!r) continue;
        Seen s{{}, {}, r->GetOverriddenState(), r->GetTypeCode(), r->GetAnim()};
        Tab<int> numbers = r->GetPathByNumber();
        for (int k = 0; k < numbers.Count(); ++k)
            s.numbers.push_back(numbers[k]);
        const NamePath names = r->GetPath();
        for (int k = 0; k < names.Count(); ++k)
            s.names.push_back(names[k].str());
        out.push_back(std::move(s));
    }
    return out;
}

// The record that tracks anim, or null.
const Seen* Tracking(const std::vector<Seen>& seen, Animatable* anim) {
    for (const Seen& s : seen)
        if (s.anim == anim) return &s;
    return nullptr;
}

class SubAnimMatch : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        material = NewMaterial(L"Wood");
        material->AllocCustAttribContainer();
        container = material->GetCustAttribContainer();
        ASSERT_NE(container, nullptr);
        for (const wchar_t* name : {L"A", L"B", L"C"}) {
            attribs.push_back(new AttribForTest(name));
            container->AppendCustAttrib(attribs.back());
        }
        record = new RefMaterial(material, nullptr);
    }
    void TearDown() override {
        record->DeleteMe();
        RecordsFixture::TearDown();
    }
    // The host's report of a custom-attribute edit, as the helper forwards it.
    void ReportStructureChange() { material->NotifyDependents(FOREVER, 213, RefMsgForward213); }

    Mtl* material = nullptr;
    ICustAttribContainer* container = nullptr;
    std::vector<CustAttrib*> attribs;
    RefMaterial* record = nullptr;
};

const std::vector<int> kContainer = {1, 0};

std::vector<int> At(int n) {
    std::vector<int> path = kContainer;
    path.push_back(n);
    return path;
}

TEST_F(SubAnimMatch, EveryAttributeHasARecordAtItsPlace) {
    const auto seen = Records(record);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Seen* s = Tracking(seen, attribs[static_cast<std::size_t>(i)]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->numbers, At(i + 1));
        EXPECT_EQ(s->names.back(), std::wstring(1, static_cast<wchar_t>(L'A' + i)));
        EXPECT_EQ(s->names.front(), L"Material");
        EXPECT_EQ(s->state, 0);
    }
}

TEST_F(SubAnimMatch, AnAttributeInsertedInTheMiddleShiftsTheOnesAboveIt) {
    auto* inserted = new AttribForTest(L"X");
    ASSERT_TRUE(container->InsertCustAttrib(1, inserted));
    ReportStructureChange();

    const auto seen = Records(record);
    EXPECT_EQ(Tracking(seen, attribs[0])->numbers, At(1));
    EXPECT_EQ(Tracking(seen, attribs[1])->numbers, At(3));
    EXPECT_EQ(Tracking(seen, attribs[2])->numbers, At(4));
    EXPECT_EQ(Tracking(seen, attribs[1])->names.back(), L"B");
    const Seen* added = Tracking(seen, inserted);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->numbers, At(2));
    EXPECT_EQ(added->names.back(), L"X");
    EXPECT_EQ(added->state, REFANIM_ADDED);
    EXPECT_EQ(added->code, 0x30007);

    // The snapshot follows, so the same report again changes nothing.
    const std::size_t count = seen.size();
    ReportStructureChange();
    EXPECT_EQ(Records(record).size(), count);
}

TEST_F(SubAnimMatch, AnAttributeRemovedLeavesARemovedRecordAndShiftsTheOnesAbove) {
    container->RemoveCustAttrib(1);
    ReportStructureChange();

    const auto seen = Records(record);
    EXPECT_EQ(Tracking(seen, attribs[0])->numbers, At(1));
    EXPECT_EQ(Tracking(seen, attribs[2])->numbers, At(2));
    int removed = 0;
    for (const Seen& s : seen) {
        if (!(s.state & REFANIM_REMOVED)) continue;
        ++removed;
        EXPECT_EQ(s.numbers, At(2));
        EXPECT_EQ(s.names.back(), L"B");
        EXPECT_EQ(s.anim, nullptr);
        EXPECT_EQ(s.code, 0x30007);
    }
    EXPECT_EQ(removed, 1);
    for (const Seen& s : seen)
        EXPECT_FALSE(s.anim && s.names.back() == L"B") << "B's own record is dropped";
}

TEST_F(SubAnimMatch, TwoAttributesAddedAtOnceLeaveTheRecordsAlone) {
    const auto before = Records(record);
    container->InsertCustAttrib(0, new AttribForTest(L"X"));
    container->InsertCustAttrib(0, new AttribForTest(L"Y"));
    ReportStructureChange();
    const auto after = Records(record);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].numbers, before[i].numbers);
}

TEST_F(SubAnimMatch, AKstudioMatDataAttributeGetsNoRecordButStillShiftsTheOthers) {
    auto* kstudio = new AttribForTest(L"KstudioMatData");
    container->InsertCustAttrib(0, kstudio);
    ReportStructureChange();
    const auto seen = Records(record);
    EXPECT_EQ(Tracking(seen, kstudio), nullptr);
    EXPECT_EQ(Tracking(seen, attribs[0])->numbers, At(2));
    EXPECT_EQ(Tracking(seen, attribs[2])->numbers, At(4));
}

TEST_F(SubAnimMatch, ChangesReportedWhileLoadingWaitForTheEndOfTheOperation) {
    SetOperationState(OpLoad);
    for (int i = 0; i < 3; ++i)
        material->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    SetOperationState(OpIdle);
    EXPECT_TRUE(record->IsRebuildPending());
    EXPECT_EQ(host::test::RegisteredNotificationCount(OperationEndNotification), 1);
    BroadcastNotification(OperationEndNotification);
    EXPECT_FALSE(record->IsRebuildPending());
    EXPECT_EQ(host::test::RegisteredNotificationCount(OperationEndNotification), 0);
}

TEST(SubAnimMatchCases, AContainerThatAppearsGivesItsFirstAttributeARecord) {
    LoadTorvanes();
    host::test::ResetSceneForTest();
    auto* material = static_cast<Mtl*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    auto* record = new RefMaterial(material, nullptr);
    const std::size_t before = Records(record).size();

    material->AllocCustAttribContainer();
    auto* first = new AttribForTest(L"First");
    material->GetCustAttribContainer()->AppendCustAttrib(first);
    material->GetCustAttribContainer()->AppendCustAttrib(new AttribForTest(L"Second"));
    material->NotifyDependents(FOREVER, 213, RefMsgForward213);

    const auto seen = Records(record);
    EXPECT_EQ(seen.size(), before + 1);
    const Seen* added = Tracking(seen, first);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->numbers, At(1));
    EXPECT_EQ(added->state, REFANIM_ADDED);
    record->DeleteMe();
    host::test::ResetSceneForTest();
}

// ---- The depth limit ----

// One link of a chain of nested sub-animatables (not references: the chain is the test's).
class Link : public ReferenceTarget {
public:
    explicit Link(Link* next) : next_(next) {}
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    Class_ID ClassID() override { return Class_ID(0x7e57ca77, 2); }
    int NumSubs() override { return next_ ? 1 : 0; }
    Animatable* SubAnim(int i) override { return i == 0 ? next_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return WStr(L"next"); }

private:
    Link* next_;
};

TEST(SubAnimDepth, TheBuildStopsNinetyNineLevelsDeep) {
    LoadTorvanes();
    std::vector<std::unique_ptr<Link>> chain;
    Link* next = nullptr;
    for (int i = 0; i < 150; ++i) {
        chain.push_back(std::make_unique<Link>(next));
        next = chain.back().get();
    }
    // The chain is the test's: the record must not free its head.
    next->SetAFlag(A_LOCK_TARGET);
    auto* record = new RefBase(FALSE);
    record->ReplaceReference(0, next);
    record->BuildSubAnimTree();

    int depth = 0;
    SubAnimSnapshot::Node node = record->GetSubAnimTree();
    ASSERT_TRUE(node);
    while (node.NumChildren() > 1 && node.Child(1).Anim()) {
        node = node.Child(1);
        ++depth;
    }
    EXPECT_EQ(depth, 99);
    // The deepest stored level has nothing below it, not even an empty entry.
    EXPECT_EQ(node.NumChildren(), 0);
    for (int i = 0; i < record->NumRefAnims(); ++i) {
        if (auto* r = static_cast<RefAnim*>(record->GetRefAnim(i))) {
            EXPECT_LE(r->GetPathByNumber().Count(), 99);
        }
    }
    record->DeleteMe();
}

} // namespace
