// The container helper, the Data Channel and Bevel Profile modifiers, the Boolean compound
// objects and named custom attributes: what they answer, the messages they send, and that a
// scene file keeps them.

#include <gtest/gtest.h>

#include <vector>

#include "host/files/scenefiles.h"
#include "sdk/bevelprofile.h"
#include "sdk/booleans.h"
#include "sdk/containerhelper.h"
#include "sdk/custattrib.h"
#include "sdk/datachannel.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/object.h"
#include "sdk/paramattrib.h"
#include "sdk/refmessages.h"
#include "sdk/scenehost.h"

namespace {

// Logs (target, message, part) of what reaches it from the targets it holds.
class Listener : public ReferenceMaker {
public:
    explicit Listener(std::vector<ReferenceTarget*> targets) : refs_(targets.size(), nullptr) {
        for (std::size_t i = 0; i < targets.size(); ++i)
            ReplaceReference(static_cast<int>(i), targets[i]);
    }
    ~Listener() override { DeleteAllRefs(); }
    int NumRefs() override { return static_cast<int>(refs_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle t, PartID& part, RefMessage m,
                               BOOL) override {
        heard.push_back({t, m, part});
        return REF_STOP;
    }
    struct Heard {
        ReferenceTarget* target;
        RefMessage message;
        PartID part;
    };
    std::vector<Heard> heard;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = t;
    }

private:
    std::vector<ReferenceTarget*> refs_;
};

template <class T> T* Make(SClass_ID sc, const Class_ID& id) {
    return static_cast<T*>(static_cast<Animatable*>(GetCOREInterface()->CreateInstance(sc, id)));
}

ReferenceTarget* NewDummy() {
    return host::NewDummyObject();
}

class CompoundStandIns : public filetest::SceneFileTest {
protected:
    // Saves the scene, resets it and loads it back; the node of name afterwards.
    INode* RoundTrip(const wchar_t* name) {
        const std::wstring path = PathOf(L"standins.tvh");
        EXPECT_TRUE(ip->SaveToFile(path.c_str()));
        ip->ResetScene(TRUE);
        EXPECT_TRUE(ip->LoadFromFile(path.c_str()));
        return ip->GetINodeByName(name);
    }
    // A node over a derived object holding mod on a dummy.
    INode* Stacked(const wchar_t* name, Modifier* mod) {
        IDerivedObject* derived = CreateDerivedObject(host::NewDummyObject());
        derived->AddModifier(mod);
        return ip->CreateObjectNode(derived, name);
    }
    static Modifier* TopModifier(INode* node) {
        auto* d = node ? dynamic_cast<IDerivedObject*>(node->GetObjectRef()) : nullptr;
        return d && d->NumModifiers() > 0 ? d->GetModifier(0) : nullptr;
    }
};

TEST_F(CompoundStandIns, TheContainerLogsItsInterfaceCallsAndReportsEdits) {
    auto* container = Make<HelperObject>(SCLASS_HELPER, CONTAINER_HELPER_CLASS_ID);
    ip->CreateObjectNode(container, L"C");
    auto* fpi = dynamic_cast<FPInterface*>(container->GetInterface(CONTAINER_HELPER_INTERFACE));
    ASSERT_NE(fpi, nullptr);
    host::test::ClearContainerHelperCalls();
    container->GetParamBlock(0)->SetValue(CONTAINER_PARAM_SETTING, 0, 4);
    fpi->Invoke(CONTAINER_FN_OP_A);
    FPValue answer;
    fpi->Invoke(CONTAINER_FN_QUERY_C, answer);
    EXPECT_EQ(answer.type, TYPE_BOOL);
    EXPECT_TRUE(answer.b);
    container->GetParamBlock(0)->SetValue(CONTAINER_PARAM_QUERY_ANSWER, 0, 0);
    fpi->Invoke(CONTAINER_FN_QUERY_C, answer);
    EXPECT_FALSE(answer.b);
    fpi->Invoke(CONTAINER_FN_OP_B);
    EXPECT_EQ(host::test::ContainerHelperCalls(),
              (std::vector<std::wstring>{L"opA 4", L"queryC 4", L"queryC 4", L"opB 4"}));
    EXPECT_EQ(fpi->Invoke(7), FPS_NO_SUCH_FUNCTION);

    Listener listener({container});
    container->GetParamBlock(0)->SetValue(CONTAINER_PARAM_SETTING, 0, 5);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back().message, REFMSG_CHANGE);
    listener.DeleteAllRefs();

    INode* loaded = RoundTrip(L"C");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetObjectRef()->ClassID(), CONTAINER_HELPER_CLASS_ID);
    EXPECT_EQ(loaded->GetObjectRef()->GetParamBlock(0)->GetInt(CONTAINER_PARAM_SETTING, 0), 5);
    host::test::ClearContainerHelperCalls();
}

