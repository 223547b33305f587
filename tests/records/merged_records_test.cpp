// Records on merged content: a small scene file merged as a reference merges it, the records
// that the helper's node and material records make for it, found again by their paths in a
// fresh merge of the same file, their changes collected and re-applied, references moved onto
// the reloaded content and local dependencies computed.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/opstate.h"
#include "merged_scene.h"
#include "refanim/RefAnimPblock2.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/mtl.h"
#include "sdk/standardclasses.h"
#include "support/record_paths.h"

namespace recordstest {
namespace {

using testsupport::NamesOf;
using testsupport::NumbersOf;

// What a record stands for: its type code and paths, and the animatable of a copy it tracks.
struct ExpectedRecord {
    int code;
    std::vector<std::wstring> names;
    std::vector<int> numbers;
    std::function<Animatable*(const MergedCopy&)> anim;
};

// The node's path view: "Mods" 2 is the stack (modifiers counted from the bottom, after "CAC"),
// "TM" 3 the transform controller, "BO" 4 the base object; parameter blocks of the second
// generation come after the sub-animatables.
const std::vector<ExpectedRecord>& BallRecords() {
    static const std::vector<ExpectedRecord> records = {
        {0x30015, {L"Mods", L"Bend"}, {2, 1}, [](const MergedCopy& c) { return c.Bend(1); }},
        {0x230004,
         {L"Mods", L"Bend", L"params"},
         {2, 1, 2},
         [](const MergedCopy& c) { return c.BendBlock(1); }},
        {0x30015, {L"Mods", L"Bend"}, {2, 2}, [](const MergedCopy& c) { return c.Bend(0); }},
        {0x230004,
         {L"Mods", L"Bend", L"params"},
         {2, 2, 2},
         [](const MergedCopy& c) { return c.BendBlock(0); }},
        {0x30027, {L"TM"}, {3}, [](const MergedCopy& c) { return c.PRS(); }},
        {0x10001, {L"TM", L"Position"}, {3, 1}, [](const MergedCopy& c) { return c.PRSPart(0); }},
        {0x30026, {L"TM", L"Rotation"}, {3, 2}, [](const MergedCopy& c) { return c.PRSPart(1); }},
        // The default rotation track is Euler XYZ: each angle a float track of its own.
        {0x10001,
         {L"TM", L"Rotation", L"X Rotation"},
         {3, 2, 1},
         [](const MergedCopy& c) { return c.PRSPart(1)->SubAnim(0); }},
        {0x10001,
         {L"TM", L"Rotation", L"Y Rotation"},
         {3, 2, 2},
         [](const MergedCopy& c) { return c.PRSPart(1)->SubAnim(1); }},
        {0x10001,
         {L"TM", L"Rotation", L"Z Rotation"},
         {3, 2, 3},
         [](const MergedCopy& c) { return c.PRSPart(1)->SubAnim(2); }},
        {0x10001, {L"TM", L"Scale"}, {3, 3}, [](const MergedCopy& c) { return c.PRSPart(2); }},
        {0x30009, {L"BO"}, {4}, [](const MergedCopy& c) { return c.Sphere(); }},
        {0x30003,
         {L"BO", L"Parameters"},
         {4, 1},
         [](const MergedCopy& c) { return c.SphereBlock(); }},
    };
    return records;
}

// The material record is its own root: its one sub-animatable "Material" is the material.
const std::vector<ExpectedRecord>& PaintRecords() {
    static const std::vector<ExpectedRecord> records = {
        {0x3001a, {L"Material"}, {1}, [](const MergedCopy& c) { return c.Paint(); }},
        {0x30007,
         {L"Material", L"CAC", L"Attributes"},
         {1, 0, 1},
         [](const MergedCopy& c) { return c.Attribute(); }},
        {0x230029,
         {L"Material", L"CAC", L"Attributes", L"Parameters"},
         {1, 0, 1, 1},
         [](const MergedCopy& c) { return c.AttributeBlock(); }},
        {0x230004,
         {L"Material", L"shaderParameters"},
         {1, 2},
         [](const MergedCopy& c) { return c.PaintBlock(); }},
        {0x3001b,
         {L"Material", L"shaderParameters", L"maps", L"TabItem"},
         {1, 2, STDMTL_MAPS + 1, kMapItem},
         [](const MergedCopy& c) { return c.Map(); }},
        {0x230004,
         {L"Material", L"shaderParameters", L"maps", L"TabItem", L"bitmapParameters"},
         {1, 2, STDMTL_MAPS + 1, kMapItem, 2},
         [](const MergedCopy& c) { return c.MapBlock(); }},
    };
    return records;
}

// The twin node shows its own PRS controller and the shared sphere as its base object, without
// a stack.
const std::vector<ExpectedRecord>& TwinRecords() {
    static const std::vector<ExpectedRecord> records = {
        {0x30027, {L"TM"}, {3}, [](const MergedCopy& c) { return c.twin->GetTMController(); }},
        {0x10001,
         {L"TM", L"Position"},
         {3, 1},
         [](const MergedCopy& c) { return c.twin->GetTMController()->SubAnim(0); }},
        {0x30026,
         {L"TM", L"Rotation"},
         {3, 2},
         [](const MergedCopy& c) { return c.twin->GetTMController()->SubAnim(1); }},
        {0x10001,
         {L"TM", L"Rotation", L"X Rotation"},
         {3, 2, 1},
         [](const MergedCopy& c) { return c.twin->GetTMController()->SubAnim(1)->SubAnim(0); }},
        {0x10001,
         {L"TM", L"Rotation", L"Y Rotation"},
         {3, 2, 2},
         [](const MergedCopy& c) { return c.twin->GetTMController()->SubAnim(1)->SubAnim(1); }},
        {0x10001,
         {L"TM", L"Rotation", L"Z Rotation"},
         {3, 2, 3},
         [](const MergedCopy& c) { return c.twin->GetTMController()->SubAnim(1)->SubAnim(2); }},
        {0x10001,
         {L"TM", L"Scale"},
         {3, 3},
         [](const MergedCopy& c) { return c.twin->GetTMController()->SubAnim(2); }},
        {0x30009, {L"BO"}, {4}, [](const MergedCopy& c) { return c.Sphere(); }},
        {0x30003,
         {L"BO", L"Parameters"},
         {4, 1},
         [](const MergedCopy& c) { return c.SphereBlock(); }},
    };
    return records;
}

std::vector<RefAnim*> Records(RefBase* owner) {
    std::vector<RefAnim*> out;
    for (int i = 0; i < owner->NumRefAnims(); ++i)
        if (auto* r = static_cast<RefAnim*>(owner->GetRefAnim(i))) out.push_back(r);
    return out;
}

// The owner's record at these paths; null when there is none, a failure when there are more.
RefAnim* RecordAt(RefBase* owner, const ExpectedRecord& e) {
    RefAnim* found = nullptr;
    for (RefAnim* r : Records(owner))
        if (NamesOf(r) == e.names && NumbersOf(r) == e.numbers) {
            EXPECT_EQ(found, nullptr) << "two records at one path";
            found = r;
        }
    return found;
}

// The records of owner are exactly the expected ones, each tracking its animatable of copy.
void ExpectRecords(RefBase* owner, const std::vector<ExpectedRecord>& expected,
                   const MergedCopy& copy) {
    EXPECT_EQ(Records(owner).size(), expected.size());
    for (const ExpectedRecord& e : expected) {
        SCOPED_TRACE(testing::Message() << "record " << testing::PrintToString(e.names));
        RefAnim* r = RecordAt(owner, e);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetTypeCode(), e.code);
        EXPECT_EQ(r->GetAnim(), e.anim(copy));
        EXPECT_EQ(r->GetOwner(), owner);
        EXPECT_EQ(r->GetOverriddenState(), 0);
    }
}

Point3 PointOf(Animatable* controller) {
    Point3 v;
    Interval valid = FOREVER;
    static_cast<Control*>(controller)->GetValue(0, &v, valid);
    return v;
}

class MergedRecords : public MergedSceneTest {
protected:
    void SetUp() override {
        MergedSceneTest::SetUp();
        SetOperationState(OpIdle);
        first = Merge();
        helper = Reference(first);
        ball = helper->GetRefNode(0);
        twin = helper->GetRefNode(1);
        paint = helper->GetRefMaterial(0);
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        MergedSceneTest::TearDown();
    }

