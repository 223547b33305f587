// The saved data of the records that hold references: the exact chunks written and read back,
// unknown chunks skipped, the held count's bounds (a count is no reserve: negative ones and ones
// beyond a holder's reference limit are load errors), and a scene whose record carries such a
// count, which the host then refuses whole.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdlib.h>

#include "core/EmptyBaseObject.h"
#include "core/RefHolder.h"
#include "heldrefs_fixture.h"
#include "sdk/box3.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/modifier.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"
#include "sdk/trackedclasses.h"
#include "types/RefAnimIndepRefs.h"
#include "types/RefAnimWithRefs.h"
#include "types/RefAnimWithRefsMod.h"

namespace {

using namespace recordstest;
using namespace typestest;

// Checks the chunks that RefAnimWithRefs, RefAnimWithRefsMod and RefAnimIndepRefs save and load.
// Chunk 0x29 wraps the base data from BaseChunks, 0x2a holds the held count, each 0x2b holds one
// independent flag, and 0xd1b holds a Matrix3 followed by a Box3. Records get a one-level path
// from WithPath, are written with SaveBytes and read back with LoadBytes. The reference counts
// follow from the held count: a RefAnimWithRefs has count + 1 references, and a RefAnimWithRefsMod
// has count + 2 with its holder last. Every record passed to Keep is deleted in TearDown.
class WithRefsChunks : public RecordsFixture {
protected:
    // Kept records are deleted before the base fixture's teardown, including loaded ones that were
    // never put in the scene.
    void TearDown() override {
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        kept_.clear();
        RecordsFixture::TearDown();
    }
    template <class T> T* Keep(T* record) {
        kept_.push_back(record);
        return record;
    }
    std::vector<ReferenceTarget*> kept_;
};

// The base chunks of a record with one path level "Obj" / 3 and the given state.
std::vector<std::uint8_t> BaseChunks(BYTE state) {
    // Saved bytes are compared exactly, so these six sub-chunks must come in the order the records
    // write them.
    host::ChunkWriter name;
    name.WriteWString(L"Obj");
    std::vector<std::uint8_t> stateByte{state};
    return Bytes({{35, Int32(1)},
                  {36, name.TakeBytes()},
                  {37, Int32(1)},
                  {38, Int32(3)},
                  {39, stateByte},
                  {40, Int32(0)}});
}

// Sets the same one-level path that BaseChunks writes, so a saved record's 0x29 chunk equals
// BaseChunks(state).
template <class T> T* WithPath(T* record, BYTE state) {
    NamePath path;
    const WStr obj(L"Obj");
    path.Append(1, &obj);
    Tab<int> numbers;
    const int three = 3;
    numbers.Append(1, &three);
    record->SetPath(path);
    record->SetPathByNumber(numbers, FALSE);
    record->SetOverriddenState(state);
    return record;
}

// Copies the two objects' memory as it lies, with no conversion. Its size is sizeof(Matrix3) +
// sizeof(Box3).
std::vector<std::uint8_t> Bytes52And24(const Matrix3& tm, const Box3& box) {
    std::vector<std::uint8_t> out(sizeof(Matrix3) + sizeof(Box3));
    std::memcpy(out.data(), &tm, sizeof(Matrix3));
    std::memcpy(out.data() + sizeof(Matrix3), &box, sizeof(Box3));
    return out;
}

TEST_F(WithRefsChunks, EachClassWritesItsChunksAndReadsThemBack) {
    auto* withRefs = Keep(WithPath(new RefAnimWithRefs(), REFANIM_MODIFIED));
    auto* a = new Referencer(3);
    ip->CreateObjectNode(a, L"a");
    for (int i = 0; i < 3; ++i)
        a->ReplaceReference(i, Dummy(L"n"));
    withRefs->SetOverriddenState(0);
    // The held count 3 written in chunk 0x2a is the number of a's references, read when SetAnim
    // runs.
    withRefs->SetAnim(a);
    withRefs->SetOverriddenState(REFANIM_MODIFIED);
    const auto saved = SaveBytes(withRefs);
    EXPECT_EQ(saved, Bytes({{0x29, BaseChunks(REFANIM_MODIFIED)}, {0x2a, Int32(3)}}));
    auto* loaded = Keep(new RefAnimWithRefs());
    ASSERT_EQ(LoadBytes(loaded, saved), IO_OK);
    EXPECT_EQ(loaded->NumHeldRefs(), 3);
    // Three held references plus one more gives NumRefs() == 4.
    EXPECT_EQ(loaded->NumRefs(), 4);
    EXPECT_EQ(loaded->GetPathSize(), 1);
    EXPECT_EQ(loaded->GetOverriddenState(), REFANIM_MODIFIED);

    auto* indep = Keep(WithPath(new RefAnimIndepRefs(), 0));
    auto* b = new Referencer(2);
    ip->CreateObjectNode(b, L"b");
    b->ReplaceReference(0, Dummy(L"m"));
    // Slot 0 of b holds a node and slot 1 is empty. The flags are written in slot order as 1 and
    // then 0.
    indep->SetAnim(b);
    indep->SetOverriddenState(REFANIM_TOGGLED);
    const auto indepSaved = SaveBytes(indep);
    EXPECT_EQ(indepSaved, Bytes({{0x29, BaseChunks(REFANIM_TOGGLED)},
                                 {0x2a, Int32(2)},
                                 {0x2b, Int32(1)},
                                 {0x2b, Int32(0)}}));
    auto* indepLoaded = Keep(new RefAnimIndepRefs());
    ASSERT_EQ(LoadBytes(indepLoaded, indepSaved), IO_OK);
    EXPECT_EQ(indepLoaded->NumHeldRefs(), 2);
    EXPECT_EQ(indepLoaded->GetIndependentFlag(0), 1);
    EXPECT_EQ(indepLoaded->GetIndependentFlag(1), 0);

    // Nothing held: only the count 0.
    auto* empty = Keep(WithPath(new RefAnimIndepRefs(), 0));
    EXPECT_EQ(SaveBytes(empty), Bytes({{0x29, BaseChunks(0)}, {0x2a, Int32(0)}}));
}

TEST_F(WithRefsChunks, AStoredModifierContextIsChunk0xd1bWithIdentityAndEmptyBoxForMissingParts) {
    Matrix3 moved = TransMatrix(Point3(1, 2, 3));
    const Box3 box(Point3(-1, -1, -1), Point3(1, 1, 1));
    struct Case {
        const char* what;
        Matrix3* tm;
        Box3* box;
        Matrix3 expectTm;
        Box3 expectBox;
    } cases[] = {
        {"both", new Matrix3(moved), new Box3(box), moved, box},
        {"no transform", nullptr, new Box3(box), Matrix3(), box},
        {"no box", new Matrix3(moved), nullptr, moved, Box3()},
    };
    for (Case& c : cases) {
        auto* record = Keep(WithPath(new RefAnimWithRefsMod(), REFANIM_MODIFIED));
        // The context comes in through the chunk itself, then is replaced by the case's.
        ASSERT_EQ(LoadBytes(record, Bytes({{0xd1b, Bytes52And24(Matrix3(), Box3())}})), IO_OK);
        ModContext* stored = record->GetStoredModContext();
        ASSERT_NE(stored, nullptr);
        // The stored context's tm and box are deleted here and replaced by the case's heap
        // objects, which then stay with the record. A null tm is expected to be saved as Matrix3()
        // and a null box as Box3().
        delete stored->tm;
        delete stored->box;
        stored->tm = c.tm;
        stored->box = c.box;
        const auto saved = SaveBytes(record);
        EXPECT_EQ(saved, Bytes({{0x29, BaseChunks(REFANIM_MODIFIED)},
                                {0x2a, Int32(0)},
                                {0xd1b, Bytes52And24(c.expectTm, c.expectBox)}}))
            << c.what;
        auto* loaded = Keep(new RefAnimWithRefsMod());
        ASSERT_EQ(LoadBytes(loaded, saved), IO_OK) << c.what;
        ASSERT_NE(loaded->GetStoredModContext(), nullptr) << c.what;
        EXPECT_EQ(*loaded->GetStoredModContext()->tm, c.expectTm) << c.what;
    }
    auto* none = Keep(WithPath(new RefAnimWithRefsMod(), 0));
    EXPECT_EQ(SaveBytes(none), Bytes({{0x29, BaseChunks(0)}, {0x2a, Int32(0)}})) << "no context";
}

TEST_F(WithRefsChunks, UnknownChunksAreSkipped) {
    // Unknown ids 0x777 and 0x778 sit between and after the known chunks, and the same bytes are
    // loaded into each of the three classes.
    const auto bytes = Bytes({{0x29, BaseChunks(0)},
                              {0x777, Int32(9)},
                              {0x2a, Int32(2)},
                              {0x2b, Int32(1)},
                              {0x2b, Int32(1)},
                              {0x778, Int32(1)}});
    auto* withRefs = Keep(new RefAnimWithRefs());
    ASSERT_EQ(LoadBytes(withRefs, bytes), IO_OK);
    EXPECT_EQ(withRefs->NumHeldRefs(), 2);
    auto* mod = Keep(new RefAnimWithRefsMod());
    ASSERT_EQ(LoadBytes(mod, bytes), IO_OK);
    // Held count 2 plus two more references gives 4 for the Mod record.
    EXPECT_EQ(mod->NumRefs(), 4);
    auto* indep = Keep(new RefAnimIndepRefs());
    ASSERT_EQ(LoadBytes(indep, bytes), IO_OK);
    EXPECT_EQ(indep->NumHeldRefs(), 2);
}

TEST_F(WithRefsChunks, HeldCountsBeyondTheReferenceLimitAreLoadErrors) {
    const int limit = RefHolderInterface::kMaxRefs;
    struct Case {
        int count;
        bool loads;
    } cases[] = {{-1, false},   {0, true},          {3, true},
                 {limit, true}, {limit + 1, false}, {0x7fffffff, false}};
    for (const Case& c : cases) {
        const auto bytes = Bytes({{0x29, BaseChunks(0)}, {0x2a, Int32(c.count)}});
        auto* withRefs = Keep(new RefAnimWithRefs());
        auto* mod = Keep(new RefAnimWithRefsMod());
        auto* indep = Keep(new RefAnimIndepRefs());
        EXPECT_EQ(LoadBytes(withRefs, bytes) == IO_OK, c.loads) << c.count;
        EXPECT_EQ(LoadBytes(mod, bytes) == IO_OK, c.loads) << c.count;
        EXPECT_EQ(LoadBytes(indep, bytes) == IO_OK, c.loads) << c.count;
        if (c.loads) {
            EXPECT_EQ(withRefs->NumRefs(), c.count + 1) << c.count;
            EXPECT_EQ(mod->NumRefs(), c.count + 2) << c.count;
            EXPECT_EQ(mod->HolderIndex(), c.count + 1) << c.count;
        } else {
            // A rejected count must leave nothing held.
            EXPECT_EQ(withRefs->NumHeldRefs(), 0) << c.count;
            EXPECT_EQ(mod->NumHeldRefs(), 0) << c.count;
        }
        EXPECT_EQ(indep->NumHeldRefs(), 0) << "the flags decide: none read";
    }
}

TEST_F(WithRefsChunks, ABrokenFlagChunkEmptiesTheIndependentTables) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"short flag", Bytes({{0x2a, Int32(2)}, {0x2b, Int32(1)}, {0x2b, {1, 0}}})},
        {"short count", Bytes({{0x2b, Int32(1)}, {0x2a, {7}}})},
    };
    for (const Case& c : cases) {
        auto* indep = Keep(new RefAnimIndepRefs());
        EXPECT_NE(LoadBytes(indep, c.bytes), IO_OK) << c.what;
        EXPECT_EQ(indep->NumHeldRefs(), 0) << c.what;
        // The flag 1 read before the failure must not survive it either.
        EXPECT_EQ(indep->GetIndependentFlag(0), 0) << c.what;
    }
}

