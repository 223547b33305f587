// The snapshot's reading of its preorder array: children by number with empty slots between the
// places, the walk from sibling to sibling, the kept names, and an empty slot that gets an
// animatable (a node record's new base object) without disturbing the places after it.

#include <array>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "records/SubAnimSnapshot.h"

namespace {

// Stand-ins for animatables: the snapshot only keeps and compares the pointers.
std::array<int, 8> cells;
Animatable* Anim(int i) {
    return reinterpret_cast<Animatable*>(&cells[static_cast<std::size_t>(i)]);
}

// root: [empty, A: [empty, empty, C: [D]], empty, B: [E]], names kept under B.
void BuildSample(SubAnimSnapshot& snap) {
    const int root = snap.Add(-1, Anim(0));
    snap.AddEmptySlot(root);
    const int a = snap.Add(root, Anim(1));
    snap.AddEmptySlot(a);
    snap.AddEmptySlot(a);
    const int c = snap.Add(a, Anim(3));
    snap.End(snap.Add(c, Anim(4)));
    snap.End(c);
    snap.End(a);
    snap.AddEmptySlot(root);
    const int b = snap.Add(root, Anim(2));
    snap.End(snap.Add(b, Anim(5)));
    snap.SetNames(b, {WStr(L"first")});
    snap.End(b);
    snap.End(root);
}

// The animatables of node's children in number order (null for empty slots), walked with
// NextSibling.
std::vector<Animatable*> ChildAnims(SubAnimSnapshot::Node node) {
    std::vector<Animatable*> anims;
    for (SubAnimSnapshot::Node child = node.Child(0); child; child = child.NextSibling())
        anims.push_back(child.Anim());
    return anims;
}

TEST(SubAnimSnapshot, ChildrenReadByNumberWithEmptySlotsBetween) {
    SubAnimSnapshot snap;
    EXPECT_FALSE(snap.Root());
    BuildSample(snap);
    const SubAnimSnapshot::Node root = snap.Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.Anim(), Anim(0));
    EXPECT_EQ(root.NumChildren(), 4);
    EXPECT_EQ(ChildAnims(root), (std::vector<Animatable*>{nullptr, Anim(1), nullptr, Anim(2)}));

    struct Case {
        SubAnimSnapshot::Node node;
        bool emptySlot;
        Animatable* anim;
        int children;
    };
    const SubAnimSnapshot::Node a = root.Child(1);
    const Case cases[] = {
        {root.Child(0), true, nullptr, 0},        {a, false, Anim(1), 3},
        {a.Child(1), true, nullptr, 0},           {a.Child(2), false, Anim(3), 1},
        {a.Child(2).Child(0), false, Anim(4), 0}, {root.Child(2), true, nullptr, 0},
        {root.Child(3), false, Anim(2), 1},       {root.Child(3).Child(0), false, Anim(5), 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(c.node) << "case " << i;
        EXPECT_EQ(c.node.IsEmptySlot(), c.emptySlot) << "case " << i;
        EXPECT_EQ(c.node.Anim(), c.anim) << "case " << i;
        EXPECT_EQ(c.node.NumChildren(), c.children) << "case " << i;
    }
    EXPECT_FALSE(root.Child(4)) << "past the children looked at";
    EXPECT_FALSE(root.Child(-1));
    EXPECT_FALSE(root.Child(0).Child(0)) << "an empty slot has no children";
    EXPECT_EQ(ChildAnims(a), (std::vector<Animatable*>{nullptr, nullptr, Anim(3)}));

    EXPECT_EQ(root.Child(3).NumNames(), 1);
    EXPECT_EQ(root.Child(3).Name(0), WStr(L"first"));
    EXPECT_EQ(root.Child(3).Name(1), WStr());
    EXPECT_EQ(a.NumNames(), 0);
}

TEST(SubAnimSnapshot, AnEmptySlotThatGetsAnAnimatableLeavesThePlacesAfterItAsTheyWere) {
    SubAnimSnapshot snap;
    BuildSample(snap);
    snap.SetAnim(snap.Root().Child(1).Child(0), Anim(6));
    snap.SetAnim(snap.Root().Child(0), Anim(7));

    const SubAnimSnapshot::Node root = snap.Root();
    EXPECT_EQ(ChildAnims(root), (std::vector<Animatable*>{Anim(7), Anim(1), nullptr, Anim(2)}));
    EXPECT_FALSE(root.Child(0).IsEmptySlot());
    EXPECT_EQ(root.Child(0).NumChildren(), 0);
    const SubAnimSnapshot::Node a = root.Child(1);
    EXPECT_EQ(ChildAnims(a), (std::vector<Animatable*>{Anim(6), nullptr, Anim(3)}));
    EXPECT_EQ(a.Child(2).Child(0).Anim(), Anim(4));
    EXPECT_EQ(root.Child(3).Child(0).Anim(), Anim(5));
    EXPECT_EQ(root.Child(3).Name(0), WStr(L"first"));

    // A place keeps its children when its animatable changes.
    snap.SetAnim(snap.Root().Child(1).Child(2), Anim(0));
    EXPECT_EQ(snap.Root().Child(1).Child(2).Anim(), Anim(0));
    EXPECT_EQ(snap.Root().Child(1).Child(2).Child(0).Anim(), Anim(4));
}

TEST(SubAnimSnapshot, ACopyTakesThePlacesAndLeavesTheSourceEmpty) {
    SubAnimSnapshot built;
    BuildSample(built);
    SubAnimSnapshot kept;
    kept.CopyFrom(built);
    EXPECT_FALSE(built.Root());
    EXPECT_EQ(ChildAnims(kept.Root()),
              (std::vector<Animatable*>{nullptr, Anim(1), nullptr, Anim(2)}));
    EXPECT_EQ(kept.Root().Child(3).Name(0), WStr(L"first"));
    kept.Clear();
    EXPECT_FALSE(kept.Root());
}

} // namespace
