// The RefAnim record itself: its chunks (in memory and through a scene file), change marking,
// undoable flag and number-path changes, the transfer permission, cloning, the debug text, the
// script functions as C++ sees them, and the twins of an animatable.

#include <cstdio>
#include <filesystem>
#include <new>

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "core/stringtab.h"
#include "fixture.h"
#include "helper/TorvanesHelper.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/mxs.h"
#include "sdk/tempdir.h"
#include "testanims.h"
#include "types/RefAnimCloth.h"

namespace refanimtest {
namespace {

std::vector<std::uint8_t> Saved(RefAnim* r) {
    host::ChunkWriter writer;
    EXPECT_EQ(r->Save(&writer), IO_OK);
    return writer.TakeBytes();
}

// The ids of the chunks at the top level of bytes.
std::vector<USHORT> ChunkIds(const std::vector<std::uint8_t>& bytes) {
    std::vector<USHORT> ids;
    host::ChunkReader reader(bytes);
    while (reader.OpenChunk() == IO_OK) {
        ids.push_back(reader.CurChunkID());
        reader.CloseChunk();
    }
    return ids;
}

template <class T> void Chunk(host::ChunkWriter& w, USHORT id, const T& value) {
    w.BeginChunk(id);
    w.Write(&value, sizeof(T), nullptr);
    w.EndChunk();
}

class RecordTest : public SceneTest {
protected:
    void TearDown() override {
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        SceneTest::TearDown();
    }
    // Saves the scene to a file of its own, resets the scene and loads the file again.
    void SaveResetAndLoad() {
        const std::wstring path = host::CreateUniqueTempFile(L"refanim-", L".tvh");
        ASSERT_TRUE(ip->SaveToFile(path.c_str()));
        ip->ResetScene(TRUE);
        const BOOL loaded = ip->LoadFromFile(path.c_str());
        std::filesystem::remove(std::filesystem::path(path));
        ASSERT_TRUE(loaded);
    }
};

TEST_F(RecordTest, BaseChunksRoundTrip) {
    RefAnim* r = NewRecord({L"TM", L"Position"}, {3, 1}, REFANIM_MODIFIED | REFANIM_RENAMED);
    r->SetForceOverride(1);
    const auto bytes = Saved(r);
    EXPECT_EQ(ChunkIds(bytes), (std::vector<USHORT>{35, 36, 36, 37, 38, 38, 39, 40}));

    auto* loaded = new RefAnim();
    host::ChunkReader reader(bytes);
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    EXPECT_EQ(NamesOf(loaded), (std::vector<std::wstring>{L"TM", L"Position"}));
    EXPECT_EQ(NumbersOf(loaded), (std::vector<int>{3, 1}));
    EXPECT_EQ(loaded->GetOverriddenState(), REFANIM_MODIFIED | REFANIM_RENAMED);
    EXPECT_EQ(loaded->GetForceOverride(), 1);
    EXPECT_EQ(loaded->GetLastOperation(), -1) << "not saved";
    r->MaybeAutoDelete();
    loaded->MaybeAutoDelete();
}

TEST_F(RecordTest, AnEmptyPathStillWritesEveryChunk) {
    auto* r = new RefAnim();
    EXPECT_EQ(ChunkIds(Saved(r)), (std::vector<USHORT>{35, 37, 39, 40}));
    r->MaybeAutoDelete();
}

TEST_F(RecordTest, CountsAreHintsAndCorruptChunksAreErrors) {
    // A count larger than the entries that follow loads the entries.
    {
        host::ChunkWriter w;
        Chunk(w, REFANIM_PATH_COUNT_CHUNK, 0x7fffffff);
        w.BeginChunk(REFANIM_PATH_NAME_CHUNK);
        w.WriteWString(L"only");
        w.EndChunk();
        Chunk(w, REFANIM_NUMBERS_COUNT_CHUNK, 0x7fffffff);
        Chunk(w, REFANIM_NUMBER_CHUNK, 4);
        auto* r = new RefAnim();
        host::ChunkReader reader(w.Bytes());
        EXPECT_EQ(r->Load(&reader), IO_OK);
        EXPECT_EQ(NamesOf(r), std::vector<std::wstring>{L"only"});
        EXPECT_EQ(NumbersOf(r), std::vector<int>{4});
        r->MaybeAutoDelete();
    }
    // A negative count and a short number are load errors.
    for (int which = 0; which < 3; ++which) {
        host::ChunkWriter w;
        if (which == 0) Chunk(w, REFANIM_PATH_COUNT_CHUNK, -1);
        if (which == 1) Chunk(w, REFANIM_NUMBERS_COUNT_CHUNK, -5);
        if (which == 2) Chunk(w, REFANIM_NUMBER_CHUNK, short(7));
        auto* r = new RefAnim();
        host::ChunkReader reader(w.Bytes());
        EXPECT_EQ(r->Load(&reader), IO_ERROR) << which;
        r->MaybeAutoDelete();
    }
    // Unknown chunks are skipped.
    {
        host::ChunkWriter w;
        Chunk(w, 0x7777, 1);
        Chunk(w, REFANIM_STATE_CHUNK, BYTE(REFANIM_REPLACED));
        auto* r = new RefAnim();
        host::ChunkReader reader(w.Bytes());
        EXPECT_EQ(r->Load(&reader), IO_OK);
        EXPECT_EQ(r->GetOverriddenState(), REFANIM_REPLACED);
        r->MaybeAutoDelete();
    }
}

// A record with data of its own reads it through LoadExtraChunk.
class ExtraRecord : public RefAnim {
public:
    IOResult LoadExtraChunk(ILoad* iload) override {
        ULONG read = 0;
        extraIds.push_back(iload->CurChunkID());
        return iload->Read(&extra, sizeof(extra), &read);
    }
    std::vector<USHORT> extraIds;
    int extra = 0;
};

TEST_F(RecordTest, OtherChunksGoToLoadExtraChunk) {
    host::ChunkWriter w;
    Chunk(w, REFANIM_STATE_CHUNK, BYTE(REFANIM_MODIFIED));
    Chunk(w, 0x2a, 42);
    auto* r = new ExtraRecord();
    host::ChunkReader reader(w.Bytes());
    EXPECT_EQ(r->Load(&reader), IO_OK);
    EXPECT_EQ(r->extraIds, std::vector<USHORT>{0x2a});
    EXPECT_EQ(r->extra, 42);

    // Its failure ends the load with that result.
    host::ChunkWriter bad;
    Chunk(bad, 0x2b, short(1));
    host::ChunkReader badReader(bad.Bytes());
    EXPECT_EQ(r->Load(&badReader), IO_ERROR);
    r->MaybeAutoDelete();
}

TEST_F(RecordTest, ASceneFileKeepsTheAnimatableOnlyOfARecordThatHoldsIt) {
    INode* target = ip->CreateObjectNode(host::NewDummyObject(), L"target");
    Control* tm = target->GetTMController();
    RefAnim* holds = NewRecord({L"TM"}, {3}, REFANIM_MODIFIED);
    RefAnim* loose = NewRecord({L"TM"}, {3}, 0);
    holds->SetAnim(tm);
    loose->SetAnim(tm);
    auto* holder = new RefHolder(2);
    holder->ReplaceReference(0, holds);
    holder->ReplaceReference(1, loose);
    ip->CreateObjectNode(holder, L"holder");

    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad());

