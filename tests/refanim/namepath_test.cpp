// The name path: interned levels shared by equal paths, copy on write for every writer, equality,
// the release of levels no path holds, and paths that outlive the record that made them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "refanim/NamePath.h"
#include "sdk/hold.h"

namespace refanimtest {
namespace {

std::vector<std::wstring> Texts(const NamePath& path) {
    std::vector<std::wstring> out;
    for (const WStr& name : path)
        out.push_back(name.str());
    return out;
}

TEST(NamePath, EqualPathsShareTheirLevels) {
    const std::size_t before = namepath::LevelCount();
    {
        const NamePath a{L"Transform", L"Position", L"X Position"};
        const std::size_t one = namepath::LevelCount();
        EXPECT_EQ(one, before + 3);
        // Built another way: the same levels, no new ones.
        NamePath b;
        const WStr transform(L"Transform");
        b.Append(1, &transform);
        b = b.Plus(L"Position").Plus(L"X Position");
        EXPECT_EQ(namepath::LevelCount(), one);
        EXPECT_EQ(a, b);
        EXPECT_EQ(&a[2], &b[2]) << "one string for both";
        // A sibling shares the common head and adds one level.
        const NamePath c = a.Parent().Plus(L"Y Position");
        EXPECT_EQ(namepath::LevelCount(), one + 1);
        EXPECT_EQ(&a[1], &c[1]);
    }
    EXPECT_EQ(namepath::LevelCount(), before) << "the last holder frees the levels";
}

TEST(NamePath, EqualityIsByNamesAndOrder) {
    struct Case {
        NamePath a;
        NamePath b;
        bool equal;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{L"A"}, {L"A"}, true},
        {{L"A", L"B"}, {L"A", L"B"}, true},
        {{L"A", L"B"}, {L"B", L"A"}, false},
        {{L"A"}, {L"A", L"B"}, false},
        {{L""}, {}, false},
        {{L"", L""}, {L""}, false},
        {{L"a"}, {L"A"}, false},
        {{L"A", L"B"}, {L"AB"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << testing::PrintToString(Texts(c.a));
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(NamePath, ReadsAnswerTheNamesInOrder) {
    const NamePath path{L"Object", L"Bend", L"Angle"};
    ASSERT_EQ(path.Count(), 3);
    EXPECT_EQ(path[0], WStr(L"Object"));
    EXPECT_EQ(path[1], WStr(L"Bend"));
    EXPECT_EQ(path[2], WStr(L"Angle"));
    EXPECT_EQ(Texts(path), (std::vector<std::wstring>{L"Object", L"Bend", L"Angle"}));
    EXPECT_EQ(Texts(path.Parent()), (std::vector<std::wstring>{L"Object", L"Bend"}));
    EXPECT_EQ(NamePath().Parent().Count(), 0);
    for (const int bad : {-1, 3, 100})
        EXPECT_THROW(path[bad], host::OutOfRangeException) << bad;
    EXPECT_THROW(NamePath()[0], host::OutOfRangeException);
}

// Each writer changes only the path it is called on; every copy keeps what it had.
TEST(NamePath, WritersCopyOnWrite) {
    using Names = std::vector<std::wstring>;
    struct Case {
        const char* what;
        std::function<void(NamePath&)> write;
        Names after;
    };
    const WStr x(L"X");
    const Case cases[] = {
        {"set first", [](NamePath& p) { p.Set(0, L"Z"); }, {L"Z", L"B", L"C"}},
        {"set middle", [](NamePath& p) { p.Set(1, L"Z"); }, {L"A", L"Z", L"C"}},
        {"set last", [](NamePath& p) { p.Set(2, L"Z"); }, {L"A", L"B", L"Z"}},
        {"set same", [](NamePath& p) { p.Set(1, L"B"); }, {L"A", L"B", L"C"}},
        {"append", [&](NamePath& p) { p.Append(1, &x); }, {L"A", L"B", L"C", L"X"}},
        {"append empty names",
         [](NamePath& p) { p.Append(2, nullptr); },
         {L"A", L"B", L"C", L"", L""}},
        {"append own name", [](NamePath& p) { p.Append(1, &p[0]); }, {L"A", L"B", L"C", L"A"}},
        {"delete last", [](NamePath& p) { p.Delete(2, 1); }, {L"A", L"B"}},
        {"delete middle", [](NamePath& p) { p.Delete(1, 1); }, {L"A", L"C"}},
        {"delete past end", [](NamePath& p) { p.Delete(1, 9); }, {L"A"}},
        {"delete none", [](NamePath& p) { p.Delete(3, 1); }, {L"A", L"B", L"C"}},
        {"shorten", [](NamePath& p) { p.SetCount(1); }, {L"A"}},
        {"lengthen", [](NamePath& p) { p.SetCount(4); }, {L"A", L"B", L"C", L""}},
        {"negative count", [](NamePath& p) { p.SetCount(-2); }, {}},
        {"zero", [](NamePath& p) { p.ZeroCount(); }, {}},
        {"assign", [](NamePath& p) { p = NamePath{L"Q"}; }, {L"Q"}},
    };
    for (const Case& c : cases) {
        NamePath path{L"A", L"B", L"C"};
        const NamePath copy = path;
        c.write(path);
        EXPECT_EQ(Texts(path), c.after) << c.what;
        EXPECT_EQ(Texts(copy), (Names{L"A", L"B", L"C"})) << c.what;
        EXPECT_EQ(path == copy, c.after == Texts(copy)) << c.what;
        EXPECT_EQ(path, NamePath(path)) << c.what;
    }
}

TEST(NamePath, BadWritesThrowAndChangeNothing) {
    NamePath path{L"A", L"B"};
    EXPECT_THROW(path.Set(2, L"Z"), host::OutOfRangeException);
    EXPECT_THROW(path.Set(-1, L"Z"), host::OutOfRangeException);
    EXPECT_THROW(path.Delete(3, 1), host::OutOfRangeException);
    EXPECT_THROW(path.Delete(-1, 1), host::OutOfRangeException);
    EXPECT_EQ(Texts(path), (std::vector<std::wstring>{L"A", L"B"}));
}

TEST(NamePath, MovedFromPathsAreEmpty) {
    NamePath a{L"A"};
    NamePath b = std::move(a);
    EXPECT_EQ(a.Count(), 0); // NOLINT(bugprone-use-after-move): the moved-from state is defined
    EXPECT_EQ(Texts(b), (std::vector<std::wstring>{L"A"}));
    a = std::move(b);
    EXPECT_EQ(Texts(a), (std::vector<std::wstring>{L"A"}));
    NamePath& self = a;
    a = self;
    EXPECT_EQ(Texts(a), (std::vector<std::wstring>{L"A"}));
}

// ---- Paths of records ------------------------------------------------------------------------

class NamePathRecords : public SceneTest {
protected:
    void TearDown() override {
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        SceneTest::TearDown();
    }
};

TEST_F(NamePathRecords, RecordsWithEqualPathsShareThemAndWritesStayWithTheirRecord) {
    TestOwner owner;
    auto* a = new RefAnim();
    auto* b = new RefAnim();
    owner.Add(a);
    owner.Add(b);
    a->SetPath(Names({L"Transform", L"Position"}));
    b->SetPath(Names({L"Transform", L"Position"}));
    EXPECT_EQ(&a->GetPath()[1], &b->GetPath()[1]) << "one level for both records";

    // The script setter renames one record's path only.
    a->SetPathItem(1, L"Rotation");
    EXPECT_EQ(NamesOf(a), (std::vector<std::wstring>{L"Transform", L"Rotation"}));
    EXPECT_EQ(NamesOf(b), (std::vector<std::wstring>{L"Transform", L"Position"}));
    a->SetPathSize(3);
    EXPECT_EQ(NamesOf(a), (std::vector<std::wstring>{L"Transform", L"Rotation", L""}));
    EXPECT_EQ(NamesOf(b), (std::vector<std::wstring>{L"Transform", L"Position"}));
}

TEST_F(NamePathRecords, APathOutlivesTheRecordThatMadeIt) {
    auto owner = std::make_unique<TestOwner>();
    auto* r = new RefAnim();
    owner->Add(r);
    r->SetPath(Names({L"Object", L"Unique Level Name Of This Test"}));
    const std::uint64_t serial = r->HostSerial();
    const NamePath kept = r->GetPath();
    owner->Drop(0);
    owner.reset();
    ASSERT_FALSE(host::IsLive(r, serial));
    EXPECT_EQ(Texts(kept),
              (std::vector<std::wstring>{L"Object", L"Unique Level Name Of This Test"}));
    const NamePath again{L"Object", L"Unique Level Name Of This Test"};
    EXPECT_EQ(kept, again);
}

} // namespace
} // namespace refanimtest
