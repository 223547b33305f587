// Derived objects and modifier stacks: order, messages reaching node dependents, undo,
// contexts, user-level edits and the saved stack shape.

#include "host/scene/scenetest.h"
#include "sdk/chunkbuffer.h"
#include "sdk/derivedobject.h"
#include "sdk/notifycodes.h"

using namespace scenetest;

namespace {

class TestMod : public Modifier {
public:
    explicit TestMod(const wchar_t* name) : name_(name) {}
    Class_ID ClassID() override { return Class_ID(0x5ce7e002, 0); }
    void GetClassName(WStr& s, bool) const override { s = WStr(name_); }
    IOResult Save(ISave* isave) override { return SaveModifierBase(isave); }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (LoadModifierBaseChunk(iload) != IO_OK) return IO_ERROR;
            iload->CloseChunk();
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    const wchar_t* name_;
};

class CountingData : public LocalModData {
public:
    explicit CountingData(int* live) : live_(live) { ++*live_; }
    ~CountingData() override { --*live_; }
    LocalModData* Clone() override { return new CountingData(live_); }

private:
    int* live_;
};

std::vector<std::wstring> StackNames(INode* node) {
    std::vector<std::wstring> names;
    for (Object* o = node->GetObjectRef(); o && o->SuperClassID() == SCLASS_DERIVED_OBJECT;
         o = static_cast<IDerivedObject*>(o)->GetObjRef()) {
        auto* d = static_cast<IDerivedObject*>(o);
        for (int i = 0; i < d->NumModifiers(); ++i)
            names.push_back(d->GetModifier(i)->GetName().str());
        names.push_back(L"|");
    }
    return names;
}

using DerivedObjectTest = SceneTest;

TEST_F(DerivedObjectTest, TwoNestedDerivedObjectsKeepModifierOrderTopFirst) {
    INode* node = MakeNode(L"n");
    Object* base = node->GetObjectRef();
    IDerivedObject* lower = CreateDerivedObject(base);
    lower->AddModifier(new TestMod(L"a"), nullptr, 0);
    lower->AddModifier(new TestMod(L"b"), nullptr, 0); // b above a
    IDerivedObject* upper = CreateDerivedObject(lower);
    upper->AddModifier(new TestMod(L"c"), nullptr, 0);
    upper->AddModifier(new TestMod(L"d"), nullptr, 1); // d below c
    node->SetObjectRef(upper);

    EXPECT_EQ(StackNames(node), (std::vector<std::wstring>{L"c", L"d", L"|", L"b", L"a", L"|"}));
    EXPECT_EQ(upper->GetObjRef(), lower);
    EXPECT_EQ(upper->FindBaseObject(), base);
    EXPECT_EQ(node->SubAnim(NODE_SUB_BASE_OBJECT), base);
    EXPECT_EQ(upper->NumRefs(), 3);
    EXPECT_EQ(upper->GetReference(0), lower);
    EXPECT_EQ(upper->GetReference(1), upper->GetModifier(0));
    // Sub-animatables count the whole chain from the bottom, then the base object.
    ASSERT_EQ(upper->NumSubs(), 5);
    const std::vector<std::wstring> subs{L"a", L"b", L"d", L"c"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<Modifier*>(upper->SubAnim(i))->GetName().str(), subs[i]) << i;
        EXPECT_EQ(upper->SubAnimName(i, true).str(), subs[i]) << i;
    }
    EXPECT_EQ(upper->SubAnim(4), base);
    EXPECT_EQ(upper->SubNumToRefNum(0), -1) << "a modifier of the derived object below";
    EXPECT_EQ(upper->SubNumToRefNum(2), 2) << "d, second from the top";
    EXPECT_EQ(upper->SubNumToRefNum(3), 1);
    EXPECT_EQ(upper->SubNumToRefNum(4), -1) << "the base object is the lower one's reference";
    EXPECT_EQ(lower->SubNumToRefNum(2), 0);
    EXPECT_EQ(lower->SubAnim(0), upper->SubAnim(0));
    EXPECT_EQ(upper->Eval(0).obj, base);
}

