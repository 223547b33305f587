// The list-controller record's scene-file chunks: written in their order, read back equal,
// unknown chunks skipped, older shots' chunks replayed as they were; a damaged entry, count or
// index is skipped (or set aside) with a listener line and the rest loads; a broken chunk
// structure is a load error that empties the renamed, deleted and added tables; links beyond
// the tables are loaded and never followed.

#include <cstdint>
#include <functional>
#include <vector>

#include "chunk_ids.h"
#include "core/opstate.h"
#include "listctrl_fixture.h"
#include "maxscript/maxscript.h"
#include "sdk/chunkbuffer.h"

namespace listctrltest {
namespace {

using ListChunksTest = ListRecordTest;
using typestest::ChunkIds;

// Writes a chunk whose body is the raw bytes of one int; the count of bytes written is ignored.
void Int(host::ChunkWriter& w, USHORT id, int v) {
    ULONG n = 0;
    w.BeginChunk(id);
    w.Write(&v, sizeof(v), &n);
    w.EndChunk();
}

void Str(host::ChunkWriter& w, USHORT id, const wchar_t* s) {
    w.BeginChunk(id);
    w.WriteWString(s);
    w.EndChunk();
}

// A well-formed level with one renamed, one deleted and one added entry, then extra chunks.
std::vector<std::uint8_t> Level(const std::function<void(host::ChunkWriter&)>& extra) {
    // Each table is a count chunk followed by its entry chunks, whose sub-chunks are 0 for the
    // name, 1 for the position and 2 for the second name. This level loads as "R[B(1)->X] D[C(2)]
    // A[N(-1)] M[]".
    host::ChunkWriter w;
    Int(w, LISTCTRL_RENAMED_COUNT_CHUNK, 1);
    w.BeginChunk(LISTCTRL_RENAMED_CHUNK);
    Str(w, 0, L"B");
    Int(w, 1, 1);
    Str(w, 2, L"X");
    w.EndChunk();
    Int(w, LISTCTRL_DELETED_COUNT_CHUNK, 1);
    w.BeginChunk(LISTCTRL_DELETED_CHUNK);
    Str(w, 0, L"C");
    Int(w, 1, 2);
    w.EndChunk();
    Int(w, LISTCTRL_ADDED_COUNT_CHUNK, 1);
    w.BeginChunk(LISTCTRL_ADDED_CHUNK);
    Str(w, 0, L"N");
    Int(w, 1, -1);
    w.EndChunk();
    // Extra chunks follow the good tables, so a damaged case can check that the earlier entries
    // still load.
    extra(w);
    return w.TakeBytes();
}

// The three ints are the list position, the link into the added table and the link into the
// renamed table; the cases below treat -1 as no link and anything lower as damage.
void Monitored(host::ChunkWriter& w, int index, int added, int renamed) {
    const int ints[3] = {index, added, renamed};
    ULONG n = 0;
    w.BeginChunk(LISTCTRL_MONITORED_CHUNK);
    w.Write(ints, sizeof(ints), &n);
    w.EndChunk();
}

// Loads in the OpLoad state and returns to OpIdle before returning, even on a failed load; the
// record acts differently during a load, as the monitored test shows.
IOResult LoadInto(RefAnimListCtrl* r, const std::vector<std::uint8_t>& bytes) {
    host::ChunkReader reader(bytes);
    SetOperationState(OpLoad);
    const IOResult res = r->Load(&reader);
    SetOperationState(OpIdle);
    return res;
}

TEST_F(ListChunksTest, TheChunksAreWrittenInOrderAndReadBackEqual) {
    Track({L"A", L"B", L"C", L"D"});
    Rename(0, L"Z");
    InsertBefore(2, L"N");
    Delete(4);
    Activate(1);
    // After the rename, insertion and deletion the list reads Z,B,N,C. Weighing C at 70 stores the
    // name C, its file position 2 and weight 0.7; the weight of N goes into its added entry as 0.4
    // instead.
    Weigh(2, 40); // the inserted "N"
    Weigh(3, 70); // "C"
    host::ChunkWriter w;
    ASSERT_EQ(record->Save(&w), IO_OK);
    const std::vector<std::uint8_t> bytes = w.TakeBytes();
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{REFANIM_BASE_CHUNK, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30,
                                   0x31, 0x34, 0x35, 0x36, 0x37}))
        << "no monitored chunks for a reference that is not kept in the scene";

    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, bytes), IO_OK);
    const std::string full = Describe(record);
    // Monitored entries are not written, so the loaded description equals the original's up to "
    // M[" with an empty monitored table.
    EXPECT_EQ(Describe(loaded), full.substr(0, full.find(" M[")) + " M[]");
    EXPECT_EQ(loaded->GetActiveIndex(), 1);
    EXPECT_EQ(loaded->GetActiveName(), WStr(L"B"));
    EXPECT_EQ(loaded->GetActiveChanged(), 1);
    EXPECT_EQ(loaded->GetTables().active.fileName, WStr(L"B"));
    EXPECT_EQ(loaded->GetTables().active.fileIndex, 1);
    EXPECT_EQ(loaded->GetTables().added[0].before, WStr(L"C"));
    EXPECT_TRUE(loaded->GetTables().added[0].placed);
    EXPECT_EQ(loaded->GetFileNames(), record->GetFileNames());
    EXPECT_EQ(loaded->GetFileNames().size(), 4u);
    EXPECT_EQ(loaded->GetFileValues(), record->GetFileValues());
    EXPECT_EQ(loaded->GetFileValues().size(), 4u);
    EXPECT_EQ(loaded->GetPathItem(0), WStr(L"Position"));
    // Two fixed references plus one for the single added entry.
    EXPECT_EQ(loaded->NumRefs(), 3) << "room for the added controller the host restores";
    ASSERT_EQ(loaded->GetTables().weighted.size(), 1u);
    EXPECT_EQ(loaded->GetTables().weighted[0].name, WStr(L"C"));
    EXPECT_EQ(loaded->GetTables().weighted[0].index, 2);
    EXPECT_FLOAT_EQ(loaded->GetTables().weighted[0].weight, 0.7f);
    EXPECT_TRUE(loaded->GetTables().added[0].weighted);
    EXPECT_FLOAT_EQ(loaded->GetTables().added[0].weight, 0.4f);
    EXPECT_TRUE(loaded->KeepsWeightsByItem());
    loaded->DeleteMe();
}

