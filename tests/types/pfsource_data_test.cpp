// The Particle Flow source record's data: its two variants, the reference layout that shifts
// with its lists, its chunks (exactly what a record writes, what a load keeps, and damaged
// counts and entries), and its debug text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chunk_ids.h"
#include "core/RefHolder.h"
#include "records/records_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/inode.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "types/RefAnimPFSource.h"

namespace {

using recordstest::Bytes;
using recordstest::Int32;
using recordstest::Join;
using recordstest::LoadBytes;
using recordstest::RawChunk;
using recordstest::RecordsFixture;
using recordstest::SaveBytes;
using typestest::ChunkIds;

// The record with its lists open to the test, and the answer of "kept in the scene" chosen.
class OpenPFSource : public RefAnimPFSource {
public:
    // The source argument picks the variant: 1 gives the source record (type code 0x30016), 0 the
    // action-list record (0x30017), as the first test checks.
    explicit OpenPFSource(int source = 1) : RefAnimPFSource(source) {}
    // The record's "kept in the scene" answer comes from persist; only when it is TRUE does a save
    // add the monitored-action chunks 0x34 and 0x35.
    BOOL IsOwnerPersistRef() override { return persist; }

    // The entry goes into the record's toggled list, and the pointer is returned so a test can
    // link a monitored entry to it through Monitor.
    ToggledAction* Toggle(const wchar_t* name, int index, int active) {
        auto* t = new ToggledAction{WStr(name), index, active};
        ToggledActions.Append(1, &t);
        return t;
    }
    // Reference slots 0 and 1 are fixed, so added action i sits at slot 2 + i. Count is read after
    // the append: the first Add sees Count 1 and fills slot 2, the second fills slot 3.
    AddedAction* Add(INode* node, int index, int active) {
        auto* a = new AddedAction{index, active, nullptr, WStr(), 0};
        AddedActions.Append(1, &a);
        ReplaceReference(1 + AddedActions.Count(), node);
        return a;
    }
    // The null placeholder is appended first so NumRefs already counts the new slot. With one
    // added action, NumRefs becomes 2 + 1 + 1 = 4 and the node lands in slot 3.
    void Connect(INode* node) {
        INode* none = nullptr;
        AddedConnections.Append(1, &none);
        ReplaceReference(NumRefs() - 1, node);
    }
    // A deleted connection is kept by name and position only and takes no reference slot.
    void Unwired(const wchar_t* name, int index) {
        auto* d = new DeletedConnection{WStr(name), index};
        DeletedConnections.Append(1, &d);
    }
    void Removed(const wchar_t* name, int index) {
        auto* r = new RemovedAction{WStr(name), index};
        RemovedActions.Append(1, &r);
    }
    // Toggled is set after New because New takes only the added-action link. Both links point into
    // the record's own lists, and a save and load restore them by list position.
    void Monitor(INode* node, int active, AddedAction* added, ToggledAction* toggled) {
        MonitoredAction* m = MonitoredAction::New(node, active, added);
        m->Toggled = toggled;
        MonitoredActions.Append(1, &m);
    }
    // While handed over, the record also depends on its tracked object (see
    // WhatTheRecordDependsOn).
    void SetHandedOver(int on) { HandedOver = on; }

