// User-level modifier-stack edits over a node's whole stack: world-space and object-space
// parts, derived objects shared by two nodes, an instanced modifier, moves, undo, and the
// modifiers' own saved name and switches.

#include <string>

#include "host/scene/scenetest.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/notifycodes.h"
#include "sdk/standardclasses.h"

using namespace scenetest;

namespace {

template <class Base> class Named : public Base {
public:
    explicit Named(const wchar_t* name) { this->SetName(WStr(name)); }
    Class_ID ClassID() override { return Class_ID(0x5ce7e003, 0); }
};
using OS = Named<OSModifier>;
using WS = Named<WSModifier>;

// The node's whole stack from the top, derived objects separated by "|" ("ws|" marks the
// world-space one).
std::wstring Stack(INode* node) {
    std::wstring out;
    for (Object* o = node->GetObjOrWSMRef(); o && o->SuperClassID() == SCLASS_DERIVED_OBJECT;
         o = static_cast<IDerivedObject*>(o)->GetObjRef()) {
        auto* d = static_cast<IDerivedObject*>(o);
        for (int i = 0; i < d->NumModifiers(); ++i)
            out += d->GetModifier(i)->GetName().str() + L" ";
        out += d->IsWorldSpace() ? L"ws| " : L"| ";
    }
    return out;
}

class StackEditsTest : public SceneTest {
protected:
    // Runs body inside a step and answers the logged stack notifications.
    std::vector<int> Edit(const std::function<void()>& body) {
        host::test::ClearNotificationLog();
        Undoable(body);
        return Logged({NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_ADDED,
                       NOTIFY_PRE_MODIFIER_DELETED, NOTIFY_POST_MODIFIER_DELETED});
    }
    const std::vector<int> kAdd{NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_ADDED};
    const std::vector<int> kDelete{NOTIFY_PRE_MODIFIER_DELETED, NOTIFY_POST_MODIFIER_DELETED};
};

TEST_F(StackEditsTest, WorldSpaceModifiersSitAboveTheObjectSpaceOnes) {
    INode* node = MakeNode(L"n");
    Object* base = node->GetObjectRef();
    EXPECT_EQ(Edit([&] { ASSERT_TRUE(host::ui::AddModifier(node, new OS(L"a"))); }), kAdd);
    EXPECT_EQ(Edit([&] { ASSERT_TRUE(host::ui::AddModifier(node, new WS(L"w"))); }), kAdd);
    EXPECT_EQ(Stack(node), L"w ws| a | ");
    // The object reference stays below the world-space derived object.
    auto* top = static_cast<IDerivedObject*>(node->GetObjOrWSMRef());
    EXPECT_TRUE(top->IsWorldSpace());
    EXPECT_EQ(node->GetObjectRef(), top->GetObjRef());
    EXPECT_EQ(node->GetObjectRef()->FindBaseObject(), base);

    // Positions count over the whole stack; each kind keeps to its own part.
    EXPECT_TRUE(host::ui::AddModifier(node, new WS(L"v"), 1));
    EXPECT_TRUE(host::ui::AddModifier(node, new OS(L"b"), 2));
    EXPECT_TRUE(host::ui::AddModifier(node, new OS(L"c"), 4));
    EXPECT_EQ(Stack(node), L"w v ws| b a c | ");
    host::test::ClearNotificationLog();
    auto* stray = new OS(L"x");
    EXPECT_FALSE(host::ui::AddModifier(node, stray, 1)); // inside the world-space part
    auto* far = new WS(L"y");
    EXPECT_FALSE(host::ui::AddModifier(node, far, 3));   // inside the object-space part
    EXPECT_FALSE(host::ui::AddModifier(node, stray, 6)); // below the bottom
    EXPECT_TRUE(Logged({NOTIFY_PRE_MODIFIER_ADDED}).empty());
    stray->DeleteThis();
    far->DeleteThis();
    ASSERT_TRUE(host::ui::AddModifier(node, new OS(L"z"), 5));

    EXPECT_EQ(host::ui::NumStackModifiers(node), 6);
    EXPECT_STREQ(host::ui::GetStackModifier(node, 2)->GetName().data(), L"b");
    EXPECT_EQ(host::ui::GetStackModifier(node, 6), nullptr);
    EXPECT_EQ(host::ui::FindStackModifier(node, host::ui::GetStackModifier(node, 4)), 4);

    EXPECT_EQ(Edit([&] { ASSERT_TRUE(host::ui::DeleteModifier(node, 1)); }), kDelete);
    EXPECT_EQ(Edit([&] { ASSERT_TRUE(host::ui::DeleteModifier(node, 2)); }), kDelete);
    EXPECT_EQ(Stack(node), L"w ws| b c z | ");
    EXPECT_FALSE(host::ui::DeleteModifier(node, 5));

    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Stack(node), L"w v ws| b a c z | ");
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Stack(node), L"w ws| b a c z | ");
}