    // The unload half of a reload: every record collects, then the content leaves the scene.
    void Unload() {
        SetOperationState(OpUnload);
        paint->Collect();
        ball->Collect();
        twin->Collect();
        helper->IncrementCollectStamp();
        ip->DeleteNode(first.ball);
        ip->DeleteNode(first.twin);
        SetOperationState(OpIdle);
    }
    // The load half: the file merged again and every record bound to its new item.
    MergedCopy Load() {
        SetOperationState(OpLoad);
        MergedCopy copy = Merge();
        paint->Update(copy.Paint());
        ball->Update(copy.ball);
        twin->Update(copy.twin);
        SetOperationState(OpIdle);
        return copy;
    }

    MergedCopy first;
    TorvanesHelper* helper = nullptr;
    RefNode* ball = nullptr;
    RefNode* twin = nullptr;
    RefMaterial* paint = nullptr;
};

TEST_F(MergedRecords, EveryTrackedAnimatableHasItsRecord) {
    ExpectRecords(ball, BallRecords(), first);
    ExpectRecords(twin, TwinRecords(), first);
    ExpectRecords(paint, PaintRecords(), first);
}

TEST_F(MergedRecords, EveryRecordFindsItsAnimatableInAFreshCopy) {
    const MergedCopy second = Merge();
    // The copy's own records: the same kinds at the same paths.
    TorvanesHelper* other = Reference(second);
    ExpectRecords(other->GetRefNode(0), BallRecords(), second);
    ExpectRecords(other->GetRefMaterial(0), PaintRecords(), second);

    const struct {
        RefBase* owner;
        Animatable* root;
        const std::vector<ExpectedRecord>& expected;
    } owners[] = {
        {ball, second.ball, BallRecords()},
        {twin, second.twin, TwinRecords()},
        {paint, other->GetRefMaterial(0)->GetRootAnim(), PaintRecords()},
    };
    for (const auto& o : owners) {
        for (const ExpectedRecord& e : o.expected) {
            SCOPED_TRACE(testing::Message() << "record " << testing::PrintToString(e.names));
            RefAnim* r = RecordAt(o.owner, e);
            ASSERT_NE(r, nullptr);
            Animatable* anim = nullptr;
            Animatable* parent = nullptr;
            int index = -1;
            int tabIndex = -1;
            Tab<int> numbers;
            EXPECT_TRUE(r->GetAnimByPath(o.root, &anim, &parent, &index, &tabIndex, &numbers));
            EXPECT_EQ(anim, e.anim(second));
            EXPECT_NE(anim, e.anim(first));
            EXPECT_EQ(std::vector<int>(numbers.Addr(0), numbers.Addr(0) + numbers.Count()),
                      e.numbers);
            EXPECT_EQ(index, e.numbers.back());
            EXPECT_EQ(r->GetAnim(), e.anim(first)) << "resolving binds nothing";
        }
    }
}

// The user's edits: values of both block generations, a table item, a reference parameter, a
// custom attribute, a map's parameter and a controller of the transform.
void EditCopy(const MergedCopy& c, Texmap* localMap) {
    c.SphereBlock()->SetValue(SPHERE_RADIUS, 0, 40.0f);
    c.BendBlock(0)->SetValue(BEND_ANGLE, 0, 30.0f);
    c.BendBlock(1)->SetValue(BEND_ANGLE, 0, -15.0f);
    c.PaintBlock()->SetValue(STDMTL_DIFFUSE, 0, Color(0, 0, 1));
    c.PaintBlock()->SetValue(STDMTL_MAP_AMOUNTS, 0, 20.0f, 2);
    c.PaintBlock()->SetValue(STDMTL_DIFFUSE_MAP, 0, localMap);
    c.AttributeBlock()->SetValue(kAttributeValue, 0, 7.5f);
    c.MapBlock()->SetValue(BITMAPTEX_FILENAME, 0, L"wood.png");
    Point3 position(1, 2, 3);
    static_cast<Control*>(c.PRSPart(0))->SetValue(0, &position);
}

TEST_F(MergedRecords, ChangesAreCollectedAndAppliedToTheReloadedCopy) {
    auto* localMap = static_cast<Texmap*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
    EditCopy(first, localMap);
    // The records of the edited animatables are marked (a change also marks the records of
    // the animatables above, which hear it); the records of untouched ones are not.
    const std::vector<std::pair<RefBase*, std::vector<std::wstring>>> edited = {
        {ball, {L"Mods", L"Bend", L"params"}},
        {ball, {L"TM", L"Position"}},
        {ball, {L"BO", L"Parameters"}},
        {twin, {L"BO", L"Parameters"}},
        {paint, {L"Material", L"CAC", L"Attributes", L"Parameters"}},
        {paint, {L"Material", L"shaderParameters"}},
        {paint, {L"Material", L"shaderParameters", L"maps", L"TabItem", L"bitmapParameters"}},
    };
    const std::vector<std::pair<RefBase*, std::vector<std::wstring>>> untouched = {
        {ball, {L"TM", L"Rotation"}}, {ball, {L"TM", L"Scale"}},    {twin, {L"TM"}},
        {twin, {L"TM", L"Position"}}, {twin, {L"TM", L"Rotation"}}, {twin, {L"TM", L"Scale"}},
    };
    for (RefBase* owner :
         {static_cast<RefBase*>(ball), static_cast<RefBase*>(twin), static_cast<RefBase*>(paint)})
        for (RefAnim* r : Records(owner)) {
            const auto key = std::make_pair(owner, NamesOf(r));
            if (std::find(edited.begin(), edited.end(), key) != edited.end()) {
                EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED))
                    << testing::PrintToString(key.second);
            }
            if (std::find(untouched.begin(), untouched.end(), key) != untouched.end()) {
                EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED))
                    << testing::PrintToString(key.second);
            }
        }

    Unload();
    const MergedCopy second = Load();
    EXPECT_EQ(ball->GetTarget(), second.ball);
    EXPECT_EQ(paint->GetTarget(), second.Paint());
    EXPECT_EQ(second.SphereBlock()->GetFloat(SPHERE_RADIUS), 40.0f);
    EXPECT_EQ(second.BendBlock(0)->GetFloat(BEND_ANGLE), 30.0f);
    EXPECT_EQ(second.BendBlock(1)->GetFloat(BEND_ANGLE), -15.0f);
    EXPECT_EQ(second.PaintBlock()->GetColor(STDMTL_DIFFUSE), Color(0, 0, 1));
    EXPECT_EQ(second.PaintBlock()->GetFloat(STDMTL_MAP_AMOUNTS, 0, 2), 20.0f);
    EXPECT_EQ(second.PaintBlock()->GetTexmap(STDMTL_DIFFUSE_MAP), localMap);
    EXPECT_EQ(second.AttributeBlock()->GetFloat(kAttributeValue), 7.5f);
    EXPECT_EQ(std::wstring(second.MapBlock()->GetStr(BITMAPTEX_FILENAME)), L"wood.png");
    EXPECT_EQ(PointOf(second.PRSPart(0)), Point3(1, 2, 3));
    // The edited controller itself took the reloaded one's place.
    RefAnim* position = RecordAt(ball, BallRecords()[5]);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(second.PRSPart(0), position->GetAnim());

    // Every place of the reloaded copy is tracked. (A modified record whose class leaves its
    // override to the type-specific records keeps its own animatable; the rebuild then gives
    // the reloaded one a record of its own.)
    for (const auto& [owner, expected] : {std::pair{static_cast<RefBase*>(ball), &BallRecords()},
                                          std::pair{static_cast<RefBase*>(twin), &TwinRecords()},
                                          std::pair{static_cast<RefBase*>(paint), &PaintRecords()}})
        for (const ExpectedRecord& e : *expected) {
            const std::vector<RefAnim*> all = Records(owner);
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](RefAnim* r) {
                return NamesOf(r) == e.names && NumbersOf(r) == e.numbers &&
                       r->GetAnim() == e.anim(second);
            })) << testing::PrintToString(e.names);
        }
}

