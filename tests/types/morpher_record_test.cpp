// The Morpher record: structure changes (targets) make it Modified, settings changes Toggled
// with a mask per channel, an undone target edit nothing; after a reload it writes just the
// changed settings into the reloaded Morpher; after an Overwrite the written structure is the
// file's; its chunks are written and read back, damaged ones refused.

#include <functional>

#include "chunk_ids.h"
#include "core/RefHolder.h"
#include "core/opstate.h"
#include "listctrl_fixture.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/morpher.h"
#include "sdk/standardclasses.h"
#include "sdk/trackedclasses.h"
#include "types/RefAnimMorpher.h"

namespace listctrltest {
namespace {

using typestest::ChunkIds;

// Fixture that builds Morpher modifiers in a scene and attaches a RefAnimMorpher record to one;
// each helper hangs what it makes on a RefHolder inside a node, so the scene keeps a reference to
// it.
class MorpherRecordTest : public ListRecordTest {
public:
    // Creates a Morpher, keeps its pointer in keep, and places it on a one-reference RefHolder in
    // a node named "keeper" so the scene references it for the rest of the test.
    Modifier* NewMorpher() {
        auto* m = dynamic_cast<Modifier*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_OSMODIFIER, MORPHER_CLASS_ID)));
        keep.push_back(m);
        auto* keeper = new RefHolder(1);
        keeper->ReplaceReference(0, m);
        ip->CreateObjectNode(keeper, L"keeper");
        return m;
    }
    // Returns a new node holding a box object; the tests use such nodes as morph targets.
    INode* Node(const wchar_t* name) {
        return ip->CreateObjectNode(
            static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID)), name);
    }
    // A Morpher whose channels 1 and 2 have targets (channel 2 two progressive ones) and
    // whose channel 5 is named.
    Modifier* Built() {
        Modifier* m = NewMorpher();
        host::AddMorphTarget(m, 1, Node(L"t1"));
        host::AddMorphTarget(m, 2, Node(L"t2"));
        // A second target on channel 2 gives that channel two progressive targets, which the
        // weight edits at index 1 rely on.
        host::AddMorphTarget(m, 2, Node(L"t2b"));
        MaxMorphModifier(m).GetMorphChannel(5).SetName(WStr(L"Five"), true);
        return m;
    }
    RefAnimMorpher* Tracking(Modifier* m) {
        // The record is added to a TestOwner before SetAnim points it at the Morpher; a node named
        // "owner" holds the owner so it stays referenced.
        auto* r = new RefAnimMorpher();
        owner = new TestOwner(m);
        owner->Add(r);
        auto* keeper = new RefHolder(1);
        keeper->ReplaceReference(0, owner);
        ip->CreateObjectNode(keeper, L"owner");
        r->SetAnim(m);
        return r;
    }
    // For each case of a table: a fresh scene, the Morpher built in it and its record.
    std::pair<Modifier*, RefAnimMorpher*> BuiltAfresh() {
        // TearDown then SetUp gives each table case an empty scene, so the nodes and edits of one
        // case cannot reach the next.
        TearDown();
        SetUp();
        Modifier* m = Built();
        return {m, Tracking(m)};
    }
    // Wraps the Morpher in MaxMorphModifier on each call and returns channel i; edits made through
    // it go to the modifier, not to the record.
    MaxMorphChannel Ch(Modifier* m, int i) { return MaxMorphModifier(m).GetMorphChannel(i); }
    // The reloaded content: a stand-in item whose sub-animatable "Slot 1" is the Morpher.
    Animatable* Holding(Modifier* m) {
        // The root gets one slot, index 0, holding the given Morpher, and a node named "root"
        // keeps it; Override is handed this root to find the reloaded Morpher.
        auto* root = static_cast<ReferenceTarget*>(static_cast<Animatable*>(
            host::CreateInstance(SCLASS_REFMAKER, Class_ID(0x4096218c, 0x1bb8133c))));
        host::test::SetStandInSlotCount(root, 1);
        host::test::SetStandInSlot(root, 0, m);
        auto* keeper = new RefHolder(1);
        keeper->ReplaceReference(0, root);
        ip->CreateObjectNode(keeper, L"root");
        return root;
    }
    void AtSlot(RefAnim* r) {
        // Sets both the name path {"Slot 1"} and the number path {1}, so the record's path leads
        // to the root's only slot; SetPathByNumber is passed FALSE as its second argument.
        NamePath names;
        WStr slot(L"Slot 1");
        names.Append(1, &slot);
        Tab<int> numbers;
        int one = 1;
        numbers.Append(1, &one);
        r->SetPath(names);
        r->SetPathByNumber(numbers, FALSE);
    }
    std::vector<Modifier*> keep;
};

