// The rig questions of the CAT rig record: the rig's node table, the bone count over it and the
// comparison of not-welded branch paths.

#include <gtest/gtest.h>

#include <string>

#include "records/records_fixture.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/object.h"
#include "sdk/standardclasses.h"
#include "types/CATRigQueries.h"

namespace {

// A rig interface whose function 21 answers a value the test chooses.
class RigNodesAnswer : public FPInterface {
public:
    // Stores whatever answer the case chooses, so one class can report a by-value node table, a
    // table of another kind, a single node or an empty value.
    explicit RigNodesAnswer(FPValue answer) : answer_(std::move(answer)) {}
    FPInterfaceDesc* GetDesc() override { return nullptr; }
    // Only function id 21 is answered. Any other id returns FPS_NO_SUCH_FUNCTION, and the time and
    // parameters are ignored, so the test sees only what GetRigNodes makes of this one result.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override {
        if (fid != 21) return FPS_NO_SUCH_FUNCTION;
        result = answer_;
        return FPS_OK;
    }

private:
    FPValue answer_;
};

// A transform controller of the class family that does not count as a bone.
class NotABoneControl : public Control {
public:
    // This class id is what places the controller in the excluded family: per the cases below, a
    // bone or segment carrying it counts 0.
    Class_ID ClassID() override { return Class_ID(0x38095b21, 0x1234); }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    // Writes an identity matrix, so a value request gets an answer without the controller holding
    // any state.
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override {
        *static_cast<Matrix3*>(val) = Matrix3();
    }
    void SetValue(TimeValue, void*, int, GetSetMethod) override {}
    // The clone carries no state of its own to copy; BaseClone does the shared part of the copy
    // with the remap.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new NotABoneControl();
        BaseClone(this, copy, remap);
        return copy;
    }
};

// Appends each name in the order given, so Names({L"A", L"B"}) is a two-entry path, A then B; the
// order matters to the comparison tested at the end.
NamePath Names(std::initializer_list<const wchar_t*> names) {
    NamePath path;
    for (const wchar_t* n : names) {
        WStr name(n);
        path.Append(1, &name);
    }
    return path;
}

class CATRigQueriesTest : public recordstest::RecordsFixture {
protected:
    enum Kind { Bone, Segment, Box, Helper };
    // Helpers come from the fixture's Dummy. The other kinds are geometry objects created by class
    // id and wrapped in a new node, with a box as the plain-geometry control case.
    INode* NodeOf(Kind kind, const wchar_t* name) {
        if (kind == Helper) return Dummy(name);
        const Class_ID id = kind == Bone      ? Class_ID(0x2e6a0c09, 0x43d5c9c0)
                            : kind == Segment ? Class_ID(0x73dc4833, 0x65c93caa)
                                              : BOX_CLASS_ID;
        return ip->CreateObjectNode(static_cast<Object*>(ip->CreateInstance(SCLASS_GEOMOBJECT, id)),
                                    name);
    }
};

// Each case is counted alone and then with all the others in one table. Expected sums the per-case
// counts, 1 + 1 + 0 + 0 + 0 + 0 = 2, so the combined call must give 2.
TEST_F(CATRigQueriesTest, CountCATBonesCountsBonesAndSegmentsWithABoneController) {
    const struct {
        const char* name;
        Kind kind;
        bool notABoneController;
        int counted;
    } cases[] = {
        {"bone", Bone, false, 1},
        {"bone segment", Segment, false, 1},
        {"a box", Box, false, 0},
        {"a helper", Helper, false, 0},
        {"bone of the excluded controller family", Bone, true, 0},
        {"segment of the excluded controller family", Segment, true, 0},
    };
    Tab<INode*> all;
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        INode* node = NodeOf(c.kind, L"Node");
        ASSERT_NE(node, nullptr);
        // Swapping the transform controller is the only difference between the counted bone or
        // segment cases and the last two uncounted ones.
        if (c.notABoneController) node->SetTMController(new NotABoneControl());
        Tab<INode*> one;
        one.Append(1, &node);
        EXPECT_EQ(CountCATBones(one), c.counted);
        all.Append(1, &node);
        expected += c.counted;
    }
    EXPECT_EQ(CountCATBones(all), expected);
    // A null entry appended to the table must leave the total at 2 rather than crash or add to it.
    INode* none = nullptr;
    all.Append(1, &none);
    EXPECT_EQ(CountCATBones(all), expected) << "a null entry counts nothing";
    // An empty table counts 0.
    EXPECT_EQ(CountCATBones(Tab<INode*>()), 0);
}

// Of the four answers, only a node table of type TYPE_INODE_TAB_BV fills the output; every other
// answer leaves it empty.
TEST_F(CATRigQueriesTest, TheRigNodesAreANodeTableOrNothing) {
    INode* a = Dummy(L"A");
    INode* b = Dummy(L"B");
    Tab<INode*> table;
    table.Append(1, &a);
    table.Append(1, &b);
    const struct {
        const char* name;
        FPValue answer;
        int count;
    } cases[] = {
        {"node table by value", FPValue::NodeTab(table, TYPE_INODE_TAB_BV), 2},
        {"node table of another kind", FPValue::NodeTab(table, TYPE_INODE_TAB), 0},
        {"a single node", FPValue::Node(a), 0},
        {"nothing", FPValue(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RigNodesAnswer rig(c.answer);
        Tab<INode*> nodes;
        // Because this entry is put in first, a result of two entries (A, B) or of zero entries
        // proves that the table was replaced and not appended to.
        nodes.Append(1, &a); // replaced, not appended to
        GetRigNodes(&rig, nodes);
        ASSERT_EQ(nodes.Count(), c.count);
        if (c.count == 2) {
            EXPECT_EQ(nodes[0], a);
            EXPECT_EQ(nodes[1], b);
        }
    }
    Tab<INode*> nodes;
    // A null interface leaves the table with no entries.
    GetRigNodes(nullptr, nodes);
    EXPECT_EQ(nodes.Count(), 0);
}

// Paths must match in count, order and name, case included. Each case is checked both ways round,
// so the comparison must give the same answer whichever list comes first.
TEST(CATRigQueries, BranchListsAreEqualPathByPathAndNameByName) {
    const std::vector<NamePath> ab = {Names({L"A", L"B"})};
    const struct {
        const char* name;
        std::vector<NamePath> other;
        bool equal;
    } cases[] = {
        {"the same", {Names({L"A", L"B"})}, true},
        {"another case", {Names({L"A", L"b"})}, false},
        {"a shorter path", {Names({L"A"})}, false},
        {"a longer path", {Names({L"A", L"B", L"C"})}, false},
        {"another order", {Names({L"B", L"A"})}, false},
        {"one more path", {Names({L"A", L"B"}), Names({L"C"})}, false},
        {"no path", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotWeldedBranchesEqual(ab, c.other), c.equal);
        EXPECT_EQ(NotWeldedBranchesEqual(c.other, ab), c.equal);
    }
    // Two empty lists are equal, while the "no path" case shows that an empty list never equals a
    // non-empty one.
    EXPECT_TRUE(NotWeldedBranchesEqual({}, {}));
}

} // namespace