// A local node that shares the referenced sphere makes it locally dependent: the sphere's
// records keep it through the unload, and the load moves the local node onto the reloaded
// sphere.
TEST_F(MergedRecords, ALocalDependentMovesToTheReloadedAnimatable) {
    INode* local = ip->CreateObjectNode(first.Sphere(), L"Local");
    Unload();
    const ExpectedRecord& sphere = BallRecords()[11];
    for (RefBase* owner : {static_cast<RefBase*>(ball), static_cast<RefBase*>(twin)}) {
        RefAnim* r = RecordAt(owner, sphere);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetOverriddenState(), REFANIM_LOCDEP);
    }
    // Nothing outside the reference holds the transform or the material. (The node record
    // itself keeps the object whose chain has a local dependent, and with it the stack.)
    for (RefBase* owner : {static_cast<RefBase*>(ball), static_cast<RefBase*>(paint)})
        for (RefAnim* r : Records(owner))
            if (NamesOf(r).front() != L"BO" && NamesOf(r).front() != L"Mods") {
                EXPECT_EQ(r->GetOverriddenState(), 0) << testing::PrintToString(NamesOf(r));
            }

    const MergedCopy second = Load();
    EXPECT_EQ(local->GetObjectRef(), second.Sphere());
    for (RefBase* owner : {static_cast<RefBase*>(ball), static_cast<RefBase*>(twin)}) {
        RefAnim* r = RecordAt(owner, sphere);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetAnim(), second.Sphere());
    }
    // The next collect finds the local node on the reloaded sphere.
    SetOperationState(OpUnload);
    ball->Collect();
    SetOperationState(OpIdle);
    EXPECT_EQ(RecordAt(ball, sphere)->GetOverriddenState(), REFANIM_LOCDEP);
}