TEST_F(CompoundStandIns, ARemovedDataChannelOperatorStaysAsADeletedEntry) {
    auto* mod = Make<Modifier>(SCLASS_OSMODIFIER, DATA_CHANNEL_CLASS_ID);
    INode* node = Stacked(L"D", mod);
    ReferenceTarget* a = NewDummy();
    ReferenceTarget* b = NewDummy();
    ASSERT_TRUE(host::SetDataChannelOperator(mod, 0, a));
    ASSERT_TRUE(host::SetDataChannelOperator(mod, 1, b));
    EXPECT_FALSE(host::SetDataChannelOperator(mod, 3, a)) << "no gap";
    IParamBlock2* pb = mod->GetParamBlock(0);
    EXPECT_EQ(pb->Count(DATA_CHANNEL_OPERATORS), 2);
    EXPECT_EQ(pb->GetLocalName(DATA_CHANNEL_OPERATORS, 0), WStr(L"operators"));

    Listener listener({mod});
    theHold.Begin();
    ASSERT_TRUE(host::RemoveDataChannelOperator(mod, 0));
    theHold.Accept(L"remove");
    EXPECT_FALSE(host::RemoveDataChannelOperator(mod, 2));
    EXPECT_EQ(pb->GetLocalName(DATA_CHANNEL_OPERATORS, 0), WStr(L"Deleted"));
    EXPECT_EQ(pb->GetLocalName(DATA_CHANNEL_OPERATORS, 1), WStr(L"operators"));
    EXPECT_EQ(pb->GetReferenceTarget(DATA_CHANNEL_OPERATORS, 0, 0), nullptr);
    EXPECT_EQ(pb->Count(DATA_CHANNEL_OPERATORS), 2) << "the entry stays";
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back().message, REFMSG_CHANGE);
    listener.DeleteAllRefs();

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->GetLocalName(DATA_CHANNEL_OPERATORS, 0), WStr(L"operators"));
    EXPECT_EQ(pb->GetReferenceTarget(DATA_CHANNEL_OPERATORS, 0, 0), a);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(pb->GetLocalName(DATA_CHANNEL_OPERATORS, 0), WStr(L"Deleted"));

    ip->CreateObjectNode(static_cast<Object*>(b), L"B");
    (void)node;
    Modifier* loaded = TopModifier(RoundTrip(L"D"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->ClassID(), DATA_CHANNEL_CLASS_ID);
    IParamBlock2* lpb = loaded->GetParamBlock(0);
    EXPECT_EQ(lpb->Count(DATA_CHANNEL_OPERATORS), 2);
    EXPECT_EQ(lpb->GetLocalName(DATA_CHANNEL_OPERATORS, 0), WStr(L"Deleted"));
    EXPECT_EQ(lpb->GetReferenceTarget(DATA_CHANNEL_OPERATORS, 0, 1),
              ip->GetINodeByName(L"B")->GetObjectRef());
}

// Parameter edits and changes of references 1 and 2 reach their own dependents first, then the
// modifier relays one change with every part; a change of reference 3 is not relayed.
TEST_F(CompoundStandIns, TheBevelProfileRelaysItsInputsAfterTheirOwnDependents) {
    auto* mod = Make<Modifier>(SCLASS_OSMODIFIER, BEVEL_PROFILE_CLASS_ID);
    Stacked(L"Bev", mod);
    ReferenceTarget* inputs[4] = {mod->GetReference(0), NewDummy(), NewDummy(), NewDummy()};
    ASSERT_NE(inputs[0], nullptr);
    EXPECT_EQ(mod->NumRefs(), 4);
    EXPECT_EQ(mod->NumSubs(), 1) << "only the block is a sub-animatable";
    for (int i = 1; i < 4; ++i)
        mod->ReplaceReference(i, inputs[i]);
    EXPECT_EQ(mod->GetParamBlock(0)->GetInt(BEVEL_PROFILE_KEEP_OUTLINE, 0), 1);

    struct Case {
        int input;
        bool relayed;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.input);
        Listener listener({inputs[c.input], mod});
        if (c.input == 0)
            mod->GetParamBlock(0)->SetValue(BEVEL_PROFILE_HEIGHT, 0, 3.0f + float(c.input));
        else
            inputs[c.input]->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        ASSERT_FALSE(listener.heard.empty());
        EXPECT_EQ(listener.heard.front().target, inputs[c.input])
            << "the input's own message first";
        std::vector<Listener::Heard> fromMod;
        for (const auto& h : listener.heard)
            if (h.target == mod) fromMod.push_back(h);
        ASSERT_EQ(fromMod.size(), c.relayed ? 1u : 0u);
        if (c.relayed) {
            EXPECT_EQ(fromMod[0].message, REFMSG_CHANGE);
            EXPECT_EQ(fromMod[0].part, PART_ALL);
        }
        listener.DeleteAllRefs();
    }

    Modifier* loaded = TopModifier(RoundTrip(L"Bev"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->ClassID(), BEVEL_PROFILE_CLASS_ID);
    EXPECT_NE(loaded->GetReference(0), nullptr);
    for (int i = 1; i < 4; ++i) {
        ASSERT_NE(loaded->GetReference(i), nullptr) << "the inputs are saved with it";
        EXPECT_EQ(loaded->GetReference(i)->SuperClassID(), SCLASS_HELPER) << "a dummy";
    }
}

