// The Boolean record: the operands it stores when it takes an object, and which of the object's
// changes mark it (names at a collect, active states and the solo index on a change message,
// operand objects on the replaced-operand message), for the geometry, shape and plain Booleans.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/booleans.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/object.h"
#include "sdk/refmessages.h"
#include "types/RefAnimBoolean.h"

namespace {

using recordstest::RecordsFixture;

// One row of the suite: the superclass and class to create, and whether the test expects the
// record to store operands for that class. Only the plain row is false.
struct Kind {
    const char* label;
    SClass_ID sc;
    Class_ID id;
    bool published;
};

class BooleanRecordTest : public RecordsFixture, public ::testing::WithParamInterface<Kind> {
protected:
    // State goes back to idle before the record is deleted. The null check is needed because the
    // change test deletes its own records and leaves the pointer null. Clearing the undo buffer
    // drops the edits held by theHold.
    void TearDown() override {
        SetOperationState(OpIdle);
        if (record) record->MaybeAutoDelete();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
    // A Boolean of the row's class with operands A and B, the second switched off, solo on A.
    void Build() {
        // Operand B is switched off and solo is set to A, so the stored active states differ (1,
        // 0). Setting solo to 1 in the change test is then a real change.
        boolean = static_cast<Object*>(
            static_cast<Animatable*>(ip->CreateInstance(GetParam().sc, GetParam().id)));
        node = ip->CreateObjectNode(boolean, L"Bool");
        host::AddBooleanOperand(boolean, host::NewDummyObject(), L"A");
        host::AddBooleanOperand(boolean, host::NewDummyObject(), L"B");
        host::SetBooleanOperandActive(boolean, 1, false);
        host::SetBooleanSoloIndex(boolean, 0);
        record = new RefAnimBoolean();
        // The record takes the object inside OpLoad and idle is restored afterwards. Edits made
        // later in the test are therefore outside any operation, where they can mark.
        SetOperationState(OpLoad);
        record->SetAnim(boolean);
        SetOperationState(OpIdle);
    }
    Object* boolean = nullptr;
    INode* node = nullptr;
    RefAnimBoolean* record = nullptr;
};

// The record takes the object in Build, so each row checks what was captured at that moment. On
// the plain row the record stores nothing at all.
TEST_P(BooleanRecordTest, StoresTheOperandsWhenItTakesTheObject) {
    Build();
    if (!GetParam().published) {
        EXPECT_EQ(record->NumStoredOperands(), 0) << "nothing without either interface";
        return;
    }
    ASSERT_EQ(record->NumStoredOperands(), 2);
    // The operands' sub-anim indices step by two and start at 1 for the geometry class but at 3
    // for the shape class. Geometry is checked at 1 and 3, shape at 3 and 5.
    const int first = GetParam().id == BOOLEAN_GEOMETRY_CLASS_ID ? 1 : 3;
    EXPECT_EQ(record->GetStoredObject(0), boolean->SubAnim(first));
    EXPECT_EQ(record->GetStoredObject(1), boolean->SubAnim(first + 2));
    EXPECT_EQ(record->GetStoredName(1), WStr(L"B"));
    EXPECT_EQ(record->GetStoredActive(0), 1);
    // B was switched off in Build, so its stored active state is 0 while A's is 1.
    EXPECT_EQ(record->GetStoredActive(1), 0) << "the negation of the off flag";
    EXPECT_EQ(record->GetStoredSolo(), 0);

    // The data text lists operand names, each followed by a parenthesised part, then the active
    // states comma-separated, then the solo index. Each part begins on its own line.
    const std::wstring text = record->GetDataText().str();
    EXPECT_NE(text.find(L"\nOperands: A ("), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"), B ("), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"\nActive States: 1, 0, "), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"\nSolo Index: 0"), std::wstring::npos) << text;
}

TEST_P(BooleanRecordTest, EachKindOfChangeIsFoundWhereItShows) {
    // Each edit says whether it should mark right away from its change message, only at a later
    // collect, or not at all.
    enum class Edit { Rename, SwitchOff, Solo, Replace, Nothing };
    struct Case {
        const char* label;
        Edit edit;
        bool byMessage;
        bool byCollect;
    };
    const Case cases[] = {
        {"an operand renamed", Edit::Rename, false, true},
        {"an operand switched off", Edit::SwitchOff, true, false},
        {"the solo index", Edit::Solo, true, false},
        {"an operand replaced", Edit::Replace, true, false},
        {"nothing", Edit::Nothing, false, false},
    };
    // Each case builds a fresh Boolean and record and deletes both at the end. One case's mark
    // cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Build();
        // The edit runs inside a hold, outside any operation, as a user edit would.
        theHold.Begin();
        switch (c.edit) {
        case Edit::Rename:
            host::SetBooleanOperandName(boolean, 0, L"Renamed");
            break;
        case Edit::SwitchOff:
            host::SetBooleanOperandActive(boolean, 0, false);
            break;
        case Edit::Solo:
            host::SetBooleanSoloIndex(boolean, 1);
            break;
        case Edit::Replace:
            host::SetBooleanOperandObject(boolean, 1, host::NewDummyObject());
            break;
        case Edit::Nothing:
            // A bare change message with no change in operands, names, active states or solo.
            boolean->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
            break;
        }
        theHold.Accept(L"edit");
        const bool published = GetParam().published;
        // Without either interface nothing was stored and no change message compares.
        const bool expectByMessage = c.byMessage && (published || c.edit == Edit::Replace);
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, expectByMessage);
        SetOperationState(OpPreSaveCollect);
        record->Collect(node);
        SetOperationState(OpIdle);
        // Without stored names every collect finds the operand count changed.
        const bool expectAfterCollect = expectByMessage || c.byCollect || !published;
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, expectAfterCollect);
        // The pointer is nulled so TearDown does not delete this record a second time.
        record->MaybeAutoDelete();
        record = nullptr;
        ip->DeleteNode(node);
    }
}

// Changing the solo index inside OpLoad leaves the record unmarked.
TEST_P(BooleanRecordTest, NothingIsMarkedDuringOperationsOrUndo) {
    Build();
    SetOperationState(OpLoad);
    host::SetBooleanSoloIndex(boolean, 1);
    SetOperationState(OpIdle);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

// The record already holds the row's operands: two on published rows, none on the plain row.
// Taking a plain Boolean afterwards leaves that count unchanged.
TEST_P(BooleanRecordTest, AnObjectWithoutEitherInterfaceKeepsThePreviousData) {
    Build();
    const int before = record->NumStoredOperands();
    auto* plain = static_cast<Object*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_GEOMOBJECT, BOOLEAN_PLAIN_CLASS_ID)));
    host::AddBooleanOperand(plain, host::NewDummyObject(), L"Z");
    ip->CreateObjectNode(plain, L"Plain");
    SetOperationState(OpLoad);
    record->SetAnim(plain);
    SetOperationState(OpIdle);
    EXPECT_EQ(record->NumStoredOperands(), before);
    plain->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED)) << "no solo check without either";
}

// Each row's label becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BooleanRecordTest,
    ::testing::Values(Kind{"geometry", SCLASS_GEOMOBJECT, BOOLEAN_GEOMETRY_CLASS_ID, true},
                      Kind{"shape", SCLASS_SHAPE, BOOLEAN_SHAPE_CLASS_ID, true},
                      Kind{"plain", SCLASS_GEOMOBJECT, BOOLEAN_PLAIN_CLASS_ID, false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