    INode* loadedHolder = ip->GetINodeByName(L"holder");
    INode* loadedTarget = ip->GetINodeByName(L"target");
    ASSERT_NE(loadedHolder, nullptr);
    ASSERT_NE(loadedTarget, nullptr);
    auto* h = static_cast<RefHolder*>(loadedHolder->GetObjectRef());
    auto* r0 = dynamic_cast<RefAnim*>(h->GetReference(0));
    auto* r1 = dynamic_cast<RefAnim*>(h->GetReference(1));
    ASSERT_NE(r0, nullptr);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r0->GetAnim(), loadedTarget->GetTMController());
    EXPECT_EQ(NamesOf(r0), std::vector<std::wstring>{L"TM"});
    EXPECT_EQ(r0->GetOverriddenState(), REFANIM_MODIFIED);
    // A record without overrides holds its animatable loosely: it keeps it here only because
    // the file holds the node's controller anyway.
    EXPECT_EQ(r1->GetAnim(), loadedTarget->GetTMController());
    EXPECT_EQ(NumbersOf(r1), std::vector<int>{3});
}

TEST_F(RecordTest, ASceneFileDropsTheAnimatableThatOnlyARecordWithoutOverridesHolds) {
    Control* alone = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* loose = NewRecord({L"TM"}, {3}, 0);
    loose->SetAnim(alone);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, loose);
    ip->CreateObjectNode(holder, L"holder");

    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad());

    INode* loadedHolder = ip->GetINodeByName(L"holder");
    ASSERT_NE(loadedHolder, nullptr);
    auto* r = dynamic_cast<RefAnim*>(
        static_cast<RefHolder*>(loadedHolder->GetObjectRef())->GetReference(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetAnim(), nullptr) << "nothing else brought the animatable into the file";
}

