// What the reference-level model expects for short sequences whose answer is known: links to a
// reference's nodes through its reload, unload, load, removal and merge; the files' changes;
// kept references at a reopen; copies; files written with nodes of one name and with a nested
// file away; links the next load cannot settle; the shot the previous version wrote, as the
// kept shots' end-to-end test sees it.
#include <gtest/gtest.h>

#include "refmodel/keptshot.h"
#include "refmodel/refmodel.h"

namespace refmodel {
namespace {

// "x,y,z<parent#colour" of a node.
std::string Seen(const Model& m, const std::string& key) {
    const View v = m.Show();
    auto found = v.find(key);
    return found == v.end() ? "(not there)" : found->second;
}

// U1, a node of the user's, made and linked to u1Parent, and R3:B1, a node of the nested file,
// linked to b1Parent.
void CreateU1AndLink(Model& m, const std::string& u1Parent, const std::string& b1Parent) {
    m.Create("U1", {100, 0, 0}, "", 150);
    m.Link("U1", u1Parent);
    m.Link("R3:B1", b1Parent);
}

TEST(RefModelExpectations, TheStartingScene) {
    Model m;
    EXPECT_EQ(m.Show().at("count"), "10");
    EXPECT_EQ(m.Show().at("helpers"), "R1|R2|R3");
    EXPECT_EQ(Seen(m, "R1:A2"), "0,25,0<R1:A1#11");
    EXPECT_EQ(Seen(m, "R3:C2"), "5,0,5<R3:C1#31") << "the nested file's nodes";
    EXPECT_EQ(m.Show().at("ref.R3"), "b.max/4");
}

TEST(RefModelExpectations, ALinkedNodeFollowsItsParentThroughAReloadAndAReset) {
    Model m;
    CreateU1AndLink(m, "R1:A1", "R1:A1");
    m.Move("R1:A1", {0, 30, 0});
    EXPECT_EQ(Seen(m, "U1"), "100,10,0<R1:A1#150");
    m.Reset("R1"); // A1 back at the file's place: what is linked to it follows
    EXPECT_EQ(Seen(m, "U1"), "100,0,0<R1:A1#150");
    EXPECT_EQ(Seen(m, "R3:B1"), "10,0,0<R1:A1#20");
    m.FileMove("a.max", "A1", {0, 40, 0});
    EXPECT_EQ(Seen(m, "U1"), "100,0,0<R1:A1#150") << "not before the reload";
    m.Reload("R1");
    EXPECT_EQ(Seen(m, "U1"), "100,20,0<R1:A1#150");
    EXPECT_EQ(Seen(m, "R3:B1"), "10,20,0<R1:A1#20");
    EXPECT_TRUE(m.undo.empty());
}

TEST(RefModelExpectations, WhatIsLinkedToAnUnloadedNodeKeepsItsPlaceAndComesBack) {
    Model m;
    CreateU1AndLink(m, "R1:A1", "R1:A1");
    m.Unload("R1", false);
    EXPECT_EQ(Seen(m, "U1"), "100,0,0<-#150");
    EXPECT_EQ(Seen(m, "R3:B1"), "10,0,0<-#20");
    EXPECT_TRUE(m.WaitsForAway("R3"));
    m.Move("U1", {100, 60, 0});
    m.FileMove("a.max", "A1", {0, 40, 0});
    m.Load("R1");
    EXPECT_EQ(Seen(m, "U1"), "100,60,0<R1:A1#150") << "linked again where it is";
    EXPECT_EQ(Seen(m, "R3:B1"), "10,0,0<R1:A1#20");
    m.FileMove("a.max", "A1", {0, 50, 0});
    m.Reload("R1");
    EXPECT_EQ(Seen(m, "U1"), "100,70,0<R1:A1#150") << "and follows it from then on";
}

TEST(RefModelExpectations, ARemovedParentLeavesItsChildrenWhereTheyAre) {
    Model m;
    CreateU1AndLink(m, "R2:A2", "R2:A1");
    m.Move("R2:A1", {0, 30, 0});
    m.Remove("R2");
    EXPECT_EQ(Seen(m, "U1"), "100,10,0<-#150");
    EXPECT_EQ(Seen(m, "R3:B1"), "10,10,0<-#20");
    m.Reload("R3");
    EXPECT_EQ(Seen(m, "R3:B1"), "10,10,0<-#20") << "its record keeps it unlinked";
    EXPECT_EQ(m.Show().at("helpers"), "R1|R3");
}

TEST(RefModelExpectations, AMergedReferencesNodesBecomeTheScenesOwnWithTheirLinks) {
    Model m;
    m.Link("R3:B1", "R1:A2");
    m.Merge("R1");
    EXPECT_EQ(Seen(m, "A2"), "0,25,0<A1#11");
    EXPECT_EQ(Seen(m, "R3:B1"), "10,0,0<A2#20");
    m.Reload("R3");
    EXPECT_EQ(Seen(m, "R3:B1"), "10,0,0<A2#20");
    const std::multiset<std::string> merged = m.Merged();
    EXPECT_EQ(merged.count("A1@0,20,0<-"), 2u) << "the merged one and the other reference's";
    EXPECT_EQ(merged.count("B1@10,0,0<A2"), 1u);
}

TEST(RefModelExpectations, KeptReferencesAtAReopenFollowTheirPolicy) {
    for (int policy : {0, 1, 2}) {
        SCOPED_TRACE(policy);
        Model m;
        m.Persist("R1", true, policy);
        m.FileMove("a.max", "A3", {70, 0, 0});
        m.Save();
        m.Reopen();
        EXPECT_EQ(Seen(m, "R1:A3"), policy == 2 ? "30,20,0<-#12" : "70,0,0<-#12");
        EXPECT_EQ(Seen(m, "R2:A3"), "70,0,0<-#12");
    }
    Model m;
    m.Persist("R1", true, 1);
    m.Save();
    m.Reopen();
    EXPECT_EQ(Seen(m, "R1:A3"), "30,20,0<-#12");
}

TEST(RefModelExpectations, ACopyKeepsTheEditsAndTheLinks) {
    Model m;
    m.Link("R3:B1", "R1:A1");
    m.Link("R3:C1", "R3:B2");
    m.Color("R3:B2", 160);
    m.FileColor("c.max", "C2", 70);
    m.Duplicate("R3", "R4");
    EXPECT_EQ(Seen(m, "R4:B1"), "10,0,0<R1:A1#20");
    EXPECT_EQ(Seen(m, "R4:C1"), "0,0,5<R4:B2#30") << "a link within the copy";
    EXPECT_EQ(Seen(m, "R4:B2"), "10,5,0<R4:B1#160");
    EXPECT_EQ(Seen(m, "R4:C2"), "5,0,5<R4:C1#70") << "the copy loads the file as it is now";
    EXPECT_EQ(Seen(m, "R3:C2"), "5,0,5<R3:C1#31");
}

TEST(RefModelExpectations, UndoTakesBackTheEditAndItsRecord) {
    Model m;
    m.Move("R1:A1", {0, 30, 0});
    m.Undo();
    m.FileMove("a.max", "A1", {0, 40, 0});
    m.Reload("R1");
    EXPECT_EQ(Seen(m, "R1:A1"), "0,40,0<-#10");
    m.Move("R1:A1", {0, 30, 0});
    m.Undo();
    m.Redo();
    m.Reload("R1");
    EXPECT_EQ(Seen(m, "R1:A1"), "0,30,0<-#10");
}

TEST(RefModelExpectations, AWaitingLinkThatWouldCloseACircleIsGivenUp) {
    Model m;
    m.Link("R3:C2", "R1:A3");
    m.Link("R1:A3", "R1:A1");
    m.Link("R1:A1", "R3:C1");
    m.Unload("R1", true);
    m.Move("R3:C2", {120, 10, 360});
    m.Link("R3:C1", "R3:C2"); // C2 waits for A3, which comes back below C1
    m.Load("R1");
    EXPECT_EQ(Seen(m, "R1:A1"), "0,20,0<R3:C1#10") << "the loaded reference's own links";
    EXPECT_EQ(Seen(m, "R1:A3"), "30,20,0<R1:A1#12");
    EXPECT_EQ(Seen(m, "R3:C2"), "120,10,360<-#31") << "where it waited";
    EXPECT_TRUE(m.scene.pending.empty());
    m.Link("R3:C1", "");
    m.Reload("R3");
    m.Reload("R1");
    EXPECT_EQ(Seen(m, "R3:C2"), "120,10,360<-#31") << "no load brings the link back";
    // The scene's own node waiting for a node of the reference.
    Model own;
    own.Create("U1", {100, 0, 0}, "", 150);
    own.Link("U1", "R1:A2");
    own.Link("R1:A1", "R3:B2");
    own.Unload("R1", false);
    own.Link("R3:B2", "U1");
    own.Load("R1");
    EXPECT_EQ(Seen(own, "U1"), "100,0,0<-#150");
    EXPECT_EQ(Seen(own, "R1:A1"), "0,20,0<R3:B2#10");
    EXPECT_EQ(Seen(own, "R1:A2"), "0,25,0<R1:A1#11");
}

TEST(RefModelExpectations, NodesOfOneNameAreShownOnceEachAndWrittenEach) {
    Model m;
    m.FileAdd("b.max", "C1~b", "", {0, 90, 0}, 42); // b.max's own "C1", beside the nested one
    m.Reload("R3");
    const View v = m.Show();
    EXPECT_EQ(v.at("R3:C1~1"), "0,0,5<-#30");
    EXPECT_EQ(v.at("R3:C1~2"), "0,90,0<-#42");
    EXPECT_FALSE(v.count("R3:C1"));
    EXPECT_TRUE(m.SharesItsName("R3:C1"));
    EXPECT_FALSE(m.SharesItsName("R3:C2"));
    m.Move("R3:B2", {150, 0, 300});
    m.Overwrite("R3");
    EXPECT_EQ(m.files.at("b.max").nested, "c.max") << "the nested nodes are as the file has them";
    EXPECT_TRUE(m.files.at("b.max").nodes.count("C1~b")) << "the holder's own C1 is written";
    EXPECT_EQ(m.ContentOf("b.max").size(), 5u);
    EXPECT_EQ(Model::Shown("R3:C1~b"), "R3:C1");
}

TEST(RefModelExpectations, ANestedFileAwayAtAWriteIsWrittenAsTheFilesOwnNodes) {
    Model m;
    m.SaveAs("R3", "b.save1.max", true);
    const FileState& saved = m.files.at("b.save1.max");
    EXPECT_TRUE(saved.nested.empty());
    EXPECT_EQ(saved.nodes.size(), 4u);
    EXPECT_EQ(saved.nodes.at("C2").parent, "C1");
    EXPECT_EQ(m.files.at("b.max").nested, "c.max") << "Save As leaves the reference's own file";
    m.Overwrite("R1"); // a.max, which R2 references too
    EXPECT_EQ(m.files.at("a.max").version, 1);
    EXPECT_EQ(m.Show().at("ref.R2"), "a.max/3");
}

TEST(RefModelExpectations, AfterAnOverwriteThatFlattenedTheNestedNodesAreTheReferencesOwn) {
    Model m;
    m.Move("R3:C2", {120, 70, 390}); // a nested node changed: written as a plain node
    m.Overwrite("R3");
    EXPECT_TRUE(m.files.at("b.max").nested.empty());
    m.Undo(); // the move taken back: nothing tells the nested nodes apart any more
    m.SaveAs("R3", "b.save1.max");
    EXPECT_EQ(m.files.at("b.save1.max").nodes.size(), 4u);
    EXPECT_TRUE(m.files.at("b.save1.max").nested.empty());
}

TEST(RefModelExpectations, ANodeBackInItsFileStandsWhereItWasLastSeen) {
    Model m;
    m.Link("R1:A3", "R1:A2");
    m.Move("R1:A3", {130, 0, 300});
    m.FileAdd("a.max", "G", "", {0, 0, 40}, 50);
    m.Reload("R1");
    m.Link("R1:A2", "R1:G"); // its record keeps its place relative to G
    m.FileDelete("a.max", "A2");
    m.Reload("R1"); // A2 goes; A3 waits where it was
    m.FileAdd("a.max", "A2", "", {0, 70, 0}, 11);
    m.FileDelete("a.max", "G");
    m.Reload("R1"); // A2 back, its recorded parent G gone
    EXPECT_EQ(Seen(m, "R1:A2"), "0,25,0<-#11") << "where it was when it went";
}

TEST(RefModelExpectations, ANodeGoneAtALoadComesBackWhereItWasLastSeen) {
    Model m;
    m.FileAdd("a.max", "G", "", {0, 0, 40}, 50);
    m.Reload("R1");
    m.Link("R1:A2", "R1:G"); // its record keeps its place relative to G
    m.FileDelete("a.max", "A2");
    m.Unload("R1", false);
    m.Load("R1"); // A2 goes at this load
    EXPECT_EQ(Seen(m, "R1:A2"), "(not there)");
    m.FileAdd("a.max", "A2", "", {0, 70, 0}, 11);
    m.FileDelete("a.max", "G");
    m.Unload("R1", false);
    m.Load("R1"); // A2 back, its recorded parent G gone
    EXPECT_EQ(Seen(m, "R1:A2"), "0,25,0<-#11") << "where it was when it went";
}

TEST(RefModelExpectations, ARefusalThatClosesAnotherCircleIsNotSettled) {
    Model m;
    m.Link("R1:A3", "R1:A2");
    m.Link("R1:A2", "R1:A1"); // the file's own link, now recorded as the user's
    m.FileParent("a.max", "A2", "A3");
    m.FileParent("a.max", "A1", "A2");
    // A2 below A1 closes a circle with the file's A1 below A2; refused, A2 goes below A3,
    // which the user linked below A2.
    EXPECT_TRUE(m.LinksCircleTwice());
}

// The previous version's shot with "t7A.max" as it was written, changed, and away: what is
// linked below A2 follows it; away, it waits at its place relative to A2 taken in the world.
TEST(RefModelExpectations, APreviousVersionsShotOpensAsThatVersionShowedIt) {
    const std::vector<std::pair<KeptA, View>> cases = {
        {KeptA::Written,
         {{"t7A:A1", "0,0,10<-#200"},
          {"t7A:A2", "20,0,0<-#128"},
          {"t7P:P1", "0,-50,0<t7A:A2#128"},
          {"t7P:P2", "40,-50,0<t7P:P1#128"},
          {"Kid", "0,30,0<t7A:A2#128"},
          {"count", "5"},
          {"helpers", "t7A|t7P"},
          {"ref.t7A", "t7A.max/2"},
          {"ref.t7P", "t7P.max/2"}}},
        {KeptA::Changed,
         {{"t7A:A1", "0,0,10<-#200"},
          {"t7A:A2", "20,40,0<-#128"},
          {"t7A:A3", "60,0,0<-#128"},
          {"t7P:P1", "0,-10,0<t7A:A2#128"},
          {"t7P:P2", "40,-10,0<t7P:P1#128"},
          {"Kid", "0,70,0<t7A:A2#128"},
          {"count", "6"},
          {"helpers", "t7A|t7P"},
          {"ref.t7A", "t7A.max/3"},
          {"ref.t7P", "t7P.max/2"}}},
        {KeptA::Away,
         {{"t7P:P1", "-20,-50,0<-#128"},
          {"t7P:P2", "20,-50,0<t7P:P1#128"},
          {"Kid", "-20,30,0<-#128"},
          {"count", "3"},
          {"helpers", "t7A|t7P"},
          {"ref.t7A", "t7A.max/0"},
          {"ref.t7P", "t7P.max/2"}}},
    };
    for (const auto& [a, seen] : cases) {
        SCOPED_TRACE(static_cast<int>(a));
        Model m;
        OpenPreviousShot(m, a);
        EXPECT_EQ(m.Show(), seen);
        EXPECT_TRUE(m.undo.empty());
        m.Reload("t7P");
        if (a != KeptA::Away) m.Reload("t7A");
        EXPECT_EQ(m.Show(), seen) << "reloaded";
        m.Save();
        m.Reopen();
        EXPECT_EQ(m.Show(), seen) << "saved and reopened";
    }
}

// With "t7A.max" back, what waited at its place relative to A2 takes it again relative to A2,
// also after a save while the file was away; an older shot saved again keeps places in the
// world; moved while it waits, a node is linked again where the user put it.
TEST(RefModelExpectations, APreviousVersionsShotKeepsPlacesRelativeToAParentAway) {
    for (const bool savedAway : {false, true}) {
        SCOPED_TRACE(savedAway);
        Model m;
        OpenPreviousShot(m, KeptA::Away);
        if (savedAway) m.Save(), m.Reopen();
        m.files.at("t7A.max") = KeptFile("t7A_changed.max");
        m.Load("t7A");
        EXPECT_EQ(Seen(m, "t7P:P1"), "0,-10,0<t7A:A2#128");
        EXPECT_EQ(Seen(m, "t7P:P2"), "40,-10,0<t7P:P1#128");
        EXPECT_EQ(Seen(m, "Kid"), "0,70,0<t7A:A2#128");
        EXPECT_TRUE(m.scene.relative.empty());
    }
    Model again;
    OpenPreviousShot(again, KeptA::Written);
    again.Save();
    again.Damage("t7A.max");
    again.Reopen();
    EXPECT_EQ(Seen(again, "t7P:P1"), "0,-50,0<-#128") << "where it was in the world";
    EXPECT_EQ(Seen(again, "Kid"), "0,30,0<-#128");
    again.files.at("t7A.max") = KeptFile("t7A_changed.max");
    again.Load("t7A");
    EXPECT_EQ(Seen(again, "t7P:P1"), "0,-50,0<t7A:A2#128") << "linked again where it waited";
    Model moved;
    OpenPreviousShot(moved, KeptA::Away);
    moved.Move("Kid", {100, 0, 300});
    moved.Restore("t7A.max");
    moved.Load("t7A");
    EXPECT_EQ(Seen(moved, "Kid"), "100,0,300<t7A:A2#128");
    EXPECT_EQ(Seen(moved, "t7P:P1"), "0,-50,0<t7A:A2#128");
}

} // namespace
} // namespace refmodel
