// RefBase on its own: its references and the property marker, the record lists (create,
// purge, remove under a path), the reset that renews a record at most once per operation, the
// clone, the passes with their error texts, the dependency query and the target query.

#include <stdexcept>

#include "core/codes.h"
#include "core/opstate.h"
#include "records/RefBase.h"
#include "records_fixture.h"
#include "refanim/RefAnim.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "support/record_paths.h"

namespace {

using namespace recordstest;
using testsupport::Names;
using testsupport::Numbers;

// A record whose answers a test chooses.
class ScriptedRefAnim : public RefAnim {
public:
    int checkAnswer = 1;
    enum class Fail { kNone, kHost, kOther } fail = Fail::kNone;

    int CheckTarget(DWORD) override { return checkAnswer; }
    void Collect(Animatable*) override { Throw(); }
    void Override(Animatable*) override { Throw(); }
    WStr GetDataText() override { return WStr(L"Scripted record"); }

private:
    void Throw() {
        if (fail == Fail::kHost) throw MAXException(L"broken controller");
        if (fail == Fail::kOther) throw std::runtime_error("out of memory");
    }
};

class RefBaseTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        record = new RefBase(FALSE);
    }
    void TearDown() override {
        record->DeleteMe();
        RecordsFixture::TearDown();
    }
    // A scripted record with paths and state, appended to the record.
    ScriptedRefAnim* Add(std::initializer_list<const wchar_t*> names,
                         std::initializer_list<int> numbers, BYTE state) {
        auto* r = new ScriptedRefAnim;
        r->SetPath(Names(names));
        r->SetPathByNumber(Numbers(numbers), FALSE);
        r->SetOverriddenState(state);
        record->AppendRefAnim(r);
        return r;
    }

    RefBase* record = nullptr;
};

TEST_F(RefBaseTest, TheTargetFindsItsRecordThroughThePropertyMarker) {
    INode* a = Dummy(L"a");
    INode* b = Dummy(L"b");
    record->ReplaceReference(0, a);
    EXPECT_EQ(GetRefBaseOf(a), record);
    record->ReplaceReference(0, b);
    EXPECT_EQ(GetRefBaseOf(a), nullptr);
    EXPECT_EQ(GetRefBaseOf(b), record);
    // The snapshot was taken in the idle state.
    ASSERT_TRUE(record->GetSubAnimTree());
    EXPECT_EQ(record->GetSubAnimTree().Anim(), b);
    record->DeleteReference(0);
    EXPECT_EQ(GetRefBaseOf(b), nullptr);
    EXPECT_EQ(GetRefBaseOf(nullptr), nullptr);
}

TEST_F(RefBaseTest, RecordsInTheListAreOwnedAndIndicesOutsideAreIgnored) {
    ScriptedRefAnim* r = Add({L"A"}, {1}, 0);
    EXPECT_EQ(record->NumRefs(), 2);
    EXPECT_EQ(record->GetReference(1), r);
    EXPECT_EQ(r->GetOwner(), record);
    EXPECT_EQ(record->GetReference(2), nullptr);
    EXPECT_EQ(record->GetReference(-1), nullptr);
    EXPECT_EQ(record->ReplaceReference(5, Dummy(L"x")), REF_FAIL);

    auto* other = new ScriptedRefAnim;
    record->ReplaceReference(1, other);
    EXPECT_EQ(other->GetOwner(), record);
    EXPECT_EQ(record->GetRefAnim(0), other);
    EXPECT_EQ(record->GetRefAnim(1), nullptr);
    EXPECT_EQ(record->GetRefAnim(-1), nullptr);
}