// One row of the channel table: the edit made, then the overridden state bits and the single
// channel mask expected after it.
struct ChannelCase {
    const char* what;
    std::function<void(MorpherRecordTest&, Modifier*)> edit;
    BYTE state;  // Modified / Toggled after Check structure and Compare settings
    int channel; // the channel whose mask is checked (others stay 0)
    // The mask expected from Changes(channel), made of MORPH_CHANGED_* bits; 0 for every structure
    // change.
    BYTE mask;
};

TEST_F(MorpherRecordTest, StructureAndSettingsChangesAreToldApart) {
    // Settings edits give Toggled with one mask bit, gained targets give Modified with mask 0, a
    // deleted target node is expected to leave state and mask at 0, and channel 99 is the highest
    // index tested.
    const ChannelCase cases[] = {
        {"nothing", [](MorpherRecordTest&, Modifier*) {}, 0, 0, 0},
        {"a weight of channel 2",
         [](MorpherRecordTest& t, Modifier* m) { t.Ch(m, 2).SetProgressiveMorphWeight(1, 30); },
         REFANIM_TOGGLED, 2, MORPH_CHANGED_WEIGHTS},
        {"channel 3 renamed",
         [](MorpherRecordTest& t, Modifier* m) { t.Ch(m, 3).SetName(WStr(L"Smile"), true); },
         REFANIM_TOGGLED, 3, MORPH_CHANGED_NAME},
        {"channel 5 off", [](MorpherRecordTest& t, Modifier* m) { t.Ch(m, 5).SetActive(false); },
         REFANIM_TOGGLED, 5, MORPH_CHANGED_ACTIVE},
        {"a tension",
         [](MorpherRecordTest& t, Modifier* m) { t.Ch(m, 1).SetProgressiveMorphTension(0.9f); },
         REFANIM_TOGGLED, 1, MORPH_CHANGED_TENSION},
        {"a target gained",
         [](MorpherRecordTest& t, Modifier* m) { host::AddMorphTarget(m, 7, t.Node(L"new")); },
         REFANIM_MODIFIED, 7, 0},
        {"a progressive target added",
         [](MorpherRecordTest& t, Modifier* m) { host::AddMorphTarget(m, 1, t.Node(L"more")); },
         REFANIM_MODIFIED, 1, 0},
        {"a target lost",
         [](MorpherRecordTest& t, Modifier* m) {
             INode* target = t.Ch(m, 1).GetMorphTarget();
             t.ip->DeleteNode(target);
         },
         0, 1, 0},
        {"channel 99 renamed",
         [](MorpherRecordTest& t, Modifier* m) { t.Ch(m, 99).SetName(WStr(L"Last"), true); },
         REFANIM_TOGGLED, 99, MORPH_CHANGED_NAME},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [m, r] = BuiltAfresh();
        c.edit(*this, m);
        // CompareSettings runs only when CheckStructure reports no structure change, so a Modified
        // case is never compared for settings and its mask stays 0.
        if (!r->CheckStructure()) r->CompareSettings();
        EXPECT_EQ(r->GetOverriddenState() & (REFANIM_MODIFIED | REFANIM_TOGGLED), c.state);
        EXPECT_EQ(r->Changes(c.channel), c.mask);
        // Every other channel from 0 to MORPHER_CHANNELS - 1 must keep a zero mask, so an edit
        // marks only the channel it touched.
        for (int i = 0; i < MORPHER_CHANNELS; ++i)
            if (i != c.channel) {
                EXPECT_EQ(r->Changes(i), 0) << "channel " << i;
            }
    }
}

TEST_F(MorpherRecordTest, AStructureMessageMarksAGainedTargetAtOnce) {
    Modifier* m = Built();
    RefAnimMorpher* r = Tracking(m);
    Ch(m, 2).SetProgressiveMorphWeight(0, 10);
    EXPECT_EQ(r->GetOverriddenState(), 0) << "a settings change waits for the collect";
    // Adding a target sends a structure message, and that message alone sets Modified without any
    // CheckStructure call.
    host::AddMorphTarget(m, 3, Node(L"x"));
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
}