TEST_F(WithRefsChunks, WithThreeHeldItemsTheHolderIsReferenceFour) {
    auto* record = Keep(new RefAnimWithRefsMod());
    // Without a 0x29 chunk the count alone sets the layout: three held references plus two more
    // gives five, with the holder at index 4.
    ASSERT_EQ(LoadBytes(record, Bytes({{0x2a, Int32(3)}})), IO_OK);
    EXPECT_EQ(record->NumRefs(), 5);
    IDerivedObject* holder = CreateDerivedObject(new EmptyBaseObject());
    ASSERT_EQ(record->ReplaceReference(4, holder), REF_SUCCEED);
    EXPECT_EQ(record->GetReference(4), holder);
    EXPECT_EQ(record->GetHolder(), holder);
    // Reference 3 is the last held slot; nothing was put in it.
    EXPECT_EQ(record->GetReference(3), nullptr) << "a held slot";
    record->SetOverriddenState(0);
    // The holder counts as a dependency only while the record is Modified.
    EXPECT_FALSE(record->DependsOnAnim(holder)) << "kept only for a modified record";
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    EXPECT_TRUE(record->DependsOnAnim(holder));
    // Never the LocDep bit: a mask of exactly LocDep does nothing, a wider mask does.
    record->SetOverriddenFlag(REFANIM_LOCDEP, TRUE, FALSE);
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
    record->SetOverriddenFlag(REFANIM_LOCDEP | REFANIM_MODIFIED, FALSE, FALSE);
    EXPECT_EQ(record->GetOverriddenState(), 0);
    record->SetOverriddenFlag(REFANIM_LOCDEP | REFANIM_MODIFIED, TRUE, FALSE);
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_LOCDEP | REFANIM_MODIFIED);
}