// A level without the weights chunk loads with KeepsWeightsByItem false and no weighted entries.
TEST_F(ListChunksTest, AShotWithoutTheWeightsChunkKeptThemByPosition) {
    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, Level([](host::ChunkWriter&) {})), IO_OK);
    EXPECT_FALSE(loaded->KeepsWeightsByItem());
    EXPECT_TRUE(loaded->GetTables().weighted.empty());
    loaded->DeleteMe();
}

TEST_F(ListChunksTest, MonitoredEntriesGetNamesAndControllersWhenTheListIsRestored) {
    Track({L"A", L"B", L"C"});
    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, Level([](host::ChunkWriter& w) {
                           Int(w, LISTCTRL_MONITORED_COUNT_CHUNK, 2);
                           Monitored(w, 0, -1, -1);
                           Monitored(w, 1, -1, 0);
                       })),
              IO_OK);
    EXPECT_EQ(Describe(loaded), "R[B(1)->X] D[C(2)] A[N(-1)] M[,:-/0]");
    // Setting the list reference during a load leaves the monitored names empty.
    SetOperationState(OpLoad);
    loaded->ReplaceReference(0, list);
    SetOperationState(OpIdle);
    EXPECT_EQ(Describe(loaded), "R[B(1)->X] D[C(2)] A[N(-1)] M[,:-/0]") << "not during a load";
    // The reference is set again outside a load, which fills the names A and B and links entry 1
    // to the list's second sub-controller.
    loaded->ReplaceReference(0, nullptr);
    loaded->ReplaceReference(0, list);
    EXPECT_EQ(Describe(loaded), "R[B(1)->X] D[C(2)] A[N(-1)] M[A,B:-/0]");
    EXPECT_EQ(loaded->GetTables().monitored[1].ctrl, ListOf(list)->GetSubCtrl(1));
    loaded->DeleteMe();
}

// A label, the chunks appended after the good level, and the Describe string expected after
// loading.
struct BadLevel {
    const char* what;
    std::function<void(host::ChunkWriter&)> extra;
    std::string tables; // what loads
};