TEST_F(MorpherRecordTest, AnUndoneTargetEditLeavesNoMark) {
    struct Case {
        const char* what;
        std::function<void(MorpherRecordTest&, Modifier*)> edit;
    } cases[] = {
        {"a target gained",
         [](MorpherRecordTest& t, Modifier* m) { host::AddMorphTarget(m, 6, t.Node(L"local")); }},
        {"a progressive target added",
         [](MorpherRecordTest& t, Modifier* m) { host::AddMorphTarget(m, 1, t.Node(L"more")); }},
        {"a channel deleted",
         [](MorpherRecordTest&, Modifier* m) { host::DeleteMorphChannel(m, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [m, r] = BuiltAfresh();
        // Clearing the undo buffer first makes the following Undo reverse exactly this case's
        // edit.
        host::ClearUndoBuffer();
        theHold.Begin();
        c.edit(*this, m);
        theHold.Accept(L"edit");
        // The structure message marks Modified while the edit is still held, before any check
        // runs.
        EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        ASSERT_TRUE(host::Undo());
        // Undo alone clears the mark, and neither CheckStructure nor CompareSettings afterwards
        // may set it again.
        EXPECT_EQ(r->GetOverriddenState(), 0);
        EXPECT_FALSE(r->CheckStructure()) << "the channels are the file's again";
        r->CompareSettings();
        EXPECT_EQ(r->GetOverriddenState(), 0);
        host::ClearUndoBuffer();
    }
}

// A settings edit made with undo on is compared at its change message, the record's settings
// from before it going on the undo system with it: undone after a collect (a save), it leaves
// no mark; redone, it is recorded again.
TEST_F(MorpherRecordTest, AnUndoneSettingsEditLeavesNoMarkAfterACollect) {
    const ChannelCase cases[] = {
        {"channel 3 renamed",
         [](MorpherRecordTest& t, Modifier* m) { t.Ch(m, 3).SetName(WStr(L"Smile"), true); },
         REFANIM_TOGGLED, 3, MORPH_CHANGED_NAME},
        {"channel 5 off", [](MorpherRecordTest& t, Modifier* m) { t.Ch(m, 5).SetActive(false); },
         REFANIM_TOGGLED, 5, MORPH_CHANGED_ACTIVE},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [m, r] = BuiltAfresh();
        // Name and active flag are read from the record before the edit, so the undo can be
        // checked to bring them back.
        const WStr name = r->Name(c.channel);
        const bool active = r->Active(c.channel);
        host::ClearUndoBuffer();
        theHold.Begin();
        c.edit(*this, m);
        theHold.Accept(L"edit");
        // With the hold open, the settings change is compared at its message, so state and mask
        // are set without any CompareSettings call.
        EXPECT_EQ(r->GetOverriddenState(), c.state) << "marked at once";
        EXPECT_EQ(r->Changes(c.channel), c.mask);
        // The collect a save would make runs before the undo, so the undo must also roll back what
        // this collect stored.
        r->CompareSettings(); // the save's collect
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(r->GetOverriddenState(), 0);
        EXPECT_EQ(r->Changes(c.channel), 0);
        EXPECT_FALSE(r->CompareSettings()) << "the channel is the file's again";
        EXPECT_EQ(r->Name(c.channel), name);
        EXPECT_EQ(r->Active(c.channel), active);
        // Redo replays the record's change together with the edit, so state and mask come back and
        // a further compare finds nothing new.
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(r->GetOverriddenState(), c.state);
        EXPECT_EQ(r->Changes(c.channel), c.mask);
        EXPECT_FALSE(r->CompareSettings()) << "the redone edit is recorded already";
        host::ClearUndoBuffer();
    }
}

TEST_F(MorpherRecordTest, AfterAnOverwriteTheWrittenStructureIsTheFiles) {
    Modifier* m = Built();
    RefAnimMorpher* r = Tracking(m);
    // The added progressive target sets Modified through its structure message; the rename is
    // caught only by CompareSettings below.
    host::AddMorphTarget(m, 1, Node(L"more"));
    Ch(m, 3).SetName(WStr(L"Smile"), true);
    r->CompareSettings();
    ASSERT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    // AdoptWrittenState clears Modified and captures the current channels as the file's, so
    // channel 1 now counts t1 and "more" and CheckStructure finds no difference; the Toggled
    // settings and their masks are kept.
    r->AdoptWrittenState();
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(r->TargetCount(1), 2) << "the channels are captured again";
    EXPECT_FALSE(r->CheckStructure());
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_TOGGLED)) << "settings stay recorded";
    EXPECT_EQ(r->Changes(3), MORPH_CHANGED_NAME);
}

TEST_F(MorpherRecordTest, ToggledSettingsAreWrittenIntoTheReloadedMorpher) {
    Modifier* m = Built();
    RefAnimMorpher* r = Tracking(m);
    Ch(m, 3).SetName(WStr(L"Smile"), true);
    Ch(m, 5).SetActive(false);
    // Three channels are changed before a single CompareSettings, so the record holds masks for
    // channels 2, 3 and 5.
    Ch(m, 2).SetProgressiveMorphWeight(1, 30);
    r->CompareSettings();
    ASSERT_TRUE(r->TestOverriddenFlag(REFANIM_TOGGLED));

    // The file renamed channel 4 and gave channel 7 a target.
    Modifier* file = Built();
    Ch(file, 4).SetName(WStr(L"Theirs"), true);
    host::AddMorphTarget(file, 7, Node(L"seven"));
    // The record's path must point at the root's slot before Override, which runs under OpLoad and
    // switches the record to the reloaded Morpher.
    AtSlot(r);
    SetOperationState(OpLoad);
    r->Override(Holding(file));
    SetOperationState(OpIdle);
    // Channels 3, 5 and 2 take the recorded values, while channel 4's rename and channel 7's
    // target from the file survive because the record marked neither channel.
    EXPECT_EQ(r->GetAnim(), file);
    EXPECT_EQ(Ch(file, 3).GetName(true), WStr(L"Smile"));
    EXPECT_FALSE(Ch(file, 5).IsActive());
    EXPECT_EQ(Ch(file, 2).GetProgressiveMorphWeight(1), 30.0f);
    EXPECT_EQ(Ch(file, 4).GetName(true), WStr(L"Theirs"));
    EXPECT_NE(Ch(file, 7).GetMorphTarget(), nullptr);
    EXPECT_EQ(r->Changes(3), MORPH_CHANGED_NAME) << "the masks stay for the next reload";
}

TEST_F(MorpherRecordTest, StoredWeightsBeyondTheReloadedTargetsAreNotWritten) {
    Modifier* m = Built();
    // Channel 2 gets a third target before the record captures the Morpher, so three weights can
    // be stored.
    host::AddMorphTarget(m, 2, Node(L"third"));
    RefAnimMorpher* r = Tracking(m);
    for (int j = 0; j < 3; ++j)
        Ch(m, 2).SetProgressiveMorphWeight(j, 10.0f + j);
    // The record stores weights 10, 11 and 12 for channel 2, while the reloaded Morpher has only
    // t2 and t2b there.
    r->CompareSettings();
    ASSERT_EQ(r->Weights(2).size(), 3u);
    Modifier* file = Built();
    AtSlot(r);
    SetOperationState(OpLoad);
    r->Override(Holding(file));
    SetOperationState(OpIdle);
    // Only weights 0 and 1 are written and the channel keeps its two targets; the stored 12 for
    // index 2 is dropped.
    EXPECT_EQ(Ch(file, 2).NumProgressiveMorphTargets(), 2);
    EXPECT_EQ(Ch(file, 2).GetProgressiveMorphWeight(0), 10.0f);
    EXPECT_EQ(Ch(file, 2).GetProgressiveMorphWeight(1), 11.0f);
}

TEST_F(MorpherRecordTest, ACopyTakesTheChangedSettings) {
    Modifier* m = Built();
    RefAnimMorpher* r = Tracking(m);
    Ch(m, 3).SetName(WStr(L"Smile"), true);
    r->CompareSettings();
    // CloneRef through a remap directory copies the record; the directory is freed at once, and
    // the copy, which no owner holds, is deleted at the end.
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimMorpher*>(remap->CloneRef(r));
    remap->DeleteThis();
    EXPECT_EQ(copy->Changes(3), MORPH_CHANGED_NAME);
    EXPECT_EQ(copy->Name(3), WStr(L"Smile"));
    EXPECT_TRUE(copy->TestOverriddenFlag(REFANIM_TOGGLED));
    // Channel 2 was never changed, so the copy carries no mask for it.
    EXPECT_EQ(copy->Changes(2), 0);
    copy->DeleteMe();
}

TEST_F(MorpherRecordTest, ChunksPerChangedChannelAreWrittenAndReadBack) {
    Modifier* m = Built();
    RefAnimMorpher* r = Tracking(m);
    {
        host::ChunkWriter w;
        r->Save(&w);
        // With no changed channel only the base chunk is written.
        EXPECT_EQ(ChunkIds(w.TakeBytes()), std::vector<USHORT>{REFANIM_BASE_CHUNK})
            << "no changed channel: the base only";
    }
    Ch(m, 3).SetName(WStr(L"Smile"), true);
    Ch(m, 5).SetActive(false);
    Ch(m, 2).SetProgressiveMorphWeight(1, 30);
    Ch(m, 2).SetProgressiveMorphTension(0.75f);
    // Channel 2 now has two changes, weights and tension, while channels 3 and 5 have one each.
    r->CompareSettings();
    host::ChunkWriter w;
    r->Save(&w);
    const std::vector<std::uint8_t> bytes = w.TakeBytes();
    // The ids after the base chunk are compared as raw values in the order Save writes them for
    // the changed channels.
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{REFANIM_BASE_CHUNK, 0x2a, 0x2d, 0x2e, 0x2a, 0x2c, 0x2a, 0x2b}));
    auto* back = new RefAnimMorpher();
    host::ChunkReader reader(bytes);
    // The fresh record has no Morpher; Load rebuilds masks and values from the chunks alone.
    ASSERT_EQ(back->Load(&reader), IO_OK);
    EXPECT_EQ(back->Changes(2), MORPH_CHANGED_WEIGHTS | MORPH_CHANGED_TENSION);
    // Weight 0 is the 100 the built Morpher had and weight 1 the edited 30: the record carries
    // every weight of the changed channel, not only the edited one.
    EXPECT_EQ(back->Weights(2), (std::vector<float>{100.0f, 30.0f}));
    EXPECT_EQ(back->Tension(2), 0.75f);
    EXPECT_EQ(back->Name(3), WStr(L"Smile"));
    EXPECT_FALSE(back->Active(5));
    EXPECT_EQ(back->Changes(5), MORPH_CHANGED_ACTIVE);
    back->DeleteMe();
}

