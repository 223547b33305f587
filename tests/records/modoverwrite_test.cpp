// A node's modifier stack written over its file: the stack as the user left it is the file's
// from then on, so the next reloads bring every modifier once, and a later change of the file
// arrives (nothing of the old local changes is replayed over it).

#include <functional>
#include <string>
#include <vector>

#include "modreload_fixture.h"
#include "sdk/modifier.h"

namespace {

using namespace recordstest;

using Names = std::vector<std::wstring>;

using ModOverwrite = ModReloadFixture;

// The modifier fromTop places below the top of node's whole stack.
Modifier* Top(INode* node, int fromTop) {
    return static_cast<Modifier*>(host::ui::GetStackModifier(node, fromTop));
}

Modifier* Off(Modifier* mod) {
    mod->DisableMod();
    return mod;
}

struct WrittenCase {
    const char* what;
    std::function<void()> file; // the referenced file first
    std::function<void(INode*)> edit;
    std::function<void()> written; // the node as the overwrite writes it
    Names stack;                   // its stack from the top
    bool enabled;                  // whether its top modifier is on
    std::function<void()> later;   // the file changed afterwards
    Names laterStack;
};

TEST_F(ModOverwrite, TheWrittenStackIsTheFilesFromThenOn) {
    const WrittenCase cases[] = {
        {"a modifier added on top",
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         [this](INode* n) { Edit([&] { host::ui::AddModifier(n, Bend(L"Mine"), 0); }); },
         [this] {
             StackedNode(L"Box", {Bend(L"Mine"), Bend(L"Top"), Bend(L"Low")});
         },
         {L"Mine", L"Top", L"Low"},
         true,
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         {L"Top", L"Low"}},
        {"a modifier added between two",
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         [this](INode* n) { Edit([&] { host::ui::AddModifier(n, Bend(L"Mid"), 1); }); },
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Mid"), Bend(L"Low")});
         },
         {L"Top", L"Mid", L"Low"},
         true,
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Mid"), Bend(L"Low"), Bend(L"New")});
         },
         {L"Top", L"Mid", L"Low", L"New"}},
        {"a world-space modifier added",
         [this] { StackedNode(L"Box", {Bend(L"A")}, {Displace(L"W1")}); },
         [this](INode* n) { Edit([&] { host::ui::AddModifier(n, Displace(L"D"), 0); }); },
         [this] {
             StackedNode(L"Box", {Bend(L"A")}, {Displace(L"D"), Displace(L"W1")});
         },
         {L"D", L"W1", L"|", L"A"},
         true,
         [this] { StackedNode(L"Box", {Bend(L"A")}, {Displace(L"W1")}); },
         {L"W1", L"|", L"A"}},
        {"a modifier deleted: the file's new one of that name arrives",
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         [this](INode* n) { Edit([&] { host::ui::DeleteModifier(n, 0); }); },
         [this] { StackedNode(L"Box", {Bend(L"Low")}); },
         {L"Low"},
         true,
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         {L"Top", L"Low"}},
        {"a modifier renamed: the file's later name arrives",
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         [this](INode* n) { Rename(Top(n, 0), L"Mine"); },
         [this] {
             StackedNode(L"Box", {Bend(L"Mine"), Bend(L"Low")});
         },
         {L"Mine", L"Low"},
         true,
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         {L"Top", L"Low"}},
        {"a modifier switched off: the file's switch arrives",
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         [this](INode* n) { Switch(Top(n, 0), &Modifier::DisableMod); },
         [this] {
             StackedNode(L"Box", {Off(Bend(L"Top")), Bend(L"Low")});
         },
         {L"Top", L"Low"},
         false,
         [this] {
             StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")});
         },
         {L"Top", L"Low"}},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::wstring first = WriteScene([&] { c.file(); });
        const std::wstring written = WriteScene([&] { c.written(); });
        const std::wstring later = WriteScene([&] { c.later(); });
        RefNode* record = Load(first, {L"Box"})[0];
        c.edit(record->GetNode());
        ASSERT_EQ(StackNames(record->GetNode()), c.stack) << "what the user left";

        record->AdoptWrittenState();
        for (int pass = 0; pass < 2; ++pass) {
            Reload(written);
            EXPECT_EQ(StackNames(record->GetNode()), c.stack) << "reload " << pass;
        }
        EXPECT_EQ(Top(record->GetNode(), 0)->IsEnabled(), c.enabled) << "as written";

        Reload(later);
        EXPECT_EQ(StackNames(record->GetNode()), c.laterStack);
        EXPECT_TRUE(Top(record->GetNode(), 0)->IsEnabled()) << "the file's switches";
        EXPECT_TRUE(ReferencesKept(record));
    }
}

} // namespace