class MarkingTest : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        ctrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
        record = new RefAnim();
        record->SetAnim(ctrl);
        holder = new RefHolder(1);
        holder->ReplaceReference(0, record);
        ip->CreateObjectNode(holder, L"holder");
    }
    void Change(PartID part = 0) { ctrl->NotifyDependents(FOREVER, part, REFMSG_CHANGE); }
    void Set(float v) { ctrl->SetValue(0, &v); }
    bool Modified() { return record->TestOverriddenFlag(REFANIM_MODIFIED) != 0; }

    Control* ctrl = nullptr;
    RefAnim* record = nullptr;
    RefHolder* holder = nullptr;
};

TEST_F(MarkingTest, AnInteractiveChangeMarksTheRecordWithUndo) {
    theHold.Begin();
    Set(2.0f);
    theHold.Accept(L"change");
    EXPECT_TRUE(Modified());
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(Modified()) << "the mark is undone with the change";
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(Modified());
}

TEST_F(MarkingTest, ChangesThatNeverMark) {
    SetOperationState(OpLoad);
    Set(1.0f);
    EXPECT_FALSE(Modified()) << "during a load";
    SetOperationState(OpUnload);
    Set(1.0f);
    EXPECT_FALSE(Modified()) << "during an unload";
    SetOperationState(OpIdle);
    for (PartID part : {PartID{0x40}, PartID{0x10 | 0x20}, PART_ALL_EXTENDED}) {
        Change(part);
        EXPECT_FALSE(Modified()) << "part 0x" << std::hex << part;
    }
    ctrl->NotifyDependents(FOREVER, 0, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    EXPECT_FALSE(Modified()) << "not a change message";
    SetChangesSuspended(1);
    Change();
    SetChangesSuspended(0);
    EXPECT_FALSE(Modified()) << "while modifiers are added or deleted";
    record->SetOverriddenState(REFANIM_REPLACED);
    Change();
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_REPLACED) << "a replaced record stays so";

    record->SetOverriddenState(0);
    Change(PART_ALL);
    EXPECT_TRUE(Modified()) << "an ordinary change marks";
}

TEST_F(MarkingTest, UndoingAndRedoingAChangeDoNotMark) {
    // The change itself marks nothing (the record is replaced meanwhile), so only the
    // controller's own undo and redo send it change messages.
    record->SetOverriddenState(REFANIM_REPLACED);
    theHold.Begin();
    Set(4.0f);
    theHold.Accept(L"change");
    record->SetOverriddenState(0);
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(Modified());
    ASSERT_TRUE(host::Redo());
    EXPECT_FALSE(Modified());
}