TEST_F(RefBaseTest, CreateRefAnimCopiesThePathsAndRefusesARecordOfAnotherTypeCode) {
    const NamePath names = Names({L"Material", L"CAC"});
    RefAnim* r = record->CreateRefAnim(RefAnim::kTypeCode, nullptr, names, Numbers({1, 0}), 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetOwner(), record);
    EXPECT_EQ(r->GetOverriddenState(), 4);
    EXPECT_EQ(r->GetForceOverride(), 0);
    ASSERT_EQ(r->GetPath().Count(), 2);
    EXPECT_EQ(r->GetPath()[0], WStr(L"Material"));
    EXPECT_EQ(r->GetPath()[1], WStr(L"CAC"));
    EXPECT_EQ(r->GetPathByNumber()[0], 1);
    record->AppendRefAnim(r);

    // A code whose class answers another type code makes no record.
    EXPECT_EQ(record->CreateRefAnim(0x110013, nullptr, names, Numbers({1}), 0), nullptr);
    // A code nothing stands for neither.
    EXPECT_EQ(record->CreateRefAnim(0x7777, nullptr, names, Numbers({1}), 0), nullptr);
}

TEST_F(RefBaseTest, PurgeKeepsOnlyRecordsWithOverridesInTheirOrder) {
    Add({L"a"}, {1}, 0);
    ScriptedRefAnim* b = Add({L"b"}, {2}, REFANIM_MODIFIED);
    record->AppendRefAnim(nullptr);
    Add({L"c"}, {3}, 0);
    ScriptedRefAnim* d = Add({L"d"}, {4}, REFANIM_REPLACED);
    record->PurgeRefAnims(1);
    EXPECT_EQ(record->NumRefAnims(), 5);
    record->PurgeRefAnims(0);
    ASSERT_EQ(record->NumRefAnims(), 2);
    EXPECT_EQ(record->GetRefAnim(0), b);
    EXPECT_EQ(record->GetRefAnim(1), d);
    EXPECT_EQ(record->GetReference(2), d);
    EXPECT_TRUE(record->HasOverrides());
}

TEST_F(RefBaseTest, RemoveUnderAPathDropsTheRecordsBelowItExceptTheSparedOne) {
    ScriptedRefAnim* under1 = Add({L"Mods", L"Bend"}, {2, 1}, 1);
    ScriptedRefAnim* under2 = Add({L"Mods", L"Bend", L"Angle"}, {2, 1, 3}, 1);
    ScriptedRefAnim* otherName = Add({L"Mods", L"Twist"}, {2, 1}, 1);
    ScriptedRefAnim* otherNumber = Add({L"Mods", L"Bend"}, {2, 2}, 1);
    ScriptedRefAnim* shorter = Add({L"Mods"}, {2}, 1);
    record->RemoveRefAnimsUnder(Names({L"Mods", L"Bend"}), Numbers({2, 1}), under2);
    EXPECT_EQ(record->NumRefAnims(), 5);
    EXPECT_EQ(record->GetRefAnim(0), nullptr);
    EXPECT_EQ(record->GetRefAnim(1), under2);
    EXPECT_EQ(record->GetRefAnim(2), otherName);
    EXPECT_EQ(record->GetRefAnim(3), otherNumber);
    EXPECT_EQ(record->GetRefAnim(4), shorter);
    (void)under1;
    // Empty paths match every record.
    record->RemoveRefAnimsUnder(NamePath(), Tab<int>());
    for (int i = 0; i < record->NumRefAnims(); ++i)
        EXPECT_EQ(record->GetRefAnim(i), nullptr);
}