    BOOL persist = FALSE;
};

class PFSourceDataTest : public RecordsFixture {
protected:
    // Every record collected in records, including ones a test pushes itself, is given
    // MaybeAutoDelete before the base fixture's teardown runs.
    void TearDown() override {
        for (RefAnim* r : records)
            r->MaybeAutoDelete();
        RecordsFixture::TearDown();
    }
    OpenPFSource* Record(int source = 1) {
        auto* r = new OpenPFSource(source);
        records.push_back(r);
        return r;
    }
    std::vector<RefAnim*> records;
};

using Chunks = std::vector<std::pair<USHORT, ULONG>>;

TEST_F(PFSourceDataTest, TheVariantsAndTheirTypeCodes) {
    EXPECT_EQ(Record(1)->GetTypeCode(), 0x30016);
    EXPECT_EQ(Record(0)->GetTypeCode(), 0x30017);
    EXPECT_EQ(Record(1)->ClassID(), Class_ID(0x30016, 0));
    // Both variants share one class ID and differ only in type code, so the variant has to travel
    // in the saved data.
    EXPECT_EQ(Record(0)->ClassID(), Class_ID(0x30016, 0)) << "one identifier for both";

    // A descriptor-made record saved as the action-list variant loads as that variant.
    auto* made = static_cast<RefAnimPFSource*>(GetRefAnimPFSourceDesc()->Create(TRUE));
    records.push_back(made);
    EXPECT_EQ(made->GetTypeCode(), 0x30016);
    // Loading the action-list variant's bytes switches the descriptor-made record's variant, which
    // shows the variant is read from the chunks.
    ASSERT_EQ(LoadBytes(made, SaveBytes(Record(0))), IO_OK);
    EXPECT_EQ(made->GetIsSource(), 0);
    EXPECT_EQ(made->GetTypeCode(), 0x30017);
}

TEST_F(PFSourceDataTest, TheReferencesFollowTheLists) {
    OpenPFSource* r = Record();
    INode* a = Dummy(L"a");
    INode* b = Dummy(L"b");
    INode* event = Dummy(L"Event");
    r->Add(a, 0, 1);
    r->Connect(event);
    r->Add(b, 3, 1);
    // 2 fixed slots + 2 added actions + 1 connection = 5. Adding b after the connection moved the
    // connection from slot 3 to slot 4.
    EXPECT_EQ(r->NumRefs(), 5);
    EXPECT_EQ(r->GetReference(2), a) << "the added action at list position 0";
    EXPECT_EQ(r->GetReference(3), b);
    EXPECT_EQ(r->GetReference(4), event) << "the added connection after the added actions";
    EXPECT_EQ(r->GetReference(5), nullptr);
    EXPECT_EQ(r->GetReference(-1), nullptr);
    // Slot 9 is past 2 + 2 + 1 slots, so nothing is stored and no list grows.
    r->ReplaceReference(9, a);
    EXPECT_EQ(r->NumRefs(), 5) << "an index past the lists is ignored";
    EXPECT_TRUE(r->DependsOnAnim(a));
    EXPECT_TRUE(r->DependsOnAnim(event));

    // The host nulls a reference to a deleted node; the entry stays.
    ip->DeleteNode(b);
    EXPECT_EQ(r->GetAddedActions().Count(), 2);
    EXPECT_EQ(r->GetAddedActions()[1]->Action, nullptr);
    EXPECT_EQ(r->GetReference(4), event);
}

// What the record holds that keeps a referenced item in the scene at an unload: the tracked
// object only while handed over, its owner's node never (the record belongs to it), the nodes
// it added always.
TEST_F(PFSourceDataTest, WhatTheRecordDependsOn) {
    OpenPFSource* r = Record();
    INode* node = Dummy(L"Source");
    INode* added = Dummy(L"X");
    r->SetAnim(node->GetObjectRef());
    r->Add(added, 0, 1);
    // Slot 1 is the owner's node; slot 0 was filled by SetAnim with the tracked object.
    r->ReplaceReference(1, node);
    ASSERT_EQ(r->GetOwnerNodeRef(), node);
    EXPECT_FALSE(r->DependsOnAnim(static_cast<ReferenceTarget*>(r->GetAnim())));
    EXPECT_FALSE(r->DependsOnAnim(node));
    EXPECT_TRUE(r->DependsOnAnim(added));
    r->SetHandedOver(1);
    EXPECT_TRUE(r->DependsOnAnim(static_cast<ReferenceTarget*>(r->GetAnim())));
    // No Modified flag was set in this test, so the record reports no modified anim.
    EXPECT_FALSE(r->HoldsModifiedAnim());
}

TEST_F(PFSourceDataTest, LocDepAloneIsNeverTaken) {
    OpenPFSource* r = Record();
    // REFANIM_LOCDEP on its own is dropped; it is only taken together with REFANIM_MODIFIED.
    r->SetOverriddenFlag(REFANIM_LOCDEP, TRUE, FALSE);
    EXPECT_EQ(r->GetOverriddenState(), 0);
    r->SetOverriddenFlag(REFANIM_LOCDEP | REFANIM_MODIFIED, TRUE, FALSE);
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_LOCDEP | REFANIM_MODIFIED);
}