struct BooleanKind {
    const wchar_t* label;
    SClass_ID sc;
    Class_ID id;
    int first;
    Interface_ID iface;
    FunctionID soloFn;
    FunctionID offFn;
};

class BooleanStandIns : public CompoundStandIns,
                        public ::testing::WithParamInterface<BooleanKind> {};

TEST_P(BooleanStandIns, OperandsStatesAndMessages) {
    const BooleanKind& k = GetParam();
    auto* b = Make<Object>(k.sc, k.id);
    ip->CreateObjectNode(b, L"Bool");
    ReferenceTarget* a = NewDummy();
    ReferenceTarget* c = NewDummy();
    EXPECT_EQ(host::AddBooleanOperand(b, a, L"Left"), 0);
    EXPECT_EQ(host::AddBooleanOperand(b, c, L"Right"), 1);
    EXPECT_EQ(host::NumBooleanOperands(b), 2);
    EXPECT_EQ(b->NumSubs(), k.first + 4);
    EXPECT_EQ(b->SubAnim(k.first), a);
    EXPECT_EQ(b->SubAnim(k.first + 2), c);
    EXPECT_EQ(b->SubAnimName(k.first + 2), WStr(L"Right"));
    // The operands' objects are the items of block 0's reference table, not the object's own
    // references.
    IParamBlock2* pb = b->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(b->GetReference(0), pb);
    EXPECT_EQ(b->SubAnim(0), pb);
    EXPECT_EQ(pb->GetReference(pb->GetRefNum(BOOLEAN_OPERANDS, 1)), c);
    EXPECT_EQ(b->SubNumToRefNum(k.first + 2), -1);
    EXPECT_EQ(host::GetBooleanOperandObject(b, 0), a);

    Listener listener({b});
    theHold.Begin();
    EXPECT_TRUE(host::SetBooleanOperandActive(b, 1, false));
    EXPECT_TRUE(host::SetBooleanSoloIndex(b, 0));
    theHold.Accept(L"states");
    EXPECT_FALSE(host::SetBooleanOperandActive(b, 2, false));
    EXPECT_FALSE(host::SetBooleanSoloIndex(b, 5));
    EXPECT_TRUE(host::SetBooleanOperandName(b, 0, L"Cutter"));
    EXPECT_EQ(b->SubAnimName(k.first), WStr(L"Cutter"));
    ReferenceTarget* d = NewDummy();
    EXPECT_TRUE(host::SetBooleanOperandObject(b, 1, d));
    std::vector<RefMessage> messages;
    for (const auto& h : listener.heard)
        if (h.message == REFMSG_CHANGE || h.message == REFMSG_BOOLEAN_OPERAND_REPLACED)
            messages.push_back(h.message);
    EXPECT_EQ(messages, (std::vector<RefMessage>{REFMSG_CHANGE, REFMSG_CHANGE,
                                                 REFMSG_BOOLEAN_OPERAND_REPLACED}));
    listener.DeleteAllRefs();

    auto* fpi = dynamic_cast<FPInterface*>(b->GetInterface(k.iface));
    const Interface_ID other = k.iface == BOOLEAN_GEOMETRY_INTERFACE ? BOOLEAN_SHAPE_INTERFACE
                                                                     : BOOLEAN_GEOMETRY_INTERFACE;
    EXPECT_EQ(b->GetInterface(other), nullptr);
    if (k.iface == Interface_ID()) {
        EXPECT_EQ(b->GetInterface(BOOLEAN_GEOMETRY_INTERFACE), nullptr);
        EXPECT_EQ(b->GetInterface(BOOLEAN_SHAPE_INTERFACE), nullptr);
    } else {
        ASSERT_NE(fpi, nullptr);
        auto offOf = [&](int i) {
            BOOL off = 2;
            FPParams params{FPValue::Index(i), FPValue::BoolRef(&off)};
            EXPECT_EQ(fpi->Invoke(k.offFn, &params), FPS_OK);
            return off;
        };
        EXPECT_EQ(offOf(0), FALSE);
        EXPECT_EQ(offOf(1), TRUE);
        int solo = 7;
        FPParams params{FPValue::IntRef(&solo)};
        EXPECT_EQ(fpi->Invoke(k.soloFn, &params), FPS_OK);
        EXPECT_EQ(solo, 0);
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(offOf(1), FALSE) << "undone";
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(offOf(1), TRUE) << "redone";
    }
    ip->CreateObjectNode(static_cast<Object*>(d), L"D");

    INode* loaded = RoundTrip(L"Bool");
    ASSERT_NE(loaded, nullptr);
    Object* lb = loaded->GetObjectRef();
    ASSERT_EQ(lb->ClassID(), k.id);
    EXPECT_EQ(host::NumBooleanOperands(lb), 2);
    EXPECT_EQ(lb->SubAnimName(k.first), WStr(L"Cutter"));
    EXPECT_EQ(lb->SubAnim(k.first + 2), ip->GetINodeByName(L"D")->GetObjectRef());
    if (auto* lfpi = dynamic_cast<FPInterface*>(lb->GetInterface(k.iface))) {
        BOOL off = FALSE;
        FPParams params{FPValue::Index(1), FPValue::BoolRef(&off)};
        lfpi->Invoke(k.offFn, &params);
        EXPECT_TRUE(off);
    }
}

