// What the model of the random test expects for short sequences whose answer is known: if the
// model is wrong, the random test checks the records against the wrong thing.
#include <gtest/gtest.h>

#include <set>

#include "model/model.h"
#include "model/script.h"

namespace model {
namespace {

// Builds the family the list tests share: one list "l" over items A, B, C and D, whose operations
// are all allowed, and two value rows, k0 and k10. Both rows are in the "track" group, so the
// user's edit of one keeps the other as the user saw it. In each row the fourth field holds the
// values the user may set and the fifth the values the file may set, the first of which is the
// starting value (Reset shows k0 as "0").
Family ListFamily() {
    Family f{"list"};
    ListRow r;
    r.id = "l";
    r.active = "a";
    r.setActive = r.insert = r.append = r.remove = r.rename = r.front = "x";
    r.items = {"A", "B", "C", "D"};
    r.prefix = "I";
    f.lists = {r};
    ValueRow key0{"k0", "", "", "", {{"5", "5"}}, {{"0", "0"}, {"1", "1"}}, "track"};
    ValueRow key10{"k10", "", "", "", {{"7", "7"}}, {{"10", "10"}, {"11", "11"}}, "track"};
    f.values = {key0, key10};
    return f;
}

// One step of a case: file picks ApplyFile, otherwise ApplyLocal applies op as the user's edit.
struct Edit {
    bool file;
    Op op;
};

// names and active are the expected "l.names" (items joined by '|') and "l.active". reload says
// whether Reload runs after the edits.
struct Case {
    const char* what;
    std::vector<Edit> edits;
    bool reload;
    std::string names, active;
};

// An Op on list "l". The name defaults to empty, which Front and Append leave as is and Move reads
// as "to the end".
Op L(Op::Kind kind, const char* item, const char* name = "") {
    return {kind, "l", item, name};
}

// Trace of the first case: activating C, then removing A, gives B|C|D. Inserting X before C gives
// B|X|C|D, and removing B leaves X|C|D with C still active. In the fourth case the insertions give
// A|B|X|Y|C|V|W|D, removing C drops it, and the file's Z goes first.
TEST(ModelExpectations, ListsAreWhatTheUserSaw) {
    const std::vector<Case> cases = {
        {"a removal, an insertion and another removal",
         {{false, L(Op::Activate, "C")},
          {false, L(Op::Remove, "A")},
          {false, L(Op::Insert, "C", "X")},
          {false, L(Op::Remove, "B")}},
         true,
         "X|C|D",
         "C"},
        {"the item an insertion stood before is removed",
         {{false, L(Op::Insert, "C", "X")}, {false, L(Op::Remove, "C")}},
         true,
         "A|B|X|D",
         "A"},
        {"the file puts an item first before a renamed one and a removed one",
         {{false, L(Op::Rename, "B", "Bee")},
          {false, L(Op::Remove, "C")},
          {true, L(Op::Front, "", "Z")}},
         true,
         "Z|A|Bee|D",
         "A"},
        {"insertions before a removed item stay in front of the later insertions behind it",
         {{false, L(Op::Insert, "C", "X")},
          {false, L(Op::Insert, "C", "Y")},
          {false, L(Op::Insert, "D", "W")},
          {false, L(Op::Insert, "W", "V")},
          {false, L(Op::Remove, "C")},
          {true, L(Op::Front, "", "Z")}},
         true,
         "Z|A|B|X|Y|V|W|D",
         "A"},
        {"the file's new item arrives only at the reload",
         {{true, L(Op::Front, "", "Z")}},
         false,
         "A|B|C|D",
         "A"},
        {"the active item stays when an item before it goes",
         {{false, L(Op::Activate, "C")}, {false, L(Op::Remove, "A")}},
         true,
         "B|C|D",
         "C"},
        {"a renamed active item stays active",
         {{false, L(Op::Activate, "C")},
          {false, L(Op::Rename, "C", "Mine")},
          {true, L(Op::Rename, "C", "File3")}},
         true,
         "A|B|Mine|D",
         "Mine"},
    };
    const Family family = ListFamily();
    const Table table({&family});
    for (const Case& c : cases) {
        // Each case gets a new Model, so no case starts from another's edits.
        Model m(table);
        for (const Edit& e : c.edits)
            e.file ? m.ApplyFile(e.op) : m.ApplyLocal(e.op);
        // Without a reload the file's edits stay unseen, which the fifth case checks.
        if (c.reload) m.Reload();
        const View view = m.Show();
        EXPECT_EQ(view.at("l.names"), c.names) << c.what;
        EXPECT_EQ(view.at("l.active"), c.active) << c.what;
    }
}

// Both local edits are undone before the file renames B. The reload then shows FileB and A active,
// so neither the undone rename nor the undone activation left a record that keeps it.
TEST(ModelExpectations, UndoneEditsLeaveNoMark) {
    const Family family = ListFamily();
    const Table table({&family});
    Model m(table);
    m.ApplyLocal(L(Op::Rename, "B", "Bee"));
    m.ApplyLocal(L(Op::Activate, "C"));
    m.Undo();
    m.Undo();
    m.ApplyFile(L(Op::Rename, "B", "FileB"));
    m.Reload();
    EXPECT_EQ(m.Show().at("l.names"), "A|FileB|C|D");
    EXPECT_EQ(m.Show().at("l.active"), "A");
    EXPECT_TRUE(m.undo.empty() && m.redo.empty()) << "a reload ends what undo reaches";
}

// The file sets k10 to 11 while the user sets only k0. Because both rows share a group, the reload
// keeps k10 at its starting 10. Reset drops the user's edits: k0 goes back to 0 and k10 takes the
// file's 11.
TEST(ModelExpectations, AnEditOfAGroupKeepsTheOthersAsSeen) {
    const Family family = ListFamily();
    const Table table({&family});
    Model m(table);
    m.ApplyFile({Op::Set, "k10", "", "", "", {"11", "11"}});
    m.ApplyLocal({Op::Set, "k0", "", "", "", {"5", "5"}});
    m.Reload();
    EXPECT_EQ(m.Show().at("k0"), "5");
    EXPECT_EQ(m.Show().at("k10"), "10") << "the track was kept as the user saw it";
    m.Reset();
    EXPECT_EQ(m.Show().at("k0"), "0");
    EXPECT_EQ(m.Show().at("k10"), "11");
}

// A row that keeps others keeps them one way: their own edits keep nothing else.
TEST(ModelExpectations, AnEditKeepsTheRowsItNamesOneWay) {
    // target keeps axis, but axis keeps nothing. The first half shows that an axis edit lets the
    // file's target arrive, and the second that a target edit holds the axis at its starting 2
    // against the file's 1.
    Family family{"held"};
    ValueRow target{"target", "", "", "", {{"B", "B"}}, {{"A", "A"}, {"C", "C"}}};
    target.keeps = {"axis"};
    const ValueRow axis{"axis", "", "", "", {{"0", "0"}}, {{"2", "2"}, {"1", "1"}}};
    family.values = {target, axis};
    const Table table({&family});
    Model m(table);
    m.ApplyLocal({Op::Set, "axis", "", "", "", {"0", "0"}});
    m.ApplyFile({Op::Set, "target", "", "", "", {"C", "C"}});
    m.Reload();
    EXPECT_EQ(m.Show().at("target"), "C") << "the axis edit keeps no target";
    m.Reset();
    m.ApplyFile({Op::Set, "axis", "", "", "", {"1", "1"}});
    m.ApplyLocal({Op::Set, "target", "", "", "", {"B", "B"}});
    m.Reload();
    EXPECT_EQ(m.Show().at("target"), "B");
    EXPECT_EQ(m.Show().at("axis"), "2") << "the target edit kept the axis as the user saw it";
    m.Reset();
    EXPECT_EQ(m.Show().at("axis"), "1");
}

// Reopen brings back the saved shot, without D but with C, and adds the file's Z. The user's
// removal of C after the save is lost.
TEST(ModelExpectations, ReopenBringsTheSavedShotBack) {
    const Family family = ListFamily();
    const Table table({&family});
    Model m(table);
    m.ApplyLocal(L(Op::Remove, "D"));
    m.Save();
    m.ApplyLocal(L(Op::Remove, "C"));
    m.ApplyFile(L(Op::Front, "", "Z"));
    m.Reopen();
    EXPECT_EQ(m.Show().at("l.names"), "Z|A|B|C");
    // No file edit of an item the saved shot removed is offered.
    for (const Op& op : m.FileOps("l"))
        EXPECT_NE(op.item, "D") << op.kind;
}

// Setting move allows Move ops. Trace: inserting X gives A|B|X|C|D, appending Y gives A|B|X|C|D|Y,
// and moving X to the end gives A|B|C|D|Y|X. The redone move of Y before B gives A|Y|B|C|D|X.
// After the file puts Z first and removes C, the reload shows Z|A|Y|B|D|X.
TEST(ModelExpectations, TheUsersMovedItemStandsWhereTheUserPutIt) {
    Family family = ListFamily();
    family.lists[0].move = "x";
    const Table table({&family});
    Model m(table);
    m.ApplyLocal(L(Op::Insert, "C", "X"));
    m.ApplyLocal(L(Op::Append, "", "Y"));
    m.ApplyLocal(L(Op::Move, "X", ""));
    EXPECT_EQ(m.Show().at("l.names"), "A|B|C|D|Y|X");
    m.ApplyLocal(L(Op::Move, "Y", "B"));
    m.Undo();
    EXPECT_EQ(m.Show().at("l.names"), "A|B|C|D|Y|X") << "a move is undone as one edit";
    m.Redo();
    m.ApplyFile(L(Op::Front, "", "Z"));
    m.ApplyFile(L(Op::Remove, "C", ""));
    m.Reload();
    EXPECT_EQ(m.Show().at("l.names"), "Z|A|Y|B|D|X");
}

// A list whose items the file may rename: until the next load the file does not take an item
// out and put one of a new name in between the same two items the load knew, nor at the same
// end, which reads as the item renamed.
TEST(ModelExpectations, TheFileRemovesAndAddsNowhereAsIfItRenamed) {
    // All three file edits are allowed here, so FileOps offers them subject to the rename rule.
    Family family = ListFamily();
    family.lists[0].fileRemoves = family.lists[0].fileInserts = family.lists[0].fileRenames = true;
    const Table table({&family});
    Model m(table);
    auto offered = [&](Op::Kind kind, const std::string& item) {
        for (const Op& op : m.FileOps("l"))
            if (op.kind == kind && op.item == item) return true;
        return false;
    };
    // On disk the list is now A|B|C. An append would put a new item where D was, after C at the
    // end the last load knew.
    m.ApplyFile(L(Op::Remove, "D"));
    EXPECT_FALSE(offered(Op::Append, "")) << "appended where D was";
    EXPECT_TRUE(offered(Op::Insert, "B")) << "between A and B: no item gone there";
    EXPECT_TRUE(offered(Op::Insert, "C")) << "between B and C";
    EXPECT_TRUE(offered(Op::Remove, "B"));
    m.Reload();
    EXPECT_TRUE(offered(Op::Append, "")) << "a load knows the list without D";
    // On disk the list is A|B|Y|C. Removing B would leave Y alone between A and C, and removing C
    // would leave Y alone between B and the end.
    m.ApplyFile(L(Op::Insert, "C", "Y"));
    EXPECT_FALSE(offered(Op::Remove, "B")) << "between A and C, where Y came";
    EXPECT_FALSE(offered(Op::Remove, "C")) << "between B and the end, where Y came";
    m.Reload();
    m.Save();
    EXPECT_TRUE(offered(Op::Remove, "B")) << "loaded and saved with Y";
    // The shot as saved loaded the list with B, whatever the session loaded since.
    m.ApplyFile(L(Op::Remove, "B"));
    m.Reload();
    EXPECT_FALSE(offered(Op::Insert, "Y")) << "between A and Y, where the shot's B was";
    EXPECT_TRUE(offered(Op::Insert, "C"));
}

// A row that names an item the list leaves out (a rig's first layer) renames it: until the next
// load the file changes either the row or which items the list has.
TEST(ModelExpectations, TheFileRenamesTheItemARowNamesOnlyWhileTheListKeepsItsItems) {
    // namesItemOf ties row "first" to list "l". kinds collects the distinct kinds FileOps offers,
    // so each count is 0 or 1.
    Family family = ListFamily();
    family.lists[0].fileRemoves = family.lists[0].fileInserts = true;
    family.values = {{"first", "", "", "", {{"L", "L"}}, {{"F", "F"}, {"G", "G"}}}};
    family.values[0].namesItemOf = "l";
    const Table table({&family});
    Model m(table);
    auto kinds = [&](const std::string& row) {
        std::set<Op::Kind> out;
        for (const Op& op : m.FileOps(row))
            out.insert(op.kind);
        return out;
    };
    EXPECT_EQ(kinds("first").count(Op::Set), 1u);
    m.ApplyFile(L(Op::Remove, "C"));
    EXPECT_TRUE(kinds("first").empty());
    m.Reload();
    m.ApplyFile({Op::Set, "first", "", "", "", {"G", "G"}});
    const std::set<Op::Kind> list = kinds("l");
    // After the file changed the row, none of the three kinds that change which items there are
    // may be offered before a reload.
    EXPECT_EQ(list.count(Op::Remove) + list.count(Op::Insert) + list.count(Op::Append), 0u);
    m.Reload();
    EXPECT_EQ(kinds("l").count(Op::Remove), 1u);
}

// Items of one name: until the next load the file changes either which items there are, or
// their names, or their values, so that what it held at the last load tells them apart.
TEST(ModelExpectations, TheFileKeepsItemsOfOneNameApart) {
    // Both items show the name Bend. The item value "angle" starts at 20 and 10, and the file may
    // pick from 5, 10, 20, 30 and 50.
    Family family{"alike"};
    ListRow r;
    r.id = "s";
    r.insert = r.append = r.remove = r.rename = r.front = "x";
    r.fileRemoves = r.fileInserts = r.fileRenames = true;
    r.sameName = "Bend";
    r.items = {"Bend#1", "Bend#2"};
    r.values = {{"angle",
                 "",
                 "",
                 {{"40", "40"}},
                 {{"5", "5"}, {"10", "10"}, {"20", "20"}, {"30", "30"}, {"50", "50"}},
                 {"20", "10"}}};
    r.prefix = "M";
    family.lists = {r};
    const Table table({&family});
    Model m(table);
    EXPECT_EQ(m.Show().at("s.names"), "Bend|Bend");
    EXPECT_EQ(m.Show().at("s.angle"), "20|10");
    auto kinds = [&] {
        std::set<Op::Kind> out;
        for (const Op& op : m.FileOps("s"))
            out.insert(op.kind);
        return out;
    };
    EXPECT_EQ(kinds().count(Op::Rename), 1u);
    // A new item's value and a changed one are held by no other item of its name.
    for (const Op& op : m.FileOps("s")) {
        if (op.kind == Op::Front || op.kind == Op::Append || op.kind == Op::Insert ||
            op.kind == Op::ItemValue) {
            EXPECT_TRUE(op.value.shown == "5" || op.value.shown == "30" || op.value.shown == "50")
                << op.kind;
        }
    }
    // The file puts a new item first with the value 30. The test expects its stored name to be
    // Bend, like the others.
    m.ApplyFile({Op::Front, "s", "", "FM1", "angle", {"30", "30"}});
    EXPECT_EQ(m.disk.lists.at("s").items.front().name, "Bend");
    std::set<Op::Kind> now = kinds();
    EXPECT_EQ(now.count(Op::Rename) + now.count(Op::ItemValue), 0u);
    EXPECT_EQ(now.count(Op::Remove), 1u);
    m.Reload();
    // After the reload the file changes Bend#2's value, so only further value changes are offered,
    // not changes to the items or their names.
    m.ApplyFile({Op::ItemValue, "s", "Bend#2", "", "angle", {"5", "5"}});
    now = kinds();
    EXPECT_EQ(now.count(Op::Remove) + now.count(Op::Front) + now.count(Op::Rename), 0u);
    EXPECT_EQ(now.count(Op::ItemValue), 1u);
}

// Persist with types 0, 1 and 2. Only type 2 reopens the saved shot without the file's Z, and a
// reload brings Z for every type.
TEST(ModelExpectations, AReferenceKeptInTheSceneReopensAsItsReloadTypeSays) {
    const Family family = ListFamily();
    const Table table({&family});
    for (int type : {0, 1, 2}) {
        Model m(table);
        m.Persist(true, type);
        m.ApplyLocal(L(Op::Rename, "B", "Bee"));
        m.Save();
        m.ApplyFile(L(Op::Front, "", "Z"));
        m.Reopen();
        EXPECT_EQ(m.Show().at("l.names"), type == 2 ? "A|Bee|C|D" : "Z|A|Bee|C|D") << type;
        m.Reload();
        EXPECT_EQ(m.Show().at("l.names"), "Z|A|Bee|C|D") << type;
    }
}

TEST(ModelScripts, PastedValuesAreEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Plain", "\"Plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {"two\nlines\t", "\"two\\nlines\\t\""},
    };
    // Quote wraps the text in double quotes and escapes quotes, backslashes, newlines and tabs.
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(Quote(text), literal) << text;
    // Fill replaces only the keys it is given, so the unknown {X} stays in the text as it is.
    EXPECT_EQ(Fill("l.setName {P} {NAME} {X}", {{"P", "2"}, {"NAME", Quote("a\"b")}}),
              "l.setName 2 \"a\\\"b\" {X}");
}

} // namespace
} // namespace model
