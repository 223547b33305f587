// Moving references from old content to new by the class rules: which makers give their
// references up, parameter blocks by owner and parameter, the error text, notification, the
// test of counterpart animatables and the quiet replacement.

#include "core/transfer.h"

#include "blockowner.h"
#include "core/EmptyController.h"
#include "records/RefNode.h"
#include "scene_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/pfobject.h"
#include "support/message_listener.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

using coretest::BlockOwner;
using coretest::Item;

// A maker with n references whose superclass, Class_ID and own transfer answer a test sets.
class Maker : public ReferenceTarget {
public:
    Maker(SClass_ID sc, Class_ID cls, int n = 1) : sc_(sc), cls_(cls), refs_(n, nullptr) {}
    ~Maker() override { DeleteAllRefs(); }
    SClass_ID SuperClassID() override { return sc_; }
    Class_ID ClassID() override { return cls_; }
    void GetClassName(WStr& s, bool) const override { s = L"Maker"; }
    int NumRefs() override { return static_cast<int>(refs_.size()); }
    RefTargetHandle GetReference(int i) override { return refs_.at(static_cast<std::size_t>(i)); }
    BOOL MayTransferReference(int) override { return mayTransfer; }

    BOOL mayTransfer = TRUE;
    // Replacing a reference throws this (0: nothing, 1: a host exception, 2: another).
    int failure = 0;
    std::vector<bool> messagesOnWhenSet;
    // Runs once after the next non-null reference is set.
    std::function<void()> afterSet;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (t && failure == 1) throw MAXException(L"boom", 3);
        if (t && failure == 2) throw std::runtime_error("boom");
        messagesOnWhenSet.push_back(host::RefMsgsEnabled());
        refs_.at(static_cast<std::size_t>(i)) = t;
        if (t && afterSet) std::exchange(afterSet, nullptr)();
    }

private:
    SClass_ID sc_;
    Class_ID cls_;
    std::vector<ReferenceTarget*> refs_;
};

using Listener = testsupport::MessageListener;

class TransferTest : public coretest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        oldTarget = Keep(new Item);
        newTarget = Keep(new Item);
    }
    void TearDown() override {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            (*it)->DeleteMe();
        SceneFixture::TearDown();
    }
    template <class T> T* Keep(T* target) {
        target->SetAFlag(A_LOCK_TARGET);
        owned.push_back(target);
        return target;
    }
    Maker* NewMaker(SClass_ID sc, Class_ID cls, int n = 1) {
        Maker* m = Keep(new Maker(sc, cls, n));
        for (int i = 0; i < n; ++i)
            m->ReplaceReference(i, oldTarget);
        return m;
    }

    Item* oldTarget = nullptr;
    Item* newTarget = nullptr;
    std::vector<ReferenceTarget*> owned;
};

TEST_F(TransferTest, BothReferencesOfADependentMove) {
    Maker* m = NewMaker(SCLASS_REFMAKER, Class_ID(0x7e57, 1), 2);
    TransferDependents(oldTarget, newTarget, 0);
    EXPECT_EQ(m->GetReference(0), newTarget);
    EXPECT_EQ(m->GetReference(1), newTarget);
    EXPECT_EQ(oldTarget->NumDependents(), 0);
}

TEST_F(TransferTest, EveryDependentMovesWhileTheDependentsChangeUnderTheWalk) {
    const Class_ID cls(0x7e57, 1);
    Item* elsewhere = Keep(new Item);
    Maker* first = NewMaker(SCLASS_REFMAKER, cls);
    Maker* twice = NewMaker(SCLASS_REFMAKER, cls, 2);
    Maker* refusing = NewMaker(SCLASS_REFMAKER, cls);
    refusing->mayTransfer = FALSE;
    Maker* leaving = NewMaker(SCLASS_REFMAKER, cls);
    Maker* trigger = NewMaker(SCLASS_REFMAKER, cls); // newest: visited first
    Maker* late = Keep(new Maker(SCLASS_REFMAKER, cls));
    // Moving the first dependent takes a later one off the old target and brings a new one
    // to it.
    trigger->afterSet = [&] {
        leaving->ReplaceReference(0, elsewhere);
        late->ReplaceReference(0, oldTarget);
    };

    TransferDependents(oldTarget, newTarget, 1);

    for (Maker* m : {trigger, twice, first})
        for (int i = 0; i < m->NumRefs(); ++i)
            EXPECT_EQ(m->GetReference(i), newTarget);
    EXPECT_EQ(refusing->GetReference(0), oldTarget);
    EXPECT_EQ(leaving->GetReference(0), elsewhere);
    EXPECT_EQ(late->GetReference(0), oldTarget); // not a dependent when the walk began
    EXPECT_EQ(oldTarget->NumDependents(), 2);
    EXPECT_EQ(newTarget->NumDependents(), 3);
}