TEST_F(RefBaseTest, ResetRenewsARecordOncePerOperation) {
    ScriptedRefAnim* renewed = Add({L"TM"}, {3}, REFANIM_MODIFIED);
    renewed->checkAnswer = 2;
    ScriptedRefAnim* dropped = Add({L"Vis"}, {1}, REFANIM_MODIFIED);
    dropped->checkAnswer = 1;
    ScriptedRefAnim* kept = Add({L"BO"}, {4}, REFANIM_MODIFIED);
    kept->checkAnswer = 0;

    const int counter = GetOperationCounter();
    const std::uint64_t renewedSerial = renewed->HostSerial();
    record->Reset(0xffffffff);
    auto* fresh = static_cast<RefAnim*>(record->GetRefAnim(0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->HostSerial(), renewedSerial);
    EXPECT_EQ(fresh->GetOwner(), record);
    EXPECT_EQ(fresh->GetUnsavedInt(), counter);
    EXPECT_EQ(fresh->GetOverriddenState(), 0);
    EXPECT_EQ(fresh->GetTypeCode(), RefAnim::kTypeCode);
    ASSERT_EQ(fresh->GetPath().Count(), 1);
    EXPECT_EQ(fresh->GetPath()[0], WStr(L"TM"));
    EXPECT_EQ(record->GetRefAnim(1), nullptr);
    EXPECT_EQ(record->GetRefAnim(2), kept);

    // The same operation again: the fresh record is left alone whatever it would answer.
    record->Reset(0xffffffff);
    EXPECT_EQ(record->GetRefAnim(0), fresh);
    EXPECT_EQ(record->GetRefAnim(2), kept);
}

TEST_F(RefBaseTest, ACloneCopiesOnlyTheRecordsWithOverrides) {
    INode* node = Dummy(L"n");
    record->ReplaceReference(0, node);
    ScriptedRefAnim* plain = Add({L"a"}, {1}, 0);
    ScriptedRefAnim* modified = Add({L"b"}, {2}, REFANIM_MODIFIED);
    record->AppendRefAnim(nullptr);
    (void)plain;

    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefBase*>(remap->CloneRef(record));
    remap->DeleteThis();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassID(), REFBASE_CLASS_ID);
    EXPECT_EQ(copy->NumRefAnims(), 3);
    EXPECT_EQ(copy->GetRefAnim(0), nullptr);
    ASSERT_NE(copy->GetRefAnim(1), nullptr);
    EXPECT_NE(copy->GetRefAnim(1), modified);
    EXPECT_EQ(static_cast<RefAnim*>(copy->GetRefAnim(1))->GetOwner(), copy);
    EXPECT_EQ(copy->GetRefAnim(2), nullptr);
    EXPECT_EQ(copy->GetTarget(), nullptr);
    EXPECT_EQ(copy->GetHelper(), nullptr);
    EXPECT_FALSE(copy->GetSubAnimTree());
    EXPECT_EQ(GetRefBaseOf(node), record);
    copy->DeleteMe();
}

TEST_F(RefBaseTest, AFailingRecordEndsThePassWithTheStepAndTheRecordText) {
    ScriptedRefAnim* first = Add({L"a"}, {1}, 0);
    ScriptedRefAnim* second = Add({L"b"}, {2}, 0);
    record->ReplaceReference(0, Dummy(L"n"));
    struct Case {
        ScriptedRefAnim::Fail fail;
        bool collect;
        const wchar_t* text;
    } cases[] = {
        {ScriptedRefAnim::Fail::kHost, true,
         L"Error Collecting RefAnim\nScripted record\n\nbroken controller"},
        {ScriptedRefAnim::Fail::kOther, true, L"Unknown Error Collecting RefAnim\nScripted record"},
        {ScriptedRefAnim::Fail::kHost, false,
         L"Error Overriding RefAnim\nScripted record\n\nbroken controller"},
        {ScriptedRefAnim::Fail::kOther, false,
         L"Unknown Error Overriding RefAnim\nScripted record"},
    };
    for (const Case& c : cases) {
        first->fail = c.fail;
        try {
            if (c.collect)
                record->Collect();
            else
                record->Override();
            ADD_FAILURE() << "no error";
        } catch (const MAXException& e) {
            EXPECT_EQ(e.message, WStr(c.text));
        }
        // A failed pass leaves the record ready for the next one.
        EXPECT_EQ(record->IsBusy(), 0);
    }
    (void)second;
}