TEST_F(DerivedObjectTest, StackEditsReachNodeDependentsInOrder) {
    INode* node = MakeNode(L"n");
    IDerivedObject* dobj = CreateDerivedObject(node->GetObjectRef());
    node->SetObjectRef(dobj);
    Watcher watcher({node});

    dobj->AddModifier(new TestMod(L"m"), nullptr, 0);
    std::vector<RefMessage> expected{REFMSG_MODIFIER_STACK_CHANGED,
                                     REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE};
    EXPECT_EQ(watcher.Messages(), expected);
    EXPECT_EQ(watcher.heard.back().part, PART_ALL);
    EXPECT_EQ(watcher.heard.back().sender, node); // passed on by the node

    watcher.heard.clear();
    dobj->DeleteModifier(0);
    EXPECT_EQ(watcher.Messages(), expected);
    EXPECT_EQ(dobj->NumModifiers(), 0);
}

TEST_F(DerivedObjectTest, StackEditsUndoWithTheirContexts) {
    int liveData = 0;
    INode* node = MakeNode(L"n");
    IDerivedObject* dobj = CreateDerivedObject(node->GetObjectRef());
    node->SetObjectRef(dobj);
    dobj->AddModifier(new TestMod(L"bottom"), nullptr, 0);

    auto* mc = new ModContext(new Matrix3(TransMatrix(Point3(1, 0, 0))), new Box3(),
                              new CountingData(&liveData));
    Undoable([&] { dobj->AddModifier(new TestMod(L"top"), mc, 0); });
    EXPECT_EQ(dobj->GetModContext(0), mc);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(StackNames(node), (std::vector<std::wstring>{L"bottom", L"|"}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(StackNames(node), (std::vector<std::wstring>{L"top", L"bottom", L"|"}));
    EXPECT_EQ(dobj->GetModContext(0), mc); // the same context comes back

    Modifier* top = dobj->GetModifier(0);
    Undoable([&] { dobj->DeleteModifier(0); });
    EXPECT_TRUE(top->IsParked());
    EXPECT_EQ(liveData, 1); // kept by the undo record
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(dobj->GetModifier(0), top);
    EXPECT_EQ(dobj->GetModContext(0), mc);
    EXPECT_EQ(dobj->GetModContext(0)->tm->GetTrans(), Point3(1, 0, 0));

    // The derived object owns its contexts: deleting the node frees them.
    host::test::ResetSceneForTest();
    EXPECT_EQ(liveData, 0);
}

TEST_F(DerivedObjectTest, ModContextCopiesAreDeep) {
    int liveData = 0;
    ModContext original(new Matrix3(TransMatrix(Point3(0, 2, 0))), nullptr,
                        new CountingData(&liveData));
    ModContext copy(original);
    EXPECT_NE(copy.tm, original.tm);
    EXPECT_EQ(copy.tm->GetTrans(), Point3(0, 2, 0));
    EXPECT_EQ(copy.box, nullptr);
    EXPECT_NE(copy.localData, original.localData);
    EXPECT_EQ(liveData, 2);
}

TEST_F(DerivedObjectTest, UserLevelEditsAreBracketedAndMakeAStackWhenNeeded) {
    INode* node = MakeNode(L"n");
    Object* base = node->GetObjectRef();
    auto* mod = new TestMod(L"m");

    ASSERT_TRUE(host::ui::AddModifier(node, mod, 0));
    EXPECT_EQ(Logged({NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_ADDED}),
              (std::vector<int>{NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_ADDED}));
    ASSERT_EQ(node->GetObjectRef()->SuperClassID(), SCLASS_DERIVED_OBJECT);
    EXPECT_EQ(node->GetObjectRef()->FindBaseObject(), base);
    ASSERT_TRUE(host::ui::AddModifier(node, new TestMod(L"under"), 1));
    EXPECT_EQ(StackNames(node), (std::vector<std::wstring>{L"m", L"under", L"|"}));
    EXPECT_FALSE(host::ui::AddModifier(node, new TestMod(L"far"), 5));

    host::test::ClearNotificationLog();
    ASSERT_TRUE(host::ui::DeleteModifier(node, 1));
    EXPECT_EQ(Logged({NOTIFY_PRE_MODIFIER_DELETED, NOTIFY_POST_MODIFIER_DELETED}),
              (std::vector<int>{NOTIFY_PRE_MODIFIER_DELETED, NOTIFY_POST_MODIFIER_DELETED}));
    EXPECT_FALSE(host::ui::DeleteModifier(node, 1));
    EXPECT_EQ(StackNames(node), (std::vector<std::wstring>{L"m", L"|"}));
}

TEST_F(DerivedObjectTest, ModifierSwitchesAndNamesSendMessagesAndUndo) {
    auto* mod = new TestMod(L"Bend");
    Watcher watcher({mod});
    EXPECT_STREQ(mod->GetName().data(), L"Bend");
    Undoable([&] {
        mod->SetName(L"MyBend");
        mod->DisableModInRender();
    });
    EXPECT_EQ(watcher.Messages(), (std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE, REFMSG_CHANGE}));
    EXPECT_TRUE(mod->IsEnabled());
    EXPECT_TRUE(mod->IsEnabledInViews());
    EXPECT_FALSE(mod->IsEnabledInRender());
    ASSERT_TRUE(host::Undo());
    EXPECT_STREQ(mod->GetName().data(), L"Bend");
    EXPECT_TRUE(mod->IsEnabledInRender());
    watcher.DeleteAllRefs();
}

TEST_F(DerivedObjectTest, StackShapeAndModifierBaseSurviveSaveAndLoad) {
    IDerivedObject* dobj = CreateDerivedObject(nullptr);
    auto* mod = new TestMod(L"m");
    mod->SetName(L"named");
    mod->DisableMod();
    dobj->AddModifier(mod,
                      new ModContext(new Matrix3(TransMatrix(Point3(3, 0, 0))), nullptr, nullptr));
    dobj->AddModifier(new TestMod(L"n"), nullptr, 1);

    host::ChunkWriter dw, mw;
    ASSERT_EQ(dobj->Save(&dw), IO_OK);
    ASSERT_EQ(mod->Save(&mw), IO_OK);

    IDerivedObject* loaded = CreateDerivedObject(nullptr);
    host::ChunkReader dr(dw.Bytes());
    ASSERT_EQ(loaded->Load(&dr), IO_OK);
    EXPECT_EQ(loaded->NumRefs(), 3); // sized before the references are restored
    ASSERT_NE(loaded->GetModContext(0), nullptr);
    ASSERT_NE(loaded->GetModContext(0)->tm, nullptr);
    EXPECT_EQ(loaded->GetModContext(0)->tm->GetTrans(), Point3(3, 0, 0));

    auto* lmod = new TestMod(L"m");
    host::ChunkReader mr(mw.Bytes());
    ASSERT_EQ(lmod->Load(&mr), IO_OK);
    EXPECT_STREQ(lmod->GetName().data(), L"named");
    EXPECT_FALSE(lmod->IsEnabled());

    dobj->DeleteMe();
    loaded->DeleteMe();
    lmod->DeleteMe();
}

} // namespace

namespace {

TEST_F(DerivedObjectTest, EveryDerivedObjectAnswersItsInterfaceNumber) {
    INode* node = MakeNode(L"n");
    IDerivedObject* objectSpace = CreateDerivedObject(node->GetObjectRef());
    IDerivedObject* worldSpace = CreateWSDerivedObject(objectSpace);
    node->SetObjectRef(worldSpace);
    for (IDerivedObject* d : {objectSpace, worldSpace})
        EXPECT_EQ(d->GetInterface(I_DERIVEDOBJECT), static_cast<void*>(d));
    EXPECT_EQ(worldSpace->FindBaseObject()->GetInterface(I_DERIVEDOBJECT), nullptr)
        << "the base object is none";
}

} // namespace
