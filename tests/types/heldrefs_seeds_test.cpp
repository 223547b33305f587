// The scene-reader fuzzer's seed of the records that hold references
// (tests/fuzz/corpus/records_held_refs.tvh, written anew into the folder that
// TORVANES_WRITE_FUZZ_SEEDS names): every such record class with every chunk, a modifier
// record's holder at reference 1 (nothing held) and at n + 1, and the stand-in classes they
// track: a look-at controller, a scatter object, Forest and RailClone objects and the listed
// containers.

#include <filesystem>
#include <iterator>
#include <set>

#include "core/EmptyBaseObject.h"
#include "core/RefHolder.h"
#include "heldrefs_fixture.h"
#include "records/fuzz_seeds.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/lookat.h"
#include "sdk/modifier.h"
#include "sdk/scenefile.h"
#include "sdk/trackedclasses.h"
#include "types/RefAnimForest.h"
#include "types/RefAnimIndepRefs.h"
#include "types/RefAnimRailClone.h"
#include "types/RefAnimWithRefs.h"
#include "types/RefAnimWithRefsMod.h"

namespace {

using namespace recordstest;
using namespace typestest;

constexpr const char* kSeedName = "records_held_refs.tvh";

// Collects the class IDs of the non-null references of the keeper's base object; as a set, the
// three RefAnimWithRefsMod records count once, and empty slots after a load are skipped rather
// than dereferenced.
std::set<Class_ID> RecordClassesIn(INode* keeper) {
    std::set<Class_ID> out;
    // BuildSeed puts a RefHolder at this node, so its references are the records in the order they
    // were placed.
    ReferenceTarget* obj = keeper->GetObjectRef()->FindBaseObject();
    for (int i = 0; i < obj->NumRefs(); ++i)
        if (ReferenceTarget* r = obj->GetReference(i)) out.insert(r->ClassID());
    return out;
}

// BuildSeed must run before the scene is saved; the test then reloads each copy and resets the
// scene before loading the next.
class HeldRefsSeed : public RecordsFixture {
protected:
    // Puts the new object in the scene under its own node, so the scene reaches it as well as the
    // record that tracks it.
    Object* NewObject(SClass_ID sc, const Class_ID& id, const wchar_t* name) {
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
        ip->CreateObjectNode(obj, name);
        return obj;
    }

    // A modified modifier record with a stored context or a holder.
    RefAnimWithRefsMod* ModRecord(Modifier* mod, bool holder) {
        // With a holder, the record references a derived object at HolderIndex; without one, it
        // reads a stored modifier context from chunk 0xd1b. The test later checks GetHolder for
        // one kind and GetStoredModContext for the other.
        auto* record = new RefAnimWithRefsMod();
        record->SetAnim(mod);
        record->SetOverriddenState(REFANIM_MODIFIED);
        if (holder) {
            IDerivedObject* d = CreateDerivedObject(new EmptyBaseObject());
            record->ReplaceReference(record->HolderIndex(), d);
        } else {
            // The context body is 52 + 24 = 76 zero bytes; after load the test checks only that
            // GetStoredModContext is non-null.
            const std::vector<std::uint8_t> context(52 + 24, 0);
            std::vector<std::uint8_t> chunk = Bytes({{0xd1b, context}});
            // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in
            // functions returning void.
            EXPECT_EQ(LoadBytes(record, chunk), IO_OK);
        }
        return record;
    }