TEST_F(RecordTest, FlagAndNumberChangesAreUndoable) {
    RefAnim* r = NewRecord({L"a", L"b"}, {1, 2});
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, r);
    ip->CreateObjectNode(holder, L"h");

    theHold.Begin();
    r->SetOverriddenFlag(REFANIM_ADDED | REFANIM_REMOVED, TRUE, TRUE);
    r->SetPathByNumber(Numbers({5, 6}), TRUE);
    theHold.Accept(L"edit");
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_ADDED | REFANIM_REMOVED);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(r->GetOverriddenState(), 0);
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{1, 2}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_ADDED | REFANIM_REMOVED);
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{5, 6}));

    // Without undoable, or while nothing is held, nothing is recorded.
    host::ClearUndoBuffer();
    r->SetPathByNumber(Numbers({7}), TRUE);
    theHold.Begin();
    r->SetPathByNumber(Numbers({8}), FALSE);
    r->SetOverriddenFlag(REFANIM_ADDED, FALSE, FALSE);
    theHold.Accept(L"not recorded");
    EXPECT_FALSE(host::Undo());
    EXPECT_EQ(NumbersOf(r), std::vector<int>{8});
}

TEST_F(RecordTest, AnUndoRecordOfAFreedRecordDoesNothing) {
    RefAnim* r = NewRecord({L"a"}, {1});
    auto* restore = new PathByNumberRestore(r);
    r->SetPathByNumber(Numbers({9}), FALSE);
    r->MaybeAutoDelete();
    restore->Restore(TRUE);
    restore->Redo();
    delete restore;
}

TEST_F(RecordTest, TheAnimatableReferenceMovesOnlyDuringALoad) {
    auto* r = new RefAnim();
    EXPECT_TRUE(r->MayTransferReference(1));
    EXPECT_FALSE(r->MayTransferReference(0)) << "idle";
    SetOperationState(OpLoad);
    EXPECT_TRUE(r->MayTransferReference(0));
    SetLocDepTransferFlag(1);
    EXPECT_TRUE(r->MayTransferReference(0));
    r->SetOverriddenState(REFANIM_MODIFIED);
    EXPECT_FALSE(r->MayTransferReference(0)) << "a LocDep transfer leaves a modified record alone";
    SetLocDepTransferFlag(0);
    EXPECT_TRUE(r->MayTransferReference(0));
    r->MaybeAutoDelete();
}

TEST_F(RecordTest, ARecordHoldsItsAnimatableForRealOnlyWithOverrides) {
    auto* r = new RefAnim();
    const struct {
        BYTE state;
        bool holds;
    } cases[] = {{0, false},
                 {REFANIM_ADDED | REFANIM_RENAMED, false},
                 {REFANIM_REPLACED, true},
                 {REFANIM_MODIFIED, true},
                 {REFANIM_LOCDEP, true}};
    for (const auto& c : cases) {
        r->SetOverriddenState(c.state);
        EXPECT_EQ(r->DependsOnAnim(nullptr) != FALSE, c.holds) << int(c.state);
        EXPECT_EQ(r->IsRealDependency(nullptr) != FALSE, c.holds) << int(c.state);
    }
    r->SetOverriddenState(REFANIM_REPLACED);
    EXPECT_FALSE(r->CanOverride(0));
    EXPECT_FALSE(r->HoldsModifiedAnim());
    r->SetOverriddenState(REFANIM_LOCDEP);
    EXPECT_TRUE(r->CanOverride(3));
    r->MaybeAutoDelete();
}