// A scene whose record's held count is then damaged in the file: the host refuses the file and
// the open scene stays; an intact count loads with the held items and the holder restored.
TEST_F(WithRefsChunks, ADamagedHeldCountInASceneFileLeavesTheOpenSceneAsItWas) {
    // A stand-in object whose slots hold three nodes, tracked by a modified record with a holder.
    auto* a = static_cast<Object*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_GEOMOBJECT, Class_ID(0x10b0, 0))));
    ASSERT_TRUE(host::test::SetStandInSlotCount(a, 3));
    ip->CreateObjectNode(a, L"a");
    for (int i = 0; i < 3; ++i)
        host::test::SetStandInSlot(a, i, Dummy(L"n"));
    auto* record = new RefAnimWithRefsMod();
    record->SetAnim(a);
    record->SetOverriddenState(REFANIM_MODIFIED);
    // With three held slots HolderIndex() is 4, so the derived object is placed there as the
    // holder.
    record->ReplaceReference(record->HolderIndex(), CreateDerivedObject(new EmptyBaseObject()));
    // The keeper node puts the record into the scene save. Its bytes, saved alone, are then looked
    // for in the file.
    auto* keeper = new RefHolder();
    keeper->SetNumRefs(1);
    keeper->ReplaceReference(0, record);
    ip->CreateObjectNode(keeper, L"keeper");
    const auto recordBytes = SaveBytes(record);

    // mkdtemp fills in the XXXXXX in place, which is why the string's own writable buffer is
    // passed. The folder is removed as soon as the file has been read.
    std::string folder = (std::filesystem::temp_directory_path() / "withrefs_XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::filesystem::path path = std::filesystem::path(folder) / "held.max";
    ASSERT_TRUE(host::SaveSceneFile(path.wstring().c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> saved((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove_all(folder);
    // The record's data lies in the file as it saved it; its count is its last four bytes.
    auto at = std::search(saved.begin(), saved.end(), recordBytes.begin(), recordBytes.end());
    ASSERT_NE(at, saved.end());
    const std::size_t countAt =
        static_cast<std::size_t>(at - saved.begin()) + recordBytes.size() - sizeof(int);

    const int limit = RefHolderInterface::kMaxRefs;
    // Each pass resets the scene and opens a node Open before loading a copy with its count
    // overwritten. The failed load must keep Open and must not bring in keeper.
    for (int bad : {-1, limit + 1, 0x7fffffff}) {
        host::test::ResetSceneForTest();
        Dummy(L"Open");
        std::vector<std::uint8_t> file = saved;
        std::memcpy(file.data() + countAt, &bad, sizeof(bad));
        EXPECT_FALSE(host::test::LoadSceneFromBytes(file.data(), file.size())) << bad;
        EXPECT_NE(ip->GetINodeByName(L"Open"), nullptr) << bad << ": the open scene stays";
        EXPECT_EQ(ip->GetINodeByName(L"keeper"), nullptr) << bad;
    }
    // The untouched bytes must load with the three held references at indices 1 to 3 and the
    // holder restored.
    ASSERT_TRUE(host::test::LoadSceneFromBytes(saved.data(), saved.size()));
    INode* loadedKeeper = ip->GetINodeByName(L"keeper");
    ASSERT_NE(loadedKeeper, nullptr);
    auto* loaded = dynamic_cast<RefAnimWithRefsMod*>(
        loadedKeeper->GetObjectRef()->FindBaseObject()->GetReference(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->NumHeldRefs(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(loaded->GetReference(i), nullptr) << i;
    EXPECT_NE(loaded->GetHolder(), nullptr) << "the holder at reference 4";
}

} // namespace