TEST_F(PFSourceDataTest, ARecordWithoutChangesWritesTheBaseAndItsVariant) {
    OpenPFSource* r = Record();
    // Without persist, only the base chunk and the variant chunk are written, even with lists
    // present.
    EXPECT_EQ(ChunkIds(SaveBytes(r)), (std::vector<USHORT>{0x29, 0x2a}));

    // Kept in the scene: the monitored actions too, each without links.
    r->persist = TRUE;
    r->Monitor(Dummy(L"a"), 1, nullptr, nullptr);
    r->Monitor(Dummy(L"b"), 0, nullptr, nullptr);
    const std::vector<std::uint8_t> bytes = SaveBytes(r);
    // 0x34 carries the monitored count, followed by one 0x35 per entry.
    EXPECT_EQ(ChunkIds(bytes), (std::vector<USHORT>{0x29, 0x2a, 0x34, 0x35, 0x35}));
    auto* loaded = Record();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    ASSERT_EQ(loaded->GetMonitoredActions().Count(), 2);
    EXPECT_EQ(loaded->GetMonitoredActions()[0]->Active, 1);
    EXPECT_EQ(loaded->GetMonitoredActions()[1]->Active, 0);
    // Monitored nodes are not written; after a load Action stays null until it is bound again.
    EXPECT_EQ(loaded->GetMonitoredActions()[0]->Action, nullptr) << "bound again after the open";
    EXPECT_EQ(loaded->GetMonitoredActions()[0]->Added, nullptr);
    EXPECT_EQ(loaded->GetMonitoredActions()[0]->Toggled, nullptr);
}

TEST_F(PFSourceDataTest, EveryListComesBackFromItsChunks) {
    OpenPFSource* r = Record(0);
    r->persist = TRUE;
    ToggledAction* t = r->Toggle(L"Speed", 2, 0);
    AddedAction* x = r->Add(Dummy(L"X"), 1, 1);
    AddedAction* y = r->Add(Dummy(L"Y"), 1, 0);
    y->Before = WStr(L"Speed");
    y->Placed = 1;
    r->Connect(Dummy(L"Event 2"));
    r->Unwired(L"Event 1", 0);
    r->Removed(L"Drag", 3);
    r->Monitor(nullptr, 1, nullptr, nullptr);
    r->Monitor(nullptr, 0, y, nullptr);
    r->Monitor(nullptr, 1, x, nullptr);
    r->Monitor(nullptr, 0, nullptr, t);
    const std::vector<std::uint8_t> bytes = SaveBytes(r);
    // Counts precede their entries: 0x2b/0x2c toggled, 0x2d plus one 0x2e per added action, a bare
    // 0x2f connection count (the nodes travel as references), 0x30/0x31 deleted, 0x36/0x37
    // removed, then 0x34 and four 0x35.
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2e, 0x2f, 0x30, 0x31, 0x36,
                                   0x37, 0x34, 0x35, 0x35, 0x35, 0x35}));

    auto* loaded = Record();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetIsSource(), 0);
    ASSERT_EQ(loaded->GetToggledActions().Count(), 1);
    EXPECT_EQ(loaded->GetToggledActions()[0]->Name, WStr(L"Speed"));
    EXPECT_EQ(loaded->GetToggledActions()[0]->Index, 2);
    EXPECT_EQ(loaded->GetToggledActions()[0]->Active, 0);
    ASSERT_EQ(loaded->GetAddedActions().Count(), 2);
    EXPECT_EQ(loaded->GetAddedActions()[1]->Index, 1);
    EXPECT_EQ(loaded->GetAddedActions()[1]->Active, 0);
    EXPECT_EQ(loaded->GetAddedActions()[1]->Before, WStr(L"Speed"));
    EXPECT_EQ(loaded->GetAddedActions()[1]->Placed, 1);
    // Only y was given Before and Placed, so x loads with Placed 0.
    EXPECT_EQ(loaded->GetAddedActions()[0]->Placed, 0) << "an entry without its place by name";
    EXPECT_EQ(loaded->GetAddedActions()[0]->Action, nullptr) << "the host sets it afterwards";
    EXPECT_EQ(loaded->GetAddedConnections().Count(), 1);
    // The connection count alone rebuilds the slots: 2 + 2 added + 1 connection, with the nodes
    // themselves left to the host.
    EXPECT_EQ(loaded->NumRefs(), 5);
    ASSERT_EQ(loaded->GetDeletedConnections().Count(), 1);
    EXPECT_EQ(loaded->GetDeletedConnections()[0]->Name, WStr(L"Event 1"));
    ASSERT_EQ(loaded->GetRemovedActions().Count(), 1);
    EXPECT_EQ(loaded->GetRemovedActions()[0]->Name, WStr(L"Drag"));
    EXPECT_EQ(loaded->GetRemovedActions()[0]->Index, 3);
    ASSERT_EQ(loaded->GetMonitoredActions().Count(), 4);
    // Links come back by list position: the second monitored entry was saved linked to y, which is
    // the second added entry.
    EXPECT_EQ(loaded->GetMonitoredActions()[1]->Added, loaded->GetAddedActions()[1]);
    EXPECT_EQ(loaded->GetMonitoredActions()[2]->Added, loaded->GetAddedActions()[0]);
    EXPECT_EQ(loaded->GetMonitoredActions()[3]->Toggled, loaded->GetToggledActions()[0]);
    loaded->persist = TRUE;
    // persist is set again because the loaded record starts with it FALSE and would otherwise drop
    // the monitored chunks.
    EXPECT_EQ(SaveBytes(loaded), SaveBytes(r)) << "saved again alike";
}

