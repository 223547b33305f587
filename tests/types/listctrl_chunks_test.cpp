// The list-controller record's scene-file chunks: written in their order, read back equal,
// unknown chunks skipped; damaged data (negative counts, broken entries, links below -1) is a
// load error that empties the renamed, deleted and added tables; links beyond the tables are
// loaded and never followed.

#include <cstdint>
#include <functional>
#include <vector>

#include "chunk_ids.h"
#include "core/opstate.h"
#include "listctrl_fixture.h"
#include "sdk/chunkbuffer.h"

namespace listctrltest {
namespace {

using ListChunksTest = ListRecordTest;
using typestest::ChunkIds;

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
    extra(w);
    return w.TakeBytes();
}

void Monitored(host::ChunkWriter& w, int index, int added, int renamed) {
    const int ints[3] = {index, added, renamed};
    ULONG n = 0;
    w.BeginChunk(LISTCTRL_MONITORED_CHUNK);
    w.Write(ints, sizeof(ints), &n);
    w.EndChunk();
}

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
    host::ChunkWriter w;
    ASSERT_EQ(record->Save(&w), IO_OK);
    const std::vector<std::uint8_t> bytes = w.TakeBytes();
    EXPECT_EQ(ChunkIds(bytes), (std::vector<USHORT>{REFANIM_BASE_CHUNK, 0x2a, 0x2b, 0x2c, 0x2d,
                                                       0x2e, 0x2f, 0x30, 0x31}))
        << "no monitored chunks for a reference that is not kept in the scene";

    auto* loaded = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(loaded, bytes), IO_OK);
    const std::string full = Describe(record);
    EXPECT_EQ(Describe(loaded), full.substr(0, full.find(" M[")) + " M[]");
    EXPECT_EQ(loaded->GetActiveIndex(), 1);
    EXPECT_EQ(loaded->GetActiveName(), WStr(L"B"));
    EXPECT_EQ(loaded->GetActiveChanged(), 1);
    EXPECT_EQ(loaded->GetPathItem(0), WStr(L"Position"));
    EXPECT_EQ(loaded->NumRefs(), 3) << "room for the added controller the host restores";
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
    SetOperationState(OpLoad);
    loaded->ReplaceReference(0, list);
    SetOperationState(OpIdle);
    EXPECT_EQ(Describe(loaded), "R[B(1)->X] D[C(2)] A[N(-1)] M[,:-/0]") << "not during a load";
    loaded->ReplaceReference(0, nullptr);
    loaded->ReplaceReference(0, list);
    EXPECT_EQ(Describe(loaded), "R[B(1)->X] D[C(2)] A[N(-1)] M[A,B:-/0]");
    EXPECT_EQ(loaded->GetTables().monitored[1].ctrl, ListOf(list)->GetSubCtrl(1));
    loaded->DeleteMe();
}

struct BadLevel {
    const char* what;
    std::function<void(host::ChunkWriter&)> extra;
};

TEST_F(ListChunksTest, DamagedDataIsALoadErrorThatEmptiesTheItemTables) {
    const BadLevel cases[] = {
        {"a negative count",
         [](host::ChunkWriter& w) { Int(w, LISTCTRL_DELETED_COUNT_CHUNK, -1); }},
        {"a negative monitored count",
         [](host::ChunkWriter& w) { Int(w, LISTCTRL_MONITORED_COUNT_CHUNK, -5); }},
        {"a short active chunk",
         [](host::ChunkWriter& w) {
             w.BeginChunk(LISTCTRL_ACTIVE_CHUNK);
             const std::uint16_t half = 1;
             ULONG n = 0;
             w.Write(&half, sizeof(half), &n);
             w.EndChunk();
         }},
        {"a deleted entry without its index",
         [](host::ChunkWriter& w) {
             w.BeginChunk(LISTCTRL_DELETED_CHUNK);
             Str(w, 0, L"D");
             w.EndChunk();
         }},
        {"a short monitored entry",
         [](host::ChunkWriter& w) {
             ULONG n = 0;
             const int two[2] = {0, 0};
             w.BeginChunk(LISTCTRL_MONITORED_CHUNK);
             w.Write(two, sizeof(two), &n);
             w.EndChunk();
         }},
        {"an added link below -1", [](host::ChunkWriter& w) { Monitored(w, 0, -2, -1); }},
        {"a renamed link below -1", [](host::ChunkWriter& w) { Monitored(w, 0, -1, -7); }},
    };
    for (const BadLevel& c : cases) {
        SCOPED_TRACE(c.what);
        auto* r = new RefAnimListCtrl();
        EXPECT_NE(LoadInto(r, Level(c.extra)), IO_OK);
        const ListCtrlTables& t = r->GetTables();
        EXPECT_TRUE(t.renamed.empty() && t.deleted.empty() && t.added.empty());
        EXPECT_EQ(r->NumRefs(), 2);
        r->DeleteMe();
    }
}

TEST_F(ListChunksTest, UnknownChunksAreSkippedAndLargeCountsReserveNothing) {
    auto* r = new RefAnimListCtrl();
    ASSERT_EQ(LoadInto(r, Level([](host::ChunkWriter& w) {
                           Int(w, 0x7777, 5);
                           Int(w, LISTCTRL_MONITORED_COUNT_CHUNK, 0x7fffffff);
                           Monitored(w, 0, -1, -1);
                       })),
              IO_OK);
    EXPECT_EQ(Describe(r), "R[B(1)->X] D[C(2)] A[N(-1)] M[]");
    r->DeleteMe();
}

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
    EXPECT_EQ(Describe(loaded).substr(0, 12), "R[B(1)->X] D");
    loaded->PrintData();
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
    EXPECT_EQ(Reload({L"A", L"B", L"C"}), (std::vector<std::wstring>{L"A", L"C"}));
}

} // namespace
} // namespace listctrltest