// What a record holds, as text.
std::wstring RecordPicture(RefAnim* r) {
    WStr line;
    line.printf(L"%x %d %p ", r->GetTypeCode(), r->GetOverriddenState(),
                static_cast<void*>(r->GetAnim()));
    std::wstring out = line.data();
    for (const std::wstring& n : NamesOf(r))
        out += n + L"/";
    for (int n : NumbersOf(r))
        out += std::to_wstring(n) + L",";
    if (dynamic_cast<RefAnimPblock2*>(r) || r->GetTypeCode() == 0x30003)
        out += r->GetDataText().data();
    return out + L"\n";
}

// The records of an owner at a name path (the owner's own words for an empty path).
std::wstring PlacePicture(RefBase* owner, const std::vector<std::wstring>& names) {
    if (names.empty()) {
        auto* material = static_cast<RefMaterial*>(owner);
        // The local name means something only while the name bit is set.
        return std::to_wstring(material->GetOverrideWord()) + L" " +
               ((material->GetOverrideWord() & OvrMtlName) ? material->GetLocalName().data() : L"");
    }
    std::wstring out;
    for (RefAnim* r : Records(owner))
        if (NamesOf(r) == names) out += RecordPicture(r);
    return out;
}

// What the records hold and the values of the tracked animatables, as text.
std::wstring Picture(RefBase* const (&owners)[3], const MergedCopy& c) {
    std::wstring out;
    for (RefBase* owner : owners) {
        out += L"owner\n";
        for (RefAnim* r : Records(owner))
            out += RecordPicture(r);
    }
    out += L"material " + PlacePicture(owners[2], {}) + L" " + c.Paint()->GetName().data() + L"\n";
    WStr values;
    const Point3 position = PointOf(c.PRSPart(0));
    values.printf(L"%g %g %g %g %g %d %p %g %s %g", c.SphereBlock()->GetFloat(SPHERE_RADIUS),
                  c.BendBlock(0)->GetFloat(BEND_ANGLE), c.BendBlock(1)->GetFloat(BEND_ANGLE),
                  c.PaintBlock()->GetColor(STDMTL_DIFFUSE).b,
                  c.PaintBlock()->GetFloat(STDMTL_MAP_AMOUNTS, 0, 2),
                  c.PaintBlock()->Count(STDMTL_MAP_AMOUNTS),
                  static_cast<void*>(c.PaintBlock()->GetTexmap(STDMTL_DIFFUSE_MAP)),
                  c.Paint()->GetCustAttribContainer()->GetNumCustAttribs()
                      ? c.AttributeBlock()->GetFloat(kAttributeValue)
                      : -1.0f,
                  c.MapBlock()->GetStr(BITMAPTEX_FILENAME), position.y);
    return out + values.data();
}