// Damaged record data: counts are hints, negative ones and a connection count past the
// reference limit are load errors that leave nothing behind; links outside the lists stay
// empty; unknown chunks are skipped.
TEST_F(PFSourceDataTest, DamagedChunks) {
    // One complete toggled entry: sub-chunk 0x0000 holds the name and 0x0001 holds index 1 and
    // active 1.
    const std::vector<std::uint8_t> toggled =
        Bytes({{0x2c, Join({Bytes({{0x0000, {'A', 0, 0, 0}}}),
                            Bytes({{0x0001, Join({Int32(1), Int32(1)})}})})}});
    // One complete added entry with index 0 and active 1; sub-chunks for a place by name are
    // optional.
    const std::vector<std::uint8_t> added =
        Bytes({{0x2e, Bytes({{0x0000, Join({Int32(0), Int32(1)})}})}});
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        int toggled, added, connections, monitored;
    };
    // Where a case places an entry chunk before a bad count, it checks that the failed load also
    // clears entries already read.
    const Case cases[] = {
        {"a negative toggled count", Join({toggled, Bytes({{0x2b, Int32(-1)}})}), IO_ERROR, 0, 0, 0,
         0},
        {"a negative added count", Join({added, Bytes({{0x2d, Int32(-1)}})}), IO_ERROR, 0, 0, 0, 0},
        {"a negative connection count", Join({added, Bytes({{0x2f, Int32(-1)}})}), IO_ERROR, 0, 0,
         0, 0},
        {"a connection count past the limit",
         Join({added, Bytes({{0x2f, Int32(RefHolderInterface::kMaxRefs + 1)}})}), IO_ERROR, 0, 0, 0,
         0},
        {"a negative deleted count", Join({toggled, Bytes({{0x30, Int32(-1)}})}), IO_ERROR, 0, 0, 0,
         0},
        {"a negative monitored count", Join({toggled, Bytes({{0x34, Int32(-1)}})}), IO_ERROR, 0, 0,
         0, 0},
        {"an oversized count reserves nothing", Bytes({{0x2b, Int32(0x7fffffff)}}), IO_OK, 0, 0, 0,
         0},
        {"two connections", Bytes({{0x2f, Int32(2)}}), IO_OK, 0, 0, 2, 0},
        {"an added entry cut short", Join({toggled, Bytes({{0x2e, Bytes({{0x0000, Int32(0)}})}})}),
         IO_ERROR, 0, 0, 0, 0},
        {"a toggled entry without its values", Bytes({{0x2c, Bytes({{0x0000, {'A', 0, 0, 0}}})}}),
         IO_ERROR, 0, 0, 0, 0},
        {"a monitored entry cut short", Bytes({{0x35, Join({Int32(1), Int32(-1)})}}), IO_ERROR, 0,
         0, 0, 0},
        {"an unknown chunk", Join({Bytes({{0x77, Int32(5)}}), toggled}), IO_OK, 1, 0, 0, 0},
        // Dropped with a listener line once the host has given the entries their nodes.
        {"an added entry at a negative place keeps its slot",
         Bytes({{0x2e, Bytes({{0x0000, Join({Int32(-1), Int32(1)})}})}}), IO_OK, 0, 1, 0, 0},
        {"a negative removed count", Bytes({{0x36, Int32(-1)}}), IO_ERROR, 0, 0, 0, 0},
        {"a link past the list",
         Join({added, added, Bytes({{0x35, Join({Int32(1), Int32(3), Int32(0)})}})}), IO_OK, 0, 2,
         0, 1},
    };
    // Each case loads into a fresh record so counts from earlier cases cannot carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OpenPFSource* r = Record();
        EXPECT_EQ(LoadBytes(r, c.bytes), c.result);
        EXPECT_EQ(r->GetToggledActions().Count(), c.toggled);
        EXPECT_EQ(r->GetAddedActions().Count(), c.added);
        EXPECT_EQ(r->GetAddedConnections().Count(), c.connections);
        EXPECT_EQ(r->GetMonitoredActions().Count(), c.monitored);
        // The reference slots follow the lists even after a failed load: with no entries only the
        // 2 fixed slots remain.
        EXPECT_EQ(r->NumRefs(), 2 + c.added + c.connections);
        // Only the link-past-the-list case has one monitored entry. It points at added position 3
        // while only two entries exist, so the link stays null.
        if (c.monitored == 1) {
            EXPECT_EQ(r->GetMonitoredActions()[0]->Added, nullptr) << "position 3 of two";
        }
    }
}