// Adding an operand is one undoable step: its name and flag with the block's item.
TEST_F(CompoundStandIns, AnAddedBooleanOperandIsUndoneAndRedone) {
    auto* b = Make<Object>(SCLASS_GEOMOBJECT, BOOLEAN_GEOMETRY_CLASS_ID);
    ip->CreateObjectNode(b, L"Bool");
    ReferenceTarget* a = NewDummy();
    ip->CreateObjectNode(static_cast<Object*>(a), L"A");
    theHold.Begin();
    EXPECT_EQ(host::AddBooleanOperand(b, a, L"Left"), 0);
    theHold.Accept(L"add operand");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(host::NumBooleanOperands(b), 0);
    EXPECT_EQ(b->NumSubs(), 1);
    EXPECT_EQ(b->GetParamBlock(0)->Count(BOOLEAN_OPERANDS), 0);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(host::NumBooleanOperands(b), 1);
    EXPECT_EQ(b->SubAnimName(1), WStr(L"Left"));
    EXPECT_EQ(b->SubAnim(1), ip->GetINodeByName(L"A")->GetObjectRef());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BooleanStandIns,
    ::testing::Values(
        BooleanKind{L"geometry", SCLASS_GEOMOBJECT, BOOLEAN_GEOMETRY_CLASS_ID, 1,
                    BOOLEAN_GEOMETRY_INTERFACE, BOOLEAN_GEOMETRY_FN_SOLO,
                    BOOLEAN_GEOMETRY_FN_OPERAND_OFF},
        BooleanKind{L"shape", SCLASS_SHAPE, BOOLEAN_SHAPE_CLASS_ID, 3, BOOLEAN_SHAPE_INTERFACE,
                    BOOLEAN_SHAPE_FN_SOLO, BOOLEAN_SHAPE_FN_OPERAND_OFF},
        BooleanKind{L"plain", SCLASS_GEOMOBJECT, BOOLEAN_PLAIN_CLASS_ID, 3, Interface_ID(), 0, 0}));

TEST_F(CompoundStandIns, AttributesKeepTheNameTheyWereMadeWith) {
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), L"N");
    Object* obj = node->GetObjectRef();
    host::AppendCustAttrib(obj, host::NewParamAttrib(L"Rig"));
    host::AppendCustAttrib(obj, host::NewParamAttrib(L"Extra"));
    ICustAttribContainer* c = obj->GetCustAttribContainer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SubAnimName(0), WStr(L"Rig"));
    EXPECT_EQ(c->SubAnimName(1), WStr(L"Extra"));
    auto* plain = Make<CustAttrib>(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID);
    EXPECT_EQ(WStr(plain->GetName()), WStr(L"Attributes"));
    plain->MaybeAutoDelete();

    INode* loaded = RoundTrip(L"N");
    ASSERT_NE(loaded, nullptr);
    ICustAttribContainer* lc = loaded->GetObjectRef()->GetCustAttribContainer();
    ASSERT_NE(lc, nullptr);
    ASSERT_EQ(lc->GetNumCustAttribs(), 2);
    EXPECT_EQ(lc->SubAnimName(0), WStr(L"Rig"));
    EXPECT_EQ(lc->SubAnimName(1), WStr(L"Extra"));
}

} // namespace