TEST_F(StackEditsTest, TheWorldSpaceStackIsAnnouncedThroughTheNode) {
    INode* node = MakeNode(L"n");
    Watcher watcher({node});
    ASSERT_TRUE(host::ui::AddModifier(node, new WS(L"w")));
    // The node changed its pipeline top, then the new stack grew.
    EXPECT_EQ(watcher.Messages(),
              (std::vector<RefMessage>{
                  REFMSG_SUBANIM_NUMBER_CHANGED, REFMSG_SUBANIM_STRUCTURE_CHANGED,
                  REFMSG_MODIFIER_STACK_CHANGED, REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
}

TEST_F(StackEditsTest, ATopOfASharedStackIsTheNodesOwnBelowItIsShared) {
    INode* a = MakeNode(L"a");
    ASSERT_TRUE(host::ui::AddModifier(a, new OS(L"shared")));
    INode* b = MakeNode(L"b");
    b->SetObjectRef(a->GetObjectRef()); // b is an instance of a
    EXPECT_EQ(Stack(b), L"shared | ");

    // On top: only a gets it, in a derived object of its own over the shared one.
    EXPECT_EQ(Edit([&] { ASSERT_TRUE(host::ui::AddModifier(a, new OS(L"mine"), 0)); }), kAdd);
    EXPECT_EQ(Stack(a), L"mine | shared | ");
    EXPECT_EQ(Stack(b), L"shared | ");
    // A second one on top goes into a's own derived object.
    ASSERT_TRUE(host::ui::AddModifier(a, new OS(L"mine2"), 0));
    EXPECT_EQ(Stack(a), L"mine2 mine | shared | ");

    // Below a's own part the shared derived object takes it: both nodes see it.
    ASSERT_TRUE(host::ui::AddModifier(a, new OS(L"both"), 3));
    EXPECT_EQ(Stack(a), L"mine2 mine | shared both | ");
    EXPECT_EQ(Stack(b), L"shared both | ");
    ASSERT_TRUE(host::ui::DeleteModifier(b, 0));
    EXPECT_EQ(Stack(a), L"mine2 mine | both | ");

    // b's top is shared with a's own derived object (a's pipeline runs through it).
    ASSERT_TRUE(host::ui::AddModifier(b, new OS(L"b's"), 0));
    EXPECT_EQ(Stack(b), L"b's | both | ");
    EXPECT_EQ(Stack(a), L"mine2 mine | both | ");
}

TEST_F(StackEditsTest, AnInstancedModifierSpeaksToEveryNodeThatUsesIt) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    auto* mod = new OS(L"inst");
    ASSERT_TRUE(host::ui::AddModifier(a, mod));
    ASSERT_TRUE(host::ui::AddModifier(b, mod));
    Watcher watchA({a});
    Watcher watchB({b});
    mod->SetName(WStr(L"renamed"));
    mod->DisableMod();
    const std::vector<RefMessage> heard{REFMSG_NODE_NAMECHANGE, REFMSG_CHANGE};
    EXPECT_EQ(watchA.Messages(), heard);
    EXPECT_EQ(watchB.Messages(), heard);

    // Deleting it from one node keeps it alive in the other.
    ASSERT_TRUE(host::ui::DeleteModifier(a, 0));
    EXPECT_EQ(host::ui::GetStackModifier(b, 0), mod);
    EXPECT_STREQ(mod->GetName().data(), L"renamed");
}

TEST_F(StackEditsTest, AMoveInsertsThenRemovesWithinItsPart) {
    INode* node = MakeNode(L"n");
    for (const wchar_t* name : {L"c", L"b", L"a"})
        ASSERT_TRUE(host::ui::AddModifier(node, new OS(name)));
    ASSERT_TRUE(host::ui::AddModifier(node, new WS(L"w")));
    EXPECT_EQ(Stack(node), L"w ws| a b c | ");
    Modifier* a = host::ui::GetStackModifier(node, 1);

    std::vector<int> expected = kAdd;
    expected.insert(expected.end(), kDelete.begin(), kDelete.end());
    EXPECT_EQ(Edit([&] { ASSERT_TRUE(host::ui::MoveModifier(node, 1, 3)); }), expected);
    EXPECT_EQ(Stack(node), L"w ws| b c a | ");
    EXPECT_EQ(host::ui::GetStackModifier(node, 3), a);
    Undoable([&] { ASSERT_TRUE(host::ui::MoveModifier(node, 3, 2)); });
    EXPECT_EQ(Stack(node), L"w ws| b a c | ");
    EXPECT_TRUE(host::ui::MoveModifier(node, 2, 2));
    EXPECT_FALSE(host::ui::MoveModifier(node, 0, 1)); // out of the world-space part
    EXPECT_FALSE(host::ui::MoveModifier(node, 1, 4));
    EXPECT_FALSE(host::ui::MoveModifier(node, 9, 1));

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Stack(node), L"w ws| b c a | ");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Stack(node), L"w ws| a b c | ");
}

TEST_F(StackEditsTest, ModifiersSaveTheirNameAndSwitches) {
    auto* bend = static_cast<Modifier*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    ASSERT_NE(bend, nullptr);
    bend->SetName(WStr(L"Twist"));
    bend->DisableModInRender();
    host::ChunkWriter writer;
    ASSERT_EQ(bend->Save(&writer), IO_OK);
    auto* loaded = static_cast<Modifier*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    EXPECT_STREQ(loaded->GetName().data(), L"Twist");
    EXPECT_TRUE(loaded->IsEnabled());
    EXPECT_FALSE(loaded->IsEnabledInRender());
    bend->DeleteThis();
    loaded->DeleteThis();
}

} // namespace