// Wraps whatever parts writes into the same writer inside one parent chunk of the given id.
void Nested(host::ChunkWriter& w, USHORT id, const std::function<void()>& parts) {
    w.BeginChunk(id);
    parts();
    w.EndChunk();
}

// Each case adds one damaged chunk after the good level. The load still returns IO_OK and prints a
// listener line. A later negative deleted count, for example, leaves D[] in place of the good
// C(2).
TEST_F(ListChunksTest, DamagedEntriesAreSkippedWithAListenerLineAndTheRestLoads) {
    const std::string good = "R[B(1)->X] D[C(2)] A[N(-1)] M[]";
    const BadLevel cases[] = {
        {"a negative count", [](host::ChunkWriter& w) { Int(w, LISTCTRL_DELETED_COUNT_CHUNK, -1); },
         "R[B(1)->X] D[] A[N(-1)] M[]"},
        {"a negative monitored count",
         [](host::ChunkWriter& w) { Int(w, LISTCTRL_MONITORED_COUNT_CHUNK, -5); }, good},
        {"a short active chunk",
         [](host::ChunkWriter& w) {
             w.BeginChunk(LISTCTRL_ACTIVE_CHUNK);
             const std::uint16_t half = 1;
             ULONG n = 0;
             w.Write(&half, sizeof(half), &n);
             w.EndChunk();
         },
         good},
        {"an active change that is neither 0 nor 1",
         [](host::ChunkWriter& w) {
             const int ints[2] = {1, 7};
             ULONG n = 0;
             w.BeginChunk(LISTCTRL_ACTIVE_CHUNK);
             w.Write(ints, sizeof(ints), &n);
             w.EndChunk();
         },
         good},
        {"a deleted entry without its index",
         [](host::ChunkWriter& w) { Nested(w, LISTCTRL_DELETED_CHUNK, [&] { Str(w, 0, L"D"); }); },
         good},
        {"a deleted entry at a negative position",
         [](host::ChunkWriter& w) {
             Nested(w, LISTCTRL_DELETED_CHUNK, [&] {
                 Str(w, 0, L"D");
                 Int(w, 1, -3);
             });
         },
         good},
        {"a renamed entry at a negative position",
         [](host::ChunkWriter& w) {
             Nested(w, LISTCTRL_RENAMED_CHUNK, [&] {
                 Str(w, 0, L"D");
                 Int(w, 1, -1);
                 Str(w, 2, L"Q");
             });
         },
         good},
        {"an added entry below the end goes to the end",
         [](host::ChunkWriter& w) {
             // An added position of -9 is kept as -1 and the entry is appended after N.
             Nested(w, LISTCTRL_ADDED_CHUNK, [&] {
                 Str(w, 0, L"M");
                 Int(w, 1, -9);
                 Str(w, 2, L"B");
             });
         },
         "R[B(1)->X] D[C(2)] A[N(-1),M(-1)] M[]"},
        {"a short monitored entry is kept without links",
         [](host::ChunkWriter& w) {
             // Eight bytes where a monitored entry takes three ints.
             ULONG n = 0;
             const int two[2] = {0, 0};
             w.BeginChunk(LISTCTRL_MONITORED_CHUNK);
             w.Write(two, sizeof(two), &n);
             w.EndChunk();
         },
         "R[B(1)->X] D[C(2)] A[N(-1)] M[]"},
        {"an added link below -1", [](host::ChunkWriter& w) { Monitored(w, 0, -2, -1); },
         "R[B(1)->X] D[C(2)] A[N(-1)] M[]"},
        {"a renamed link below -1", [](host::ChunkWriter& w) { Monitored(w, 0, -1, -7); },
         "R[B(1)->X] D[C(2)] A[N(-1)] M[]"},
        {"an active identity at a negative position",
         [](host::ChunkWriter& w) {
             Nested(w, LISTCTRL_ACTIVE_ITEM_CHUNK, [&] {
                 Str(w, 0, L"B");
                 Int(w, 1, -4);
                 Int(w, 2, -1);
             });
         },
         good},
        {"a damaged file name",
         [](host::ChunkWriter& w) {
             Nested(w, LISTCTRL_FILE_NAMES_CHUNK, [&] {
                 Str(w, 0, L"A");
                 // Three bytes: no whole wide character.
                 const std::uint8_t odd[3] = {0x41, 0, 0x42};
                 ULONG n = 0;
                 w.BeginChunk(0);
                 w.Write(odd, sizeof(odd), &n);
                 w.EndChunk();
             });
         },
         good},
    };
    for (const BadLevel& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring printed;
        auto previous =
            maxscript::SetListenerSink([&printed](const std::wstring& s) { printed += s; });
        auto* r = new RefAnimListCtrl();
        EXPECT_EQ(LoadInto(r, Level(c.extra)), IO_OK);
        maxscript::SetListenerSink(previous);
        EXPECT_NE(printed.find(L"damaged scene data skipped"), std::wstring::npos);
        EXPECT_EQ(Describe(r), c.tables);
        // These hold for every case: active index at least -1, active change 0 or 1, no file
        // names, and exactly two references plus one per added entry.
        EXPECT_GE(r->GetActiveIndex(), -1);
        EXPECT_TRUE(r->GetActiveChanged() == 0 || r->GetActiveChanged() == 1);
        EXPECT_TRUE(r->GetFileNames().empty());
        EXPECT_EQ(r->NumRefs(), 2 + static_cast<int>(r->GetTables().added.size()));
        r->DeleteMe();
    }
}

