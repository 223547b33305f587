// A scene file holding the modifier, point-edit, cloth, linked-transform and Skin records with
// every chunk and reference they write (a stored modifier context, holders with local data),
// beside the modifiers themselves: a seed of the scene reader's fuzzer
// (tests/fuzz/corpus/modifier_records.tvh, written anew into the folder that
// TORVANES_WRITE_FUZZ_SEEDS names), and its load.

#include <filesystem>
#include <set>

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "modrecord_fixture.h"
#include "records/fuzz_seeds.h"
#include "sdk/classdesc.h"
#include "sdk/localselection.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "support/record_paths.h"
#include "types/RefAnimCloth.h"
#include "types/RefAnimLinkedXForm.h"
#include "types/RefAnimMod.h"
#include "types/RefAnimPointMod.h"
#include "types/RefAnimPointObj.h"
#include "types/RefAnimSkin.h"

namespace {

using namespace typestest;

// The same name serves for saving the seed and for finding the copy kept in the corpus folder.
constexpr const char* kSeedName = "modifier_records.tvh";

// Class IDs handed to host::CreateInstance to build the stack and the poly object of the seed.
constexpr Class_ID kLocalSelect{0x4c53454c, 0x4d4f4446};
constexpr Class_ID kPointEdit{0x79aa6e1d, 0x71a075b7};
constexpr Class_ID kCloth{0x67c1cd47, 0x7782f878};
constexpr Class_ID kLinkedXForm{0xc4d33, 0};
constexpr Class_ID kSkin{0x95c723, 0x15666};
constexpr Class_ID kEditablePoly{0x1bf8338d, 0x192f6098};

Modifier* NewModifier(const Class_ID& id) {
    return static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, id));
}

// What a loaded scene holds of the records: each class once, and whether a modifier record
// came with a stored context and one with a holder whose context has local data.
struct Found {
    // A set, so each record class counts once however many of its records load.
    std::set<Class_ID> classes;
    bool storedContext = false;
    bool holderWithData = false;
    bool pointHolder = false;
};

// Walks every animatable and skips those of another superclass. A holder counts as having local
// data only when it holds exactly one modifier and that modifier's context carries
// SelectionModData. proc returns 1 for every animatable, records or not.
Found FindRecords() {
    struct Collect : AnimEnum {
        Found found;
        int proc(Animatable* a) override {
            if (a->SuperClassID() != REFANIM_SUPERCLASS_ID) return 1;
            found.classes.insert(a->ClassID());
            if (auto* mod = dynamic_cast<RefAnimMod*>(a)) {
                if (mod->GetStoredModContext()) found.storedContext = true;
                auto* holder = static_cast<IDerivedObject*>(mod->GetHolderObject());
                if (holder && holder->NumModifiers() == 1 &&
                    dynamic_cast<SelectionModData*>(holder->GetModContext(0)->localData))
                    found.holderWithData = true;
            }
            if (auto* point = dynamic_cast<RefAnimPointMod*>(a))
                if (point->GetHolderObject()) found.pointHolder = true;
            return 1;
        }
    } collect;
    Animatable::EnumerateAllAnimatables(collect);
    return collect.found;
}

class ModRecordSeeds : public ModRecordFixture {
protected:
    // A record of node's stack entry fromTop (no owner), captured as at an unload.
    template <class R> R* Captured(INode* node, int fromTop, BYTE state) {
        auto* r = new R();
        IDerivedObject* stack = StackOf(node);
        Modifier* mod = stack->GetModifier(fromTop);
        const WStr name = mod->GetName(false);
        r->SetPath(testsupport::Names({L"Mods", name.data()}));
        r->SetPathByNumber(testsupport::Numbers({2, stack->NumModifiers() - fromTop}), FALSE);
        r->SetOverriddenState(state);
        r->SetAnim(mod);
        SetOperationState(OpUnload);
        r->Collect(node);
        SetOperationState(OpIdle);
        return r;
    }