TEST_F(RefBaseTest, WhileBusyOperationsRunOnlyRecordsWithOverridesAreDependencies) {
    INode* node = Dummy(L"n");
    record->ReplaceReference(0, node);
    ScriptedRefAnim* plain = Add({L"a"}, {1}, 0);
    ScriptedRefAnim* modified = Add({L"b"}, {2}, REFANIM_MODIFIED);
    INode* other = Dummy(L"other");
    for (int state : {OpIdle, OpLoad, OpUnload, OpPreSaveCollect, OpPreSaveHold, OpDuplicate}) {
        SCOPED_TRACE(state);
        SetOperationState(state);
        const bool busy = IsOperationBusy();
        EXPECT_EQ(record->DependsOnTarget(node), !busy);
        EXPECT_EQ(record->DependsOnTarget(plain), !busy);
        EXPECT_TRUE(record->DependsOnTarget(modified));
        EXPECT_TRUE(record->DependsOnTarget(other));
    }
    // A reference kept in the scene always counts.
    TorvanesHelper* helper = NewHelper(L"Ref");
    helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
    record->SetHelper(helper);
    SetOperationState(OpUnload);
    EXPECT_TRUE(record->DependsOnTarget(node));
    EXPECT_TRUE(record->DependsOnTarget(plain));
    SetOperationState(OpIdle);
    record->SetHelper(nullptr);
}

TEST_F(RefBaseTest, TheTargetQueryIsAnsweredOnlyToTheRecordsOwnReferences) {
    INode* node = Dummy(L"n");
    record->ReplaceReference(0, node);
    ScriptedRefAnim* own = Add({L"a"}, {1}, 0);

    ReferenceTarget* answer = nullptr;
    own->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&answer), RefMsgQueryTarget);
    EXPECT_EQ(answer, node);

    // From the target itself, from a stranger, or without a place to write: nothing.
    answer = nullptr;
    node->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&answer), RefMsgQueryTarget);
    EXPECT_EQ(answer, nullptr);
    INode* stranger = Dummy(L"stranger");
    PartID part = reinterpret_cast<PartID>(&answer);
    record->NotifyRefChanged(FOREVER, stranger, part, RefMsgQueryTarget, TRUE);
    EXPECT_EQ(answer, nullptr);
    PartID none = 0;
    EXPECT_EQ(record->NotifyRefChanged(FOREVER, own, none, RefMsgQueryTarget, TRUE), REF_STOP);
    // Not outside the idle state either.
    SetOperationState(OpLoad);
    own->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&answer), RefMsgQueryTarget);
    SetOperationState(OpIdle);
    EXPECT_EQ(answer, nullptr);
}

TEST_F(RefBaseTest, StructureMessagesFromTheTargetResyncNowOrLater) {
    INode* node = Dummy(L"n");
    record->ReplaceReference(0, node);
    node->NotifyDependents(FOREVER, 214, RefMsgForward213);
    EXPECT_EQ(record->IsResyncPending(), 1);
    // The next collect re-matches first.
    record->Collect();
    EXPECT_EQ(record->IsResyncPending(), 0);
    node->NotifyDependents(FOREVER, 0x20000000, RefMsgForward213);
    EXPECT_EQ(record->IsResyncPending(), 0);
    node->NotifyDependents(FOREVER, 213, RefMsgForward213);
    EXPECT_EQ(record->IsResyncPending(), 0);
    ASSERT_TRUE(record->GetSubAnimTree());
    EXPECT_EQ(record->GetSubAnimTree().Anim(), node);
}

TEST_F(RefBaseTest, TheDescriptionAndTheDump) {
    Add({L"a"}, {1}, 0);
    record->AppendRefAnim(nullptr);
    EXPECT_EQ(record->GetDataString(), WStr(L"RefAnims: 2"));
    EXPECT_EQ(record->GetTypeName(), WStr(L"RefBase"));

    std::wstring listener;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { listener += t; });
    record->PrintData(0);
    EXPECT_EQ(listener, L"RefAnims: 2\n");
    listener.clear();
    record->PrintData(1);
    EXPECT_EQ(listener.rfind(L"RefAnims: \n\nRefAnim: 0", 0), 0u) << listener;
    EXPECT_NE(listener.find(L"\n\nRefAnim: 1\nNULL\n\n"), std::wstring::npos) << listener;
    maxscript::SetListenerSink(previous);
}

} // namespace