// Every change the records make while the user edits is undone and redone with the edit.
TEST_F(MergedRecords, UndoAndRedoOfEveryRecordChange) {
    auto newMap = [&] {
        return static_cast<Texmap*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
    };
    auto newAttribute = [&] {
        return static_cast<CustAttrib*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID)));
    };
    // Each edit, the owner (0 ball, 1 twin, 2 paint) and the place whose records it changes.
    const struct {
        const wchar_t* name;
        std::function<void(const MergedCopy&)> edit;
        int owner;
        std::vector<std::wstring> place;
    } edits[] = {
        {L"radius",
         [](auto& c) { c.SphereBlock()->SetValue(SPHERE_RADIUS, 0, 40.0f); },
         0,
         {L"BO", L"Parameters"}},
        {L"segments",
         [](auto& c) { c.SphereBlock()->SetValue(SPHERE_SEGS, 0, 8); },
         1,
         {L"BO", L"Parameters"}},
        {L"bend angle",
         [](auto& c) { c.BendBlock(1)->SetValue(BEND_ANGLE, 0, -15.0f); },
         0,
         {L"Mods", L"Bend", L"params"}},
        {L"diffuse",
         [](auto& c) { c.PaintBlock()->SetValue(STDMTL_DIFFUSE, 0, Color(0, 0, 1)); },
         2,
         {L"Material", L"shaderParameters"}},
        {L"table item",
         [](auto& c) { c.PaintBlock()->SetValue(STDMTL_MAP_AMOUNTS, 0, 20.0f, 2); },
         2,
         {L"Material", L"shaderParameters"}},
        {L"reference parameter",
         [&](auto& c) { c.PaintBlock()->SetValue(STDMTL_DIFFUSE_MAP, 0, newMap()); },
         2,
         {L"Material", L"shaderParameters", L"diffuseMap"}},
        {L"attribute",
         [](auto& c) { c.AttributeBlock()->SetValue(kAttributeValue, 0, 7.5f); },
         2,
         {L"Material", L"CAC", L"Attributes", L"Parameters"}},
        {L"map file",
         [](auto& c) { c.MapBlock()->SetValue(BITMAPTEX_FILENAME, 0, L"w.png"); },
         2,
         {L"Material", L"shaderParameters", L"maps", L"TabItem", L"bitmapParameters"}},
        {L"position",
         [](auto& c) {
             Point3 p(1, 2, 3);
             static_cast<Control*>(c.PRSPart(0))->SetValue(0, &p);
         },
         0,
         {L"TM", L"Position"}},
        {L"material name", [](auto& c) { c.Paint()->SetName(L"Varnish"); }, 2, {}},
        // The helper forwards the host's report of an attribute edit to the records.
        {L"attribute inserted",
         [&](auto& c) {
             c.Paint()->GetCustAttribContainer()->InsertCustAttrib(0, newAttribute());
             c.Paint()->NotifyDependents(FOREVER, 213, RefMsgForward213);
         },
         2,
         {L"Material", L"CAC", L"Attributes"}},
        {L"attribute removed",
         [](auto& c) {
             c.Paint()->GetCustAttribContainer()->RemoveCustAttrib(0);
             c.Paint()->NotifyDependents(FOREVER, 213, RefMsgForward213);
         },
         2,
         {L"Material", L"CAC", L"Attributes"}},
    };
    RefBase* const owners[3] = {ball, twin, paint};
    for (const auto& e : edits) {
        SCOPED_TRACE(testing::Message() << "edit " << testing::PrintToString(std::wstring(e.name)));
        const std::wstring before = Picture(owners, first);
        const std::wstring placeBefore = PlacePicture(owners[e.owner], e.place);
        theHold.Begin();
        e.edit(first);
        theHold.Accept(e.name);
        const std::wstring after = Picture(owners, first);
        EXPECT_NE(PlacePicture(owners[e.owner], e.place), placeBefore) << "the records changed";
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Picture(owners, first), before);
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(Picture(owners, first), after);
    }
}

} // namespace
} // namespace recordstest