TEST_F(MorpherRecordTest, BadChannelChunksAreLoadErrors) {
    using Writer = std::function<void(host::ChunkWriter&)>;
    // Returns a writer that puts one chunk with the given id whose payload is the ints' raw bytes;
    // n only receives the written byte count.
    auto ints = [](USHORT id, std::vector<int> v) -> Writer {
        return [id, v](host::ChunkWriter& w) {
            ULONG n = 0;
            w.BeginChunk(id);
            w.Write(v.data(), static_cast<ULONG>(v.size() * sizeof(int)), &n);
            w.EndChunk();
        };
    };
    const struct {
        const char* what;
        Writer write;
        bool ok;
    } cases[] = {
        {"channel -1", ints(MORPHER_TENSION_CHUNK, {-1, 0}), false},
        {"channel 100", ints(MORPHER_TENSION_CHUNK, {100, 0}), false},
        {"channel 99", ints(MORPHER_TENSION_CHUNK, {99, 0}), true},
        {"a negative weight count", ints(MORPHER_WEIGHTS_CHUNK, {1, -3}), false},
        {"more weights than bytes", ints(MORPHER_WEIGHTS_CHUNK, {1, 0x7fffffff, 0}), false},
        {"two weights", ints(MORPHER_WEIGHTS_CHUNK, {1, 2, 0, 0}), true},
        {"a short mask chunk", ints(MORPHER_CHANGES_CHUNK, {1}), false},
        {"a name chunk without its name",
         [](host::ChunkWriter& w) {
             // The name chunk holds a nested chunk of id 0 with channel index 4 and nothing else,
             // which Load must refuse.
             w.BeginChunk(MORPHER_NAME_CHUNK);
             w.BeginChunk(0);
             const int i = 4;
             ULONG n = 0;
             w.Write(&i, sizeof(i), &n);
             w.EndChunk();
             w.EndChunk();
         },
         false},
        {"an unknown chunk", ints(0x7777, {1}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::ChunkWriter w;
        c.write(w);
        const std::vector<std::uint8_t> bytes = w.TakeBytes();
        auto* r = new RefAnimMorpher();
        host::ChunkReader reader(bytes);
        // Only whether Load returns IO_OK is checked, not which error it returns.
        EXPECT_EQ(r->Load(&reader) == IO_OK, c.ok);
        r->DeleteMe();
    }
}

} // namespace
} // namespace listctrltest