TEST_F(RecordTest, ACloneHasItsOwnPathsAndTheAnimatableOnlyWhenHeld) {
    Control* ctrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* r = NewRecord({L"TM", L"%s"}, {3, 1}, 0);
    r->SetAnim(ctrl);
    r->SetForceOverride(1);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, r);
    ip->CreateObjectNode(holder, L"h");

    auto* loose = static_cast<RefAnim*>(CloneRefHierarchy(r));
    EXPECT_EQ(loose->GetAnim(), nullptr);
    EXPECT_EQ(NamesOf(loose), NamesOf(r));
    loose->SetPathItem(0, L"Changed");
    EXPECT_EQ(r->GetPathItem(0), WStr(L"TM")) << "the clone's path is its own";
    EXPECT_EQ(NumbersOf(loose), NumbersOf(r));
    EXPECT_EQ(loose->GetForceOverride(), 0) << "not copied";

    r->SetOverriddenState(REFANIM_MODIFIED);
    auto* held = static_cast<RefAnim*>(CloneRefHierarchy(r));
    EXPECT_EQ(held->GetOverriddenState(), REFANIM_MODIFIED);
    ASSERT_NE(held->GetAnim(), nullptr);
    EXPECT_NE(held->GetAnim(), ctrl) << "the clone of the animatable";
    EXPECT_EQ(held->GetAnim()->ClassID(), ctrl->ClassID());
    loose->MaybeAutoDelete();
    held->MaybeAutoDelete();
}

TEST_F(RecordTest, TheDebugTextListsTheRecordPlainly) {
    RefAnim* r = NewRecord({L"%s%n%d", L"Position"}, {3, -1}, REFANIM_REPLACED | REFANIM_TOGGLED);
    const WStr text = r->GetDataText();
    const std::wstring t = text.str();
    EXPECT_EQ(t.rfind(L"\nType: RefAnim\nThe Anim Ref: ", 0), 0u) << t;
    EXPECT_NE(t.find(L"\nPath: %s%n%d,Position,\nPathByN: 3,-1,"), std::wstring::npos) << t;
    EXPECT_NE(t.find(L"\nOverridden State: Replaced, Toggled, \nLast Operation: "),
              std::wstring::npos)
        << t;
    EXPECT_EQ(t.find(L"Anim Owner"), std::wstring::npos) << "no owner, nothing resolved";
    EXPECT_EQ(r->GetLastOperation(), -1) << "the text's own resolution leaves the last step";

    r->SetOverriddenState(0);
    r->SetAnim(nullptr);
    EXPECT_NE(r->GetDataText().str().find(L"None.\nLast Operation: SetAnim"), std::wstring::npos);

    std::wstring printed;
    auto previous = maxscript::SetListenerSink([&printed](const std::wstring& s) { printed += s; });
    r->PrintData();
    maxscript::SetListenerSink(previous);
    EXPECT_EQ(printed, L"\n" + r->GetDataText().str());
    r->MaybeAutoDelete();
}

TEST_F(RecordTest, TheScriptFunctionsSeeThePathsWithZeroBasedIndices) {
    RefAnim* r = NewRecord({L"a", L"b"}, {1, 2});
    RefAnimInterface* fp = r;
    EXPECT_EQ(fp->GetPathSize(), 2);
    EXPECT_EQ(fp->GetPathItem(1), WStr(L"b"));
    EXPECT_EQ(fp->GetPathItem(2), WStr(L"")) << "past the end";
    EXPECT_EQ(fp->GetPathByNumberItem(2), -1);
    EXPECT_THROW(fp->GetPathItem(-1), host::OutOfRangeException);
    EXPECT_THROW(fp->SetPathByNumberItem(-1, 3), host::OutOfRangeException);
    fp->SetPathItem(5, L"ignored");
    fp->SetPathByNumberItem(5, 9);
    fp->SetPathItem(0, L"A");
    fp->SetPathByNumberItem(0, 7);
    EXPECT_EQ(NamesOf(r), (std::vector<std::wstring>{L"A", L"b"}));
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{7, 2}));

    fp->SetPathSize(-1);
    EXPECT_EQ(fp->GetPathSize(), 2) << "a negative size changes nothing";
    fp->SetPathSize(4);
    EXPECT_EQ(NamesOf(r), (std::vector<std::wstring>{L"A", L"b", L"", L""}));
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{7, 2, 0, 0}));
    fp->SetPathSize(1);
    EXPECT_EQ(NamesOf(r), std::vector<std::wstring>{L"A"});
    EXPECT_THROW(fp->SetPathSize(0x7fffffff), std::bad_alloc);
    EXPECT_EQ(NumbersOf(r), std::vector<int>{7}) << "a size that cannot be held changes nothing";
    fp->SetPathSize(0);
    EXPECT_EQ(fp->GetPathSize(), 0);
    EXPECT_EQ(r->GetPathByNumber().Count(), 0);

    // Through the dispatcher.
    FPValue result;
    FPParams size{FPValue::Int(1)};
    EXPECT_EQ(fp->Invoke(RefAnimInterface::kSetPathSize, result, &size), FPS_OK);
    FPParams item{FPValue::Index(0), FPValue::String(L"x")};
    EXPECT_EQ(fp->Invoke(RefAnimInterface::kSetPathItem, result, &item), FPS_OK);
    FPParams get{FPValue::Index(0)};
    EXPECT_EQ(fp->Invoke(RefAnimInterface::kGetPathItem, result, &get), FPS_OK);
    EXPECT_EQ(std::wstring(result.s), L"x");
    EXPECT_EQ(fp->Invoke(77, result, nullptr), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(fp->GetDesc()->NumFunctions(), 6);
    EXPECT_EQ(std::wstring(fp->GetDesc()->InternalName()), L"RefAnim");
    r->MaybeAutoDelete();
}