// A file's connection count is a number of reference slots: those that no reference filled go
// once the file is open, in one pass, so a damaged count costs one pass over the slots.
TEST_F(PFSourceDataTest, ConnectionSlotsThatNoReferenceFilledGoOnceTheFileIsOpen) {
    // A count this large becomes a million empty connection entries at load, and no reference
    // fills most of them.
    constexpr int kDamagedCount = 1000000;
    OpenPFSource* r = Record();
    ASSERT_EQ(LoadBytes(r, Bytes({{0x2f, Int32(kDamagedCount)}})), IO_OK);
    ASSERT_EQ(r->GetAddedConnections().Count(), kDamagedCount);
    // The host restores the references it saved: the tracked object and one connection.
    INode* source = Dummy(L"Source");
    INode* event = Dummy(L"Local Event");
    r->ReplaceReference(0, source->GetObjectRef());
    // Slot 3 is the second connection slot (connections start at slot 2 when there are no added
    // actions); slot 2 stays empty.
    r->ReplaceReference(3, event);
    // Compaction waits for the file-open notification because the host fills references only after
    // the chunks are read.
    BroadcastNotification(NOTIFY_FILE_POST_OPEN, nullptr);
    ASSERT_EQ(r->GetAddedConnections().Count(), 1);
    EXPECT_EQ(r->GetAddedConnections()[0], event);
    // Only the filled connection remains, so it moves down to slot 2 and NumRefs becomes 2 + 1.
    EXPECT_EQ(r->NumRefs(), 3);
    EXPECT_EQ(r->GetReference(2), event);
}

TEST_F(PFSourceDataTest, TheDebugTextHasItsSections) {
    OpenPFSource* r = Record();
    ToggledAction* t = r->Toggle(L"Speed", 2, 0);
    INode* x = Dummy(L"X");
    AddedAction* added = r->Add(x, 1, 1);
    r->Connect(Dummy(L"Event 2"));
    // A null connection prints as "No Connection Ref" followed by its position.
    r->Connect(nullptr);
    r->Unwired(L"Event 1", 0);
    r->Removed(L"Drag", 3);
    r->Monitor(x, 1, added, nullptr);
    r->Monitor(nullptr, 0, nullptr, t);
    const std::wstring text = r->GetDataText().str();
    // Each monitored entry prints name(active), then its added-list position and its toggled-list
    // position, with -1 for no link; the first entry is X(1), (0), (-1).
    const std::wstring sections[] = {
        L"\nMonitored Actions: X(1), (0), (-1), No Action Ref(0), (-1), (0), ",
        L"\nToggled Actions: Speed(2)->Not Active, ",
        L"\nAdded Actions: X(1), (",
        L"\nMonitored Connections: ",
        L"\nAdded Connections: Event 2(",
        L"No Connection Ref(0), ",
        L"\nDeleted Connections: Event 1(0)->",
        L"\nRemoved Actions: Drag(3)->"};
    std::size_t at = 0;
    for (const std::wstring& s : sections) {
        const std::size_t found = text.find(s, at);
        EXPECT_NE(found, std::wstring::npos)
            << "missing or out of order: " << testing::PrintToString(s) << "\nin "
            << testing::PrintToString(text);
        // The search moves past each match, so the sections must appear in this order.
        if (found != std::wstring::npos) at = found + s.size();
    }
    // If the first and last occurrences are at the same position, the monitored section is written
    // exactly once.
    EXPECT_EQ(text.rfind(L"\nMonitored Actions: "), text.find(L"\nMonitored Actions: ")) << "once";
}

} // namespace