    void BuildSeed() {
        // Two local-select modifiers. picked gets a selection, for the record with a holder and
        // local data. plain gets a transform on its context, for the record with a stored context.
        Modifier* picked = NewModifier(kLocalSelect);
        Modifier* plain = NewModifier(kLocalSelect);
        plain->SetName(L"Plain");
        Modifier* edit = NewModifier(kPointEdit);
        INode* body = Stacked(L"Body", {picked, plain, edit, NewModifier(kCloth),
                                        NewModifier(kLinkedXForm), NewModifier(kSkin)});
        host::SetLocalSelection(body, picked, {1, 2});
        host::SetLocalMoved(body, edit, {3});
        // Context 1 belongs to plain, the second entry from the top, which is the entry the
        // stored-context record below tracks.
        StackOf(body)->GetModContext(1)->tm = new Matrix3();
        StackOf(body)->GetModContext(1)->tm->SetTrans(Point3(1, 2, 3));

        std::vector<RefAnim*> records = {
            Captured<RefAnimMod>(body, 0, REFANIM_MODIFIED),      // a holder with local data
            Captured<RefAnimMod>(body, 1, REFANIM_MODIFIED),      // a stored context
            Captured<RefAnimPointMod>(body, 2, REFANIM_MODIFIED), // a point-edit holder
            Captured<RefAnimCloth>(body, 3, 0),
            Captured<RefAnimLinkedXForm>(body, 4, REFANIM_MODIFIED),
            Captured<RefAnimSkin>(body, 5, 0),
        };
        auto* poly = static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, kEditablePoly));
        ip->CreateObjectNode(poly, L"Poly");
        // The object record tracks the poly node's object rather than a stack entry, so it is
        // built by hand instead of through Captured.
        auto* object = new RefAnimPointObj();
        object->SetPath(testsupport::Names({L"BO"}));
        object->SetPathByNumber(testsupport::Numbers({4}), FALSE);
        object->SetOverriddenState(REFANIM_MODIFIED);
        object->SetAnim(poly);
        records.push_back(object);

        // One reference per record, in the order of the list. Making a node of the holder puts
        // every record into the scene.
        auto* holder = new RefHolder(static_cast<int>(records.size()));
        for (std::size_t i = 0; i < records.size(); ++i)
            holder->ReplaceReference(static_cast<int>(i), records[i]);
        ip->CreateObjectNode(holder, L"ModifierRecords");
    }

    // Every record class must be found, and so must each of the three flags FindRecords sets. A
    // missing class is reported by the hex of its PartA.
    static void ExpectEverything(const Found& found) {
        for (const Class_ID& id :
             {RefAnimMod::kClassID, RefAnimPointMod::kClassID, RefAnimPointObj::kClassID,
              RefAnimCloth::kClassID, RefAnimLinkedXForm::kClassID, RefAnimSkin::kClassID})
            EXPECT_TRUE(found.classes.count(id)) << std::hex << id.PartA();
        EXPECT_TRUE(found.storedContext);
        EXPECT_TRUE(found.holderWithData);
        EXPECT_TRUE(found.pointHolder);
    }
};

TEST_F(ModRecordSeeds, TheSeedBringsBackEveryRecordWithItsContexts) {
    // The scene is built, saved and reset, and then loaded again from the saved bytes alone, so
    // whatever is found afterwards came through the file.
    BuildSeed();
    const std::vector<std::uint8_t> bytes = recordstest::SaveSceneAsSeed(kSeedName);
    host::test::ResetSceneForTest();
    ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
        << host::LastSceneFileError().data();
    ExpectEverything(FindRecords());
}

TEST_F(ModRecordSeeds, TheCommittedSeedLoads) {
    // The copy kept in the corpus folder must exist and must load with the same findings as a
    // freshly built seed.
    const std::filesystem::path committed = recordstest::SeedCorpusFolder() / kSeedName;
    ASSERT_TRUE(std::filesystem::exists(committed)) << committed;
    const std::vector<std::uint8_t> bytes = recordstest::ReadFileBytes(committed);
    ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
        << host::LastSceneFileError().data();
    ExpectEverything(FindRecords());
}

} // namespace