TEST_F(RecordTest, AReadPathOutlivesShrinkingAndDeletingTheRecord) {
    RefAnim* r = NewRecord({L"Mods", L"Bend", L"Angle"}, {2, 1, 3});
    const NamePath path = r->GetPath();
    auto* fp = static_cast<RefAnimInterface*>(r->GetInterface(RefAnimInterface::kID));
    ASSERT_NE(fp, nullptr);
    FPValue result;
    FPParams size{FPValue::Int(0)};
    ASSERT_EQ(fp->Invoke(RefAnimInterface::kSetPathSize, result, &size), FPS_OK);
    ASSERT_EQ(r->GetPathSize(), 0);
    r->MaybeAutoDelete();

    ASSERT_EQ(path.Count(), 3);
    EXPECT_EQ(path[0], WStr(L"Mods"));
    EXPECT_EQ(path[1], WStr(L"Bend"));
    EXPECT_EQ(path[2], WStr(L"Angle"));
}

TEST_F(RecordTest, TwinsAreTheRecordsThatTrackTheSameAnimatable) {
    Control* ctrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* other = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* a = NewRecord({L"x"}, {1});
    RefAnim* b = NewRecord({L"y"}, {2});
    RefAnim* c = NewRecord({L"z"}, {3});
    a->SetAnim(ctrl);
    b->SetAnim(ctrl);
    c->SetAnim(other);
    auto* holder = new RefHolder(4);
    holder->ReplaceReference(0, a);
    holder->ReplaceReference(1, b);
    holder->ReplaceReference(2, c);
    holder->ReplaceReference(3, ctrl);
    ip->CreateObjectNode(holder, L"h");

    Tab<RefAnim*> twins;
    FindRefAnimsOf(ctrl, twins);
    ASSERT_EQ(twins.Count(), 2) << "the holder is no record";
    EXPECT_TRUE((twins[0] == a && twins[1] == b) || (twins[0] == b && twins[1] == a));
    EXPECT_TRUE(HasRefAnims(other));
    EXPECT_FALSE(HasRefAnims(holder));
    EXPECT_FALSE(HasRefAnims(nullptr));

    theHold.Begin();
    b->SetOverriddenState(REFANIM_MODIFIED);
    a->MarkTwinsModified();
    theHold.Accept(L"twins");
    EXPECT_TRUE(a->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_FALSE(c->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(a->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_TRUE(b->TestOverriddenFlag(REFANIM_MODIFIED)) << "it had the bit already";
}

TEST_F(RecordTest, ResetKindsAndChangeParts) {
    auto* plain = new RefAnim();
    plain->SetOverriddenState(REFANIM_MODIFIED);
    EXPECT_EQ(plain->CheckTarget(0), 0);
    EXPECT_EQ(plain->GetOverriddenState(), 0) << "a record of its base kind is cleared and kept";

    // Another kind is dropped, or renewed when something outside depends on its animatable.
    // (A cloth modifier's record is a modifier record, but not of the plain modifier kind.)
    auto* mod = new RefAnimCloth();
    EXPECT_FALSE(mod->IsBaseKind(0));
    EXPECT_EQ(mod->CheckTarget(0), 1);
    Object* obj = host::NewDummyObject();
    ip->CreateObjectNode(obj, L"local");
    mod->SetAnim(obj);
    EXPECT_EQ(mod->CheckTarget(0), 2);

    for (PartID part : {PART_ALL_EXTENDED, PartID{0x40}, PartID{0x70}})
        EXPECT_TRUE(plain->IgnoresChangeParts(part)) << std::hex << part;
    for (PartID part : {PartID{0}, PartID{0x71}, PART_ALL})
        EXPECT_FALSE(plain->IgnoresChangeParts(part)) << std::hex << part;
    SetChangesSuspended(1);
    EXPECT_TRUE(plain->IgnoresChangeParts(0));
    SetChangesSuspended(0);
    plain->MaybeAutoDelete();
    mod->MaybeAutoDelete();
}

TEST_F(RecordTest, WithoutOwnerTheForwardingOperationsAnswerNothing) {
    // A helper with a deleted node "n": a record reaches it only through its owner.
    auto* helper = static_cast<TorvanesHelper*>(
        static_cast<Animatable*>(GetTorvanesHelperDesc()->Create(FALSE)));
    auto* deleted = new WStr(L"n");
    helper->EditNodesToDelete().Append(1, &deleted);
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), L"n");
    Control* position = node->GetTMController()->GetPositionController();

    RefAnim* r = NewRecord({L"TM", L"Position"}, {3, 1});
    r->SetAnim(position);
    EXPECT_EQ(r->GetOwner(), nullptr);
    EXPECT_EQ(r->GetOwnerTarget(), nullptr);
    EXPECT_EQ(r->GetOwnerNode(), nullptr);
    EXPECT_EQ(r->GetOwnerNodeData(), nullptr);
    EXPECT_EQ(r->GetHelper(), nullptr);
    EXPECT_EQ(r->GetHelperStamp(), 0);
    EXPECT_FALSE(r->IsOwnerPersistRef());
    EXPECT_EQ(r->AddRefNodeForNode(node, L"n"), nullptr);
    EXPECT_EQ(helper->NumRefNodes(), 0);
    r->RemoveNodeToDelete(L"n");
    EXPECT_EQ(FindStringInTab(helper->GetNodesToDelete(), WStr(L"n")), 0);
    r->RegisterWithHelper();
    EXPECT_EQ(helper->GetRefAnims().Count(), 0);
    r->MarkModified();
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    r->PromoteToParent();
    EXPECT_EQ(r->GetAnim(), position) << "no owner: no parent to hand the record to";
    EXPECT_EQ(NamesOf(r), (std::vector<std::wstring>{L"TM", L"Position"}));
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{3, 1}));
    EXPECT_EQ(r->GetTypeName(), WStr(L"RefAnim"));

    // Given an owner of that helper, the same calls reach it.
    auto* owner = new TestOwner();
    owner->SetHelper(helper);
    owner->Add(r);
    EXPECT_EQ(r->GetOwner(), owner);
    EXPECT_EQ(r->GetHelper(), helper);
    helper->IncrementCollectStamp();
    EXPECT_EQ(r->GetHelperStamp(), 1);
    r->RegisterWithHelper();
    EXPECT_EQ(helper->GetRefAnims().Count(), 1);
    r->RemoveNodeToDelete(L"n");
    EXPECT_EQ(helper->GetNodesToDelete().Count(), 0);
    helper->ClearRefAnims();
    owner->Drop(0);
    owner->MaybeAutoDelete();
    helper->DeleteMe();
}

} // namespace
} // namespace refanimtest