    // Source is made first because the look-at controller targets it and Listed holds it in slot
    // 0; each record then tracks one object, and all seven go into one RefHolder so saving the
    // scene writes them.
    void BuildSeed() {
        INode* source = Dummy(L"Source");
        Object* scatter =
            NewObject(SCLASS_GEOMOBJECT, Class_ID(0x53434154, 0x54455220), L"Scatter");
        auto* camera = Dummy(L"Camera");
        auto* lookAt = static_cast<Control*>(static_cast<Animatable*>(
            host::CreateInstance(SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID)));
        // SetTarget gives the controller a reference to Source, which the indep record holds;
        // after a load the test compares GetHeldRef(LOOKAT_TARGET_REF) with the node named Source.
        camera->SetTMController(lookAt);
        GetLookAtInterface(lookAt)->SetTarget(source);
        Object* forest = NewObject(SCLASS_GEOMOBJECT, Class_ID(0x79fe41c2, 0x1d7b4fb1), L"Forest");
        Object* railClone =
            NewObject(SCLASS_GEOMOBJECT, Class_ID(0x39712def, 0x10a72959), L"RailClone");
        Object* listed = NewObject(SCLASS_GEOMOBJECT, Class_ID(0x10b0, 0), L"Listed");
        host::test::SetStandInSlotCount(listed, 3);
        host::test::SetStandInSlot(listed, 0, source);
        host::test::SetStandInSlot(
            listed, 1,
            static_cast<ReferenceTarget*>(static_cast<Animatable*>(host::CreateInstance(
                SCLASS_REFTARGET_CONTAINER, Class_ID(0x18f81903, 0x19033fd2)))));
        host::test::SetStandInSlot(
            listed, 2,
            static_cast<ReferenceTarget*>(static_cast<Animatable*>(host::CreateInstance(
                SCLASS_REFTARGET_CONTAINER, Class_ID(0x18f81902, 0x19033fd2)))));

        auto* withRefs = new RefAnimWithRefs();
        withRefs->SetAnim(listed);
        withRefs->SetOverriddenState(REFANIM_MODIFIED);
        // indep is TOGGLED while the other records are MODIFIED, so the seed carries both states.
        auto* indep = new RefAnimIndepRefs();
        indep->SetAnim(lookAt);
        indep->SetOverriddenState(REFANIM_TOGGLED);
        auto* forestRecord = new RefAnimForest();
        forestRecord->SetAnim(forest);
        forestRecord->SetOverriddenState(REFANIM_MODIFIED);
        auto* railRecord = new RefAnimRailClone();
        railRecord->SetAnim(railClone);
        railRecord->SetOverriddenState(REFANIM_MODIFIED);
        // A Bend on a box: its record holds the Bend's block; a lone modifier holds nothing.
        INode* bent =
            ip->CreateObjectNode(static_cast<Object*>(static_cast<Animatable*>(
                                     host::CreateInstance(SCLASS_GEOMOBJECT, Class_ID(0x10, 0)))),
                                 L"Bent");
        (void)bent;
        // The Bend backs two records, one with a holder and one with a stored context, so one
        // modifier is tracked with each chunk kind.
        auto* bend = static_cast<Modifier*>(static_cast<Animatable*>(
            host::CreateInstance(SCLASS_OSMODIFIER, Class_ID(0x42454e44, 0x53544e44))));
        RefAnimWithRefsMod* heldAndHolder = ModRecord(bend, true);
        auto* lone = static_cast<Modifier*>(static_cast<Animatable*>(
            host::CreateInstance(SCLASS_OSMODIFIER, Class_ID(0x95c723, 0x15666))));
        RefAnimWithRefsMod* holderFirst = ModRecord(lone, true);
        RefAnimWithRefsMod* stored = ModRecord(bend, false);
        // These pin both holder positions the seed must contain: 1 for the lone modifier and past
        // 1 for the Bend.
        EXPECT_EQ(holderFirst->HolderIndex(), 1);
        EXPECT_GT(heldAndHolder->HolderIndex(), 1);

        // This order fixes the keeper's reference indices: the test reads index 1 as indep, 5 as
        // holderFirst and 6 as stored, so reordering breaks those casts.
        ReferenceTarget* records[] = {withRefs,      indep,       forestRecord, railRecord,
                                      heldAndHolder, holderFirst, stored};
        auto* keeper = new RefHolder(static_cast<int>(std::size(records)));
        for (int i = 0; i < static_cast<int>(std::size(records)); ++i)
            keeper->ReplaceReference(i, records[i]);
        // The test finds this node by the name Records after each load.
        ip->CreateObjectNode(keeper, L"Records");
        (void)scatter;
    }
};

// Each loaded copy must contain each of these five record classes.
const std::set<Class_ID> kSeedClasses = {RefAnimWithRefs::kClassID, RefAnimIndepRefs::kClassID,
                                         RefAnimForest::kClassID, RefAnimRailClone::kClassID,
                                         RefAnimWithRefsMod::kClassID};

TEST_F(HeldRefsSeed, TheSeedLoadsWithEveryRecordClassAndItsChunks) {
    BuildSeed();
    const std::vector<std::uint8_t> fresh = SaveSceneAsSeed(kSeedName);
    // The freshly saved bytes and the corpus file go through the same checks, so a corpus file
    // that no longer loads or lacks a record class fails the test.
    for (const std::vector<std::uint8_t>& bytes :
         {fresh, ReadFileBytes(SeedCorpusFolder() / kSeedName)}) {
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
            << host::LastSceneFileError().data();
        INode* keeper = ip->GetINodeByName(L"Records");
        ASSERT_NE(keeper, nullptr);
        const std::set<Class_ID> loaded = RecordClassesIn(keeper);
        for (const Class_ID& id : kSeedClasses)
            EXPECT_TRUE(loaded.count(id)) << std::hex << id.PartA();
        ReferenceTarget* obj = keeper->GetObjectRef()->FindBaseObject();
        // dynamic_cast gives null if another class sits in the slot, and ASSERT_NE turns that into
        // a failure instead of a crash.
        auto* indep = dynamic_cast<RefAnimIndepRefs*>(obj->GetReference(1));
        ASSERT_NE(indep, nullptr);
        EXPECT_EQ(indep->GetHeldRef(LOOKAT_TARGET_REF), ip->GetINodeByName(L"Source"));
        auto* holderFirst = dynamic_cast<RefAnimWithRefsMod*>(obj->GetReference(5));
        ASSERT_NE(holderFirst, nullptr);
        EXPECT_NE(holderFirst->GetHolder(), nullptr) << "the holder at reference 1";
        auto* stored = dynamic_cast<RefAnimWithRefsMod*>(obj->GetReference(6));
        ASSERT_NE(stored, nullptr);
        EXPECT_NE(stored->GetStoredModContext(), nullptr) << "chunk 0xd1b";
        // Resetting makes the second pass load into an empty scene, so GetINodeByName cannot find
        // nodes left by the first load.
        host::test::ResetSceneForTest();
    }
}

} // namespace