TEST_F(ListChunksTest, ABrokenChunkStructureIsALoadErrorThatEmptiesTheItemTables) {
    std::vector<std::uint8_t> bytes = Level([](host::ChunkWriter&) {});
    // Cutting three bytes leaves the last chunk shorter than its header claims.
    bytes.resize(bytes.size() - 3);
    auto* r = new RefAnimListCtrl();
    EXPECT_NE(LoadInto(r, bytes), IO_OK);
    const ListCtrlTables& t = r->GetTables();
    EXPECT_TRUE(t.renamed.empty() && t.deleted.empty() && t.added.empty());
    // With the tables emptied, only the two fixed references remain.
    EXPECT_EQ(r->NumRefs(), 2);
    r->DeleteMe();
}

TEST_F(ListChunksTest, UnknownChunksAreSkippedAndLargeCountsReserveNothing) {
    auto* r = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(r, Level([](host::ChunkWriter& w) {
                           // 0x7777 is no chunk the record knows, and the huge monitored count is
                           // followed by a single entry.
                           Int(w, 0x7777, 5);
                           Int(w, LISTCTRL_MONITORED_COUNT_CHUNK, 0x7fffffff);
                           Monitored(w, 0, -1, -1);
                       })),
              IO_OK);
    EXPECT_EQ(Describe(r), "R[B(1)->X] D[C(2)] A[N(-1)] M[]");
    r->DeleteMe();
}

// The level has one renamed and one added entry, so links of 100 and 0x7fffffff point past both
// tables. The edits and PrintData below walk the entries, and the test passes only if none of them
// follows those links.
TEST_F(ListChunksTest, LinksBeyondTheTablesAreNeverFollowed) {
    Track({L"A", L"B", L"C"});
    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, Level([](host::ChunkWriter& w) {
                           Int(w, LISTCTRL_MONITORED_COUNT_CHUNK, 3);
                           Monitored(w, 0, 100, -1);
                           Monitored(w, 1, -1, 100);
                           Monitored(w, 2, 0x7fffffff, 0x7fffffff);
                       })),
              IO_OK);
    owner->Add(loaded);
    loaded->ReplaceReference(0, list);
    EXPECT_FALSE(loaded->CanOverride(0)) << "an added item";
    EXPECT_TRUE(loaded->CanOverride(7));
    // Renames and an insertion before linked items meet the missing entries.
    Rename(0, L"P");
    Rename(1, L"Q");
    InsertBefore(0, L"M");
    Delete(3);
    // Only the prefix is compared; the deleted table after it depends on how the edits meet the
    // missing entries.
    EXPECT_EQ(Describe(loaded).substr(0, 12), "R[B(1)->X] D");
    loaded->PrintData();
}