struct MakerCase {
    const char* name;
    SClass_ID sc;
    Class_ID cls;
    BOOL mayTransfer;
    bool moves;
};

void PrintTo(const MakerCase& c, std::ostream* os) {
    *os << c.name;
}

class MakerRules : public TransferTest, public ::testing::WithParamInterface<MakerCase> {};

TEST_P(MakerRules, DecideWhetherTheReferenceMoves) {
    const MakerCase& c = GetParam();
    Maker* m = NewMaker(c.sc, c.cls);
    m->mayTransfer = c.mayTransfer;
    EXPECT_EQ(ShouldTransferReference(oldTarget, m, 0), c.moves);
    TransferDependents(oldTarget, newTarget, 0);
    EXPECT_EQ(m->GetReference(0), c.moves ? newTarget : oldTarget);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, MakerRules,
    ::testing::Values(
        MakerCase{"PlainMoves", SCLASS_REFMAKER, Class_ID(0x7e57, 1), TRUE, true},
        MakerCase{"PlainRefusing", SCLASS_REFMAKER, Class_ID(0x7e57, 1), FALSE, false},
        MakerCase{"Matrix3Kept", SCLASS_CTRL_MATRIX3, Class_ID(0x78724378, 0x008a4fd9), TRUE,
                  false},
        MakerCase{"Matrix3KeptToo", SCLASS_CTRL_MATRIX3, Class_ID(0x21c71167, 0x692d0dd7), TRUE,
                  false},
        MakerCase{"Matrix3Other", SCLASS_CTRL_MATRIX3, Class_ID(0x78724378, 1), TRUE, true},
        MakerCase{"NodeRecord", 0x8663dfa6, Class_ID(1, 1), FALSE, true},
        MakerCase{"AnimRecord", 0x8663dfa8, Class_ID(1, 1), FALSE, true},
        MakerCase{"ContainerWithoutClass", SCLASS_REFTARGET_CONTAINER, Class_ID(0, 0), TRUE, false},
        MakerCase{"Container", SCLASS_REFTARGET_CONTAINER, Class_ID(0xA1692EDF, 0xD681173F), TRUE,
                  true},
        MakerCase{"ParticleSystem", SCLASS_GEOMOBJECT, Class_ID(0x74f93b02, 0x1eb34300), TRUE,
                  false},
        MakerCase{"Geometry", SCLASS_GEOMOBJECT, Class_ID(0x74f93b01, 0x1eb34300), TRUE, true},
        MakerCase{"ParticleParent", SCLASS_HELPER, Class_ID(0x74f93b01, 0x1eb34300), TRUE, false},
        MakerCase{"ParticleHelper", SCLASS_HELPER, Class_ID(0x74f93b07, 0x1eb34300), TRUE, false},
        MakerCase{"Helper", SCLASS_HELPER, Class_ID(0x74f93b04, 0x1eb34300), TRUE, true},
        MakerCase{"MakerWithoutClass", SCLASS_REFMAKER, Class_ID(0, 0), TRUE, false},
        MakerCase{"ListedMaker", SCLASS_REFMAKER, Class_ID(0x125a4394, 0x78fa5578), TRUE, false},
        MakerCase{"OtherSuperclassOfThatClass", SCLASS_CTRL_FLOAT, Class_ID(0x125a4394, 0x78fa5578),
                  TRUE, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlockCase {
    const char* name;
    SClass_ID ownerSc;
    Class_ID ownerCls;
    ParamID param;
    int item;
    bool moves;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockRules : public TransferTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockRules, DecideByOwnerThenByParameter) {
    const BlockCase& c = GetParam();
    auto* owner = Keep(new BlockOwner(c.ownerSc, c.ownerCls));
    IParamBlock2* pb = owner->Block();
    ASSERT_TRUE(pb->SetValue(c.param, 0, static_cast<ReferenceTarget*>(oldTarget), c.item));
    const int ref = pb->GetRefNum(c.param, c.item);
    ASSERT_GE(ref, 0);
    ASSERT_EQ(pb->GetReference(ref), oldTarget);
    EXPECT_EQ(ShouldTransferReference(oldTarget, pb, ref), c.moves);
    TransferDependents(oldTarget, newTarget, 0);
    EXPECT_EQ(pb->GetReference(ref), c.moves ? newTarget : oldTarget);
}

constexpr Class_ID kPlainOwner(0x7e57, 20);

INSTANTIATE_TEST_SUITE_P(
    Owners, BlockRules,
    ::testing::Values(
        BlockCase{"NamedParameter", SCLASS_REFMAKER, kPlainOwner, coretest::kTarget, 0, true},
        BlockCase{"ReadOnlyParameter", SCLASS_REFMAKER, kPlainOwner, coretest::kLocked, 0, false},
        BlockCase{"UnnamedParameter", SCLASS_REFMAKER, kPlainOwner, coretest::kUnnamed, 0, false},
        BlockCase{"TableItem", SCLASS_REFMAKER, kPlainOwner, coretest::kList, 1, true},
        BlockCase{"UnaccountedReference", SCLASS_REFMAKER, kPlainOwner, coretest::kHidden, 0,
                  false},
        // Owners whose blocks give every reference up.
        BlockCase{"Matrix3Owner", SCLASS_CTRL_MATRIX3, Class_ID(0x78724378, 0x12345),
                  coretest::kLocked, 0, true},
        BlockCase{"PositionOwner", SCLASS_CTRL_POSITION, Class_ID(0x2019, 7), coretest::kUnnamed, 0,
                  true},
        BlockCase{"OtherPositionOwner", SCLASS_CTRL_POSITION, Class_ID(0x2018, 7),
                  coretest::kUnnamed, 0, false},
        BlockCase{"RotationOwner", SCLASS_CTRL_ROTATION, Class_ID(0x2021, 0), coretest::kLocked, 0,
                  true},
        BlockCase{"ParticleSource", SCLASS_GEOMOBJECT, Class_ID(0x50320c9a, 0), coretest::kLocked,
                  0, true},
        BlockCase{"ParticleEngine", SCLASS_HELPER, Class_ID(0x74f93b03, 0x1eb34300),
                  coretest::kLocked, 0, true},
        BlockCase{"LinkedXForm", SCLASS_OSMODIFIER, Class_ID(0xc4d33, 0), coretest::kLocked, 0,
                  true},
        // Particle helpers that never give references up, whatever the parameter.
        BlockCase{"ParticleHelperB07", SCLASS_HELPER, Class_ID(0x74f93b07, 0x1eb34300),
                  coretest::kTarget, 0, false},
        BlockCase{"ParticleHelperB04", SCLASS_HELPER, Class_ID(0x74f93b04, 0x1eb34300),
                  coretest::kTarget, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A helper with a block that may be a Particle Flow object.
class FlowHelper : public HelperObject {
public:
    FlowHelper(bool isFlow, Class_ID cls) : isFlow_(isFlow), cls_(cls) {
        ReplaceReference(0, CreateParameterBlock2(&coretest::BlockOwnerDesc(), this));
    }
    ~FlowHelper() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return cls_; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block_ : nullptr; }
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == PFOBJECT_INTERFACE && isFlow_ ? &flow_ : HelperObject::GetInterface(id);
    }
    using HelperObject::GetInterface;
    IParamBlock2* Block() const { return block_; }

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) block_ = static_cast<IParamBlock2*>(t);
    }

private:
    struct Flow : BaseInterface {
        Interface_ID GetID() override { return PFOBJECT_INTERFACE; }
    } flow_;
    bool isFlow_;
    Class_ID cls_;
    IParamBlock2* block_ = nullptr;
};

TEST_F(TransferTest, BlockOfAParticleFlowHelperGivesItsReferencesUp) {
    struct Case {
        bool isFlow;
        Class_ID cls;
        bool moves;
    };
    const Case cases[] = {
        {true, PF_PARENT_CLASS_ID, true},
        // Without the interface the read-only parameter keeps its reference.
        {false, PF_PARENT_CLASS_ID, false},
        // These two keep their references although they are Particle Flow objects.
        {true, PF_HELPER_B07_CLASS_ID, false},
        {true, PF_HELPER_B04_CLASS_ID, false},
    };
    for (const Case& c : cases) {
        auto* owner = Keep(new FlowHelper(c.isFlow, c.cls));
        IParamBlock2* pb = owner->Block();
        ASSERT_TRUE(pb->SetValue(coretest::kLocked, 0, static_cast<ReferenceTarget*>(oldTarget)));
        EXPECT_EQ(ShouldTransferReference(oldTarget, pb, pb->GetRefNum(coretest::kLocked)),
                  c.moves);
    }
}

TEST_F(TransferTest, BlockWithoutOwnerKeepsItsReferences) {
    IParamBlock2* pb = CreateParameterBlock2(&coretest::BlockOwnerDesc(), nullptr);
    Keep(pb);
    ASSERT_TRUE(pb->SetValue(coretest::kTarget, 0, static_cast<ReferenceTarget*>(oldTarget)));
    const int ref = pb->GetRefNum(coretest::kTarget);
    EXPECT_FALSE(ShouldTransferReference(oldTarget, pb, ref));
    TransferDependents(oldTarget, newTarget, 0);
    EXPECT_EQ(pb->GetReference(ref), oldTarget);
}

TEST_F(TransferTest, ControllerOfAnAnimatableParameterMoves) {
    auto* owner = Keep(new BlockOwner(SCLASS_REFMAKER, kPlainOwner));
    IParamBlock2* pb = owner->Block();
    Control* oldCtrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* newCtrl = Keep(host::NewDefaultController(SCLASS_CTRL_FLOAT));
    ASSERT_TRUE(pb->SetController(coretest::kAmount, 0, oldCtrl));
    TransferDependents(oldCtrl, newCtrl, 0);
    EXPECT_EQ(pb->GetController(coretest::kAmount), newCtrl);
}

TEST_F(TransferTest, NotificationFollowsOnlyWhenAsked) {
    NewMaker(SCLASS_REFMAKER, Class_ID(0x7e57, 1));
    Listener listener(newTarget);
    TransferDependents(oldTarget, newTarget, 0);
    EXPECT_TRUE(listener.heard.empty());

    NewMaker(SCLASS_REFMAKER, Class_ID(0x7e57, 1));
    TransferDependents(oldTarget, newTarget, 1);
    using Heard = std::vector<std::pair<RefMessage, PartID>>;
    EXPECT_EQ(listener.heard, (Heard{{0x102, 0x800037ff}, {0x50, 0x800037ff}}));
}

TEST_F(TransferTest, FailureNamesTheVisitedDependentsAndKeepsWhatMoved) {
    Maker* broken = NewMaker(SCLASS_REFMAKER, Class_ID(0x7e57, 2));
    broken->failure = 1;
    Maker* moved = NewMaker(SCLASS_REFMAKER, Class_ID(0x7e57, 3)); // newest: visited first
    // The last block owner examined is named in the text.
    auto* owner = Keep(new BlockOwner(SCLASS_CTRL_POSITION, Class_ID(0x2011, 5)));
    ShouldTransferReference(oldTarget, owner->Block(), 0);
    try {
        TransferDependents(oldTarget, newTarget, 1);
        FAIL() << "no error";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        const std::wstring start = L"Error Transferring Node References\nDependents:\nMaker(";
        EXPECT_EQ(text.substr(0, start.size()), start);
        EXPECT_NE(text.find(L"ClassID:(32343,3)\nMaker("), std::wstring::npos);
        EXPECT_NE(text.find(L"ClassID:(32343,2)\nLatest Pblock2 Owner: SuperClassID:36875 "
                            L"ClassID: (8209,5)\n\nboom"),
                  std::wstring::npos)
            << std::string(text.begin(), text.end());
        EXPECT_EQ(e.error_code, 0);
    }
    EXPECT_EQ(moved->GetReference(0), newTarget);
    EXPECT_EQ(broken->GetReference(0), oldTarget);
}

TEST_F(TransferTest, OtherFailuresHaveNoCause) {
    NewMaker(SCLASS_REFMAKER, Class_ID(0x7e57, 2))->failure = 2;
    try {
        TransferDependents(oldTarget, newTarget, 0);
        FAIL() << "no error";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        EXPECT_EQ(text.find(L"\n\n"), std::wstring::npos);
        EXPECT_NE(text.find(L"\nLatest Pblock2 Owner: "), std::wstring::npos);
    }
}

TEST_F(TransferTest, QuietReplacementTurnsMessagesBackOn) {
    Maker* m = NewMaker(SCLASS_REFMAKER, Class_ID(0x7e57, 1));
    m->messagesOnWhenSet.clear();
    Listener listener(newTarget);
    EXPECT_EQ(ReplaceReferenceQuietly(m, 0, newTarget), REF_SUCCEED);
    EXPECT_EQ(m->GetReference(0), newTarget);
    EXPECT_EQ(m->messagesOnWhenSet, (std::vector<bool>{false}));
    EXPECT_TRUE(host::RefMsgsEnabled());

    m->failure = 1;
    EXPECT_THROW(ReplaceReferenceQuietly(m, 0, oldTarget), MAXException);
    EXPECT_TRUE(host::RefMsgsEnabled());
    EXPECT_EQ(m->GetReference(0), newTarget);
}

// An animatable that answers the capability queries a test sets.
class Counterpart : public ReferenceTarget {
public:
    Counterpart(SClass_ID sc, Class_ID cls) : sc_(sc), cls_(cls) {}
    SClass_ID SuperClassID() override { return sc_; }
    Class_ID ClassID() override { return cls_; }
    BOOL CanCopyAnim() override { return copies; }
    BOOL AcceptsTransferredAnim() override { return acceptsAnim; }
    BOOL AcceptsTransferredRefs() override { return acceptsRefs; }
    BOOL copies = TRUE, acceptsAnim = TRUE, acceptsRefs = TRUE;

private:
    SClass_ID sc_;
    Class_ID cls_;
};

TEST_F(TransferTest, CounterpartsMustBeOfOneClassAndAccept) {
    Counterpart a(SCLASS_CTRL_FLOAT, Class_ID(1, 1));
    Counterpart b(SCLASS_CTRL_FLOAT, Class_ID(1, 1));
    Counterpart other(SCLASS_CTRL_FLOAT, Class_ID(1, 2));
    EXPECT_TRUE(CanTransferReferences(&a, &b, nullptr));
    EXPECT_FALSE(CanTransferReferences(&a, &other, nullptr));
    EXPECT_FALSE(CanTransferReferences(nullptr, &b, nullptr));
    EXPECT_FALSE(CanTransferReferences(&a, nullptr, nullptr));
    b.acceptsAnim = FALSE;
    EXPECT_FALSE(CanTransferReferences(&a, &b, nullptr));
    b.acceptsAnim = TRUE;
    b.acceptsRefs = FALSE;
    EXPECT_FALSE(CanTransferReferences(&a, &b, nullptr));
    b.acceptsRefs = TRUE;
    // One that refuses copying animation but is not a listed class still may.
    a.copies = FALSE;
    EXPECT_TRUE(CanTransferReferences(&a, &b, nullptr));
}

TEST_F(TransferTest, NothingMovesOntoARecord) {
    // Records refuse what other counterparts of their class accept.
    auto* oldRecord = Keep(new RefNode(TRUE));
    auto* newRecord = Keep(new RefNode(TRUE));
    EXPECT_FALSE(CanTransferReferences(oldRecord, newRecord, nullptr));
    auto* oldCtrl = Keep(new EmptyController());
    auto* newCtrl = Keep(new EmptyController());
    EXPECT_TRUE(CanTransferReferences(oldCtrl, newCtrl, nullptr));
}

struct ListedCase {
    SClass_ID sc;
    Class_ID cls;
};

class ListedCounterparts : public TransferTest, public ::testing::WithParamInterface<ListedCase> {};

TEST_P(ListedCounterparts, MayMoveOnlyInsideTheListedOwnersBlock) {
    Counterpart a(GetParam().sc, GetParam().cls);
    Counterpart b(GetParam().sc, GetParam().cls);
    a.copies = FALSE;
    auto* listedOwner = Keep(new BlockOwner(SCLASS_REFMAKER, Class_ID(0x848361cb, 0x913cc083)));
    auto* otherOwner = Keep(new BlockOwner(SCLASS_REFMAKER, Class_ID(0x848361cb, 0)));
    EXPECT_TRUE(CanTransferReferences(&a, &b, listedOwner->Block()));
    EXPECT_FALSE(CanTransferReferences(&a, &b, otherOwner->Block()));
    EXPECT_FALSE(CanTransferReferences(&a, &b, nullptr));
    EXPECT_FALSE(CanTransferReferences(&a, &b, listedOwner)); // the owner itself is no block
    a.copies = TRUE;
    EXPECT_TRUE(CanTransferReferences(&a, &b, otherOwner->Block()));
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ListedCounterparts,
    ::testing::Values(ListedCase{SCLASS_CTRL_FLOAT, Class_ID(0x72930021, 0x06951211)},
                      ListedCase{SCLASS_CTRL_POINT3, Class_ID(0x69f672c0, 0x27927afa)},
                      ListedCase{SCLASS_CTRL_ROTATION, Class_ID(0x19357028, 0x428c5294)}));

} // namespace