// Without the file's names (a shot written before they were kept) items are searched by name.
TEST_F(ListChunksTest, WithoutTheFilesNamesItemsAreFoundByName) {
    Track({L"A", L"B", L"C", L"D"});
    Rename(1, L"X");
    InsertBefore(3, L"N");
    Delete(2);
    host::ChunkWriter w;
    record->Save(&w);
    // An empty file-names chunk after the saved one leaves the loaded record without file names.
    Nested(w, LISTCTRL_FILE_NAMES_CHUNK, [] {});
    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, w.TakeBytes()), IO_OK);
    EXPECT_TRUE(loaded->GetFileNames().empty());
    // The added controller is copied over from the original record.
    loaded->ReplaceReference(2, record->GetReference(2));
    loaded->SetOverriddenState(REFANIM_MODIFIED);
    owner->Add(loaded);
    // After the swap the fixture's Reload and teardown act on the loaded record.
    std::swap(record, loaded);
    // With Z in front every position moves by one, yet B is found by name and renamed X, C is
    // deleted and N goes before D.
    EXPECT_EQ(Reload({L"Z", L"A", L"B", L"C", L"D"}),
              (std::vector<std::wstring>{L"Z", L"A", L"X", L"N", L"D"}));
    EXPECT_EQ(record->GetFileNames().size(), 5u) << "taken at the reload";
}

// A shot written before the added entries named their item: the insertion goes to its
// position in the list after the deletions, as then, and is placed by its item from then on.
TEST_F(ListChunksTest, AnOlderShotsInsertionGoesToItsPosition) {
    // This older shot deletes A at 0 and adds N at 1, with no item named for N to go before.
    Track({L"A", L"B", L"C", L"D"});
    // The record's own data, then the tables as an older shot wrote them, without the file's
    // names.
    host::ChunkWriter w;
    record->Save(&w);
    Nested(w, LISTCTRL_FILE_NAMES_CHUNK, [] {});
    Int(w, LISTCTRL_DELETED_COUNT_CHUNK, 1);
    Nested(w, LISTCTRL_DELETED_CHUNK, [&] {
        Str(w, 0, L"A");
        Int(w, 1, 0);
    });
    Int(w, LISTCTRL_ADDED_COUNT_CHUNK, 1);
    Nested(w, LISTCTRL_ADDED_CHUNK, [&] {
        Str(w, 0, L"N");
        Int(w, 1, 1);
    });
    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, w.TakeBytes()), IO_OK);
    ASSERT_EQ(loaded->GetTables().added.size(), 1u);
    EXPECT_FALSE(loaded->GetTables().added[0].placed);
    loaded->ReplaceReference(2, host::NewDefaultController(SCLASS_CTRL_POSITION));
    loaded->SetOverriddenState(REFANIM_MODIFIED);
    owner->Add(loaded);
    std::swap(record, loaded);
    // After deleting A the list is B,C,D, and N goes to position 1, giving B,N,C,D; the record
    // then names C as the item N goes before.
    EXPECT_EQ(Reload({L"A", L"B", L"C", L"D"}),
              (std::vector<std::wstring>{L"B", L"N", L"C", L"D"}));
    EXPECT_TRUE(record->GetTables().added[0].placed) << "placed by the item it goes before";
    EXPECT_EQ(record->GetTables().added[0].before, WStr(L"C"));
    // Placed by C, N lands before C even with Z in front, not at position 1.
    EXPECT_EQ(Reload({L"Z", L"A", L"B", L"C", L"D"}),
              (std::vector<std::wstring>{L"Z", L"B", L"N", L"C", L"D"}));
}

TEST_F(ListChunksTest, TwoDeletionsOfOnePositionAreReplayedOnce) {
    Track({L"A", L"B", L"C"});
    // A record read from a file that deleted the item at 1 twice (as one reloaded list shows it
    // under the same name again).
    host::ChunkWriter w;
    record->Save(&w);
    Int(w, LISTCTRL_DELETED_COUNT_CHUNK, 2);
    for (int i = 0; i < 2; ++i) {
        w.BeginChunk(LISTCTRL_DELETED_CHUNK);
        Str(w, 0, L"B");
        Int(w, 1, 1);
        w.EndChunk();
    }
    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, w.TakeBytes()), IO_OK);
    loaded->SetOverriddenState(REFANIM_MODIFIED);
    owner->Add(loaded);
    std::swap(record, loaded);
    // Both deletions name B at 1; replaying each one would also delete C from A,C.
    EXPECT_EQ(Reload({L"A", L"B", L"C"}), (std::vector<std::wstring>{L"A", L"C"}));
}

} // namespace
} // namespace listctrltest
