// The chunk writer and reader: nesting, raw data before sub-chunks, skipping, bounds, strings,
// corrupt lengths, load-fault injection and post-load callbacks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/chunkbuffer.h"

namespace {

using host::ChunkReader;
using host::ChunkWriter;

// Reads four bytes straight into v, so the value is in host byte order. A short read is reported
// by EXPECT, but whatever landed in v is still returned.
std::uint32_t ReadU32(ILoad& in) {
    std::uint32_t v = 0;
    ULONG n = 0;
    EXPECT_EQ(in.Read(&v, 4, &n), IO_OK);
    EXPECT_EQ(n, 4u);
    return v;
}

// ASSERT in a void helper ends only the helper, not the calling test.
void WriteU32(ISave& out, std::uint32_t v) {
    ULONG n = 0;
    ASSERT_EQ(out.Write(&v, 4, &n), IO_OK);
    ASSERT_EQ(n, 4u);
}

// 0x10 { raw 7; 0x20 { raw 8; 0x30 { raw 9 } }; 0x21 { "text" } } 0x11 { }
std::vector<std::uint8_t> NestedSample() {
    // The result mixes raw data with sub-chunks in 0x10 and ends with an empty top-level 0x11.
    // Every chunk is closed, so OpenDepth is 0.
    ChunkWriter out;
    out.BeginChunk(0x10);
    WriteU32(out, 7);
    out.BeginChunk(0x20);
    WriteU32(out, 8);
    out.BeginChunk(0x30);
    WriteU32(out, 9);
    out.EndChunk();
    out.EndChunk();
    out.BeginChunk(0x21);
    out.WriteWString(L"text");
    out.EndChunk();
    out.EndChunk();
    out.BeginChunk(0x11);
    out.EndChunk();
    EXPECT_EQ(out.OpenDepth(), 0);
    return out.TakeBytes();
}

TEST(ChunkIo, HeaderIsIdThenContentLengthLittleEndian) {
    ChunkWriter out;
    out.BeginChunk(0x1234);
    WriteU32(out, 0xAABBCCDD);
    out.EndChunk();
    // The header is a two-byte id, then a four-byte length that counts only the content, both low
    // byte first. For example, 0x1234 becomes 34 12, and the length 4 becomes 04 00 00 00,
    // followed by the value's bytes DD CC BB AA.
    std::vector<std::uint8_t> expected = {0x34, 0x12, 4, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA};
    EXPECT_EQ(out.Bytes(), expected);
}

TEST(ChunkIo, NestedChunksWithRawDataBeforeSubChunks) {
    std::vector<std::uint8_t> bytes = NestedSample();
    ChunkReader in(bytes);

    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x10);
    EXPECT_EQ(ReadU32(in), 7u);
    // The peek sees the id of the sub-chunk that follows the raw data without opening it.
    EXPECT_EQ(in.PeekNextChunkID(), 0x20);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x20);
    EXPECT_EQ(ReadU32(in), 8u);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x30);
    EXPECT_EQ(in.CurChunkLength(), 4u);
    EXPECT_EQ(ReadU32(in), 9u);
    EXPECT_EQ(in.OpenChunk(), IO_END); // nothing after the raw data of 0x30
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    EXPECT_EQ(in.OpenChunk(), IO_END); // end of 0x20's level
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x21);
    wchar_t* text = nullptr;
    ASSERT_EQ(in.ReadWStringChunk(text), IO_OK);
    EXPECT_STREQ(text, L"text");
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    EXPECT_EQ(in.OpenChunk(), IO_END);
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    // With 0x10 closed nothing is open, so the current id is 0.
    EXPECT_EQ(in.CurChunkID(), 0);

    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x11);
    EXPECT_EQ(in.CurChunkLength(), 0u);
    EXPECT_EQ(in.OpenChunk(), IO_END);
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    EXPECT_EQ(in.OpenChunk(), IO_END);
    // At the end of the top level, the peek answers 0.
    EXPECT_EQ(in.PeekNextChunkID(), 0);
    // Closing with nothing open answers IO_ERROR rather than doing nothing.
    EXPECT_EQ(in.CloseChunk(), IO_ERROR); // nothing open
}

TEST(ChunkIo, CloseSkipsWhatWasNotRead) {
    std::vector<std::uint8_t> bytes = NestedSample();
    ChunkReader in(bytes);
    // Closing an unread chunk skips its whole content, sub-chunks included, to the next sibling.
    ASSERT_EQ(in.OpenChunk(), IO_OK); // 0x10, read nothing of it
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x11);

    // A loader that skips unknown ids inside a level: only 0x21 is wanted.
    ChunkReader again(bytes);
    ASSERT_EQ(again.OpenChunk(), IO_OK);
    EXPECT_EQ(ReadU32(again), 7u);
    std::vector<USHORT> seen;
    // OpenChunk answers IO_END at the end of the level, which ends the loop. Each CloseChunk skips
    // the sub-chunk's content, so 0x30 inside 0x20 is never seen.
    while (again.OpenChunk() == IO_OK) {
        seen.push_back(again.CurChunkID());
        again.CloseChunk();
    }
    EXPECT_EQ(seen, (std::vector<USHORT>{0x20, 0x21}));
}

TEST(ChunkIo, ReadPastTheEndOfTheChunkReadsWhatIsLeftAndFails) {
    ChunkWriter out;
    out.BeginChunk(1);
    std::uint8_t three[3] = {1, 2, 3};
    out.Write(three, 3, nullptr);
    out.EndChunk();
    out.BeginChunk(2);
    WriteU32(out, 0x55555555);
    out.EndChunk();
    std::vector<std::uint8_t> bytes = out.TakeBytes();

    ChunkReader in(bytes);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    std::uint8_t buf[8] = {};
    ULONG got = 99;
    // Asking for 8 bytes from a 3-byte chunk copies the 3, sets got to 3 and answers IO_ERROR. The
    // read stops at the chunk's end, so buf[3] keeps its 0.
    EXPECT_EQ(in.Read(buf, 8, &got), IO_ERROR);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[3], 0); // nothing of the next chunk
    // At the chunk's end, further reads copy nothing and still fail.
    EXPECT_EQ(in.Read(buf, 1, &got), IO_ERROR);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 2);
}

TEST(ChunkIo, DeepNestingRoundTrips) {
    // Each level holds 4 raw bytes followed by the next level's 6-byte header and content, so each
    // enclosing length grows by 10.
    constexpr int kDepth = 200;
    ChunkWriter out;
    for (int i = 0; i < kDepth; ++i) {
        out.BeginChunk(static_cast<USHORT>(i));
        WriteU32(out, static_cast<std::uint32_t>(i));
    }
    for (int i = 0; i < kDepth; ++i)
        out.EndChunk();
    std::vector<std::uint8_t> bytes = out.TakeBytes();

    ChunkReader in(bytes);
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(in.OpenChunk(), IO_OK);
        EXPECT_EQ(in.CurChunkID(), i);
        EXPECT_EQ(ReadU32(in), static_cast<std::uint32_t>(i));
    }
    // The innermost chunk holds only raw data, so opening inside it answers IO_END.
    EXPECT_EQ(in.OpenChunk(), IO_END);
    for (int i = kDepth - 1; i >= 0; --i) {
        EXPECT_EQ(in.CurChunkID(), i);
        EXPECT_EQ(in.CloseChunk(), IO_OK);
    }
    EXPECT_EQ(in.OpenChunk(), IO_END);
}

TEST(ChunkIo, WideStringsAreUtf16LeWithTerminator) {
    ChunkWriter out;
    out.BeginChunk(5);
    out.WriteWString(L"A\u00e9\U0001F600");
    out.EndChunk();
    // The content length is 10 bytes: 'A' takes 2, U+00E9 takes 2, U+1F600 takes 4 as the
    // surrogate pair D83D DE00, and the terminator takes 2. Each unit is written low byte first.
    std::vector<std::uint8_t> expected = {5,    0,    10,   0,    0,    0,    'A', 0,
                                          0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0,   0};
    EXPECT_EQ(out.Bytes(), expected);

    ChunkReader in(out.Bytes());
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    wchar_t* text = nullptr;
    ASSERT_EQ(in.ReadWStringChunk(text), IO_OK);
    EXPECT_EQ(std::wstring(text), L"A\u00e9\U0001F600");
}

TEST(ChunkIo, StringsStayValidUntilTheLoaderEnds) {
    ChunkWriter out;
    for (const wchar_t* s : {L"first", L"second", L""}) {
        out.BeginChunk(1);
        out.WriteWString(s);
        out.EndChunk();
    }
    out.BeginChunk(2);
    // A null string is written as an empty one and reads back as "".
    out.WriteWString(nullptr);
    out.EndChunk();
    std::vector<std::uint8_t> bytes = out.TakeBytes();

    ChunkReader in(bytes);
    std::vector<wchar_t*> texts;
    // The returned pointers are kept past CloseChunk and later reads; they must stay valid until
    // the reader is destroyed.
    while (in.OpenChunk() == IO_OK) {
        wchar_t* t = nullptr;
        ASSERT_EQ(in.ReadWStringChunk(t), IO_OK);
        texts.push_back(t);
        in.CloseChunk();
    }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_STREQ(texts[0], L"first");
    EXPECT_STREQ(texts[1], L"second");
    EXPECT_STREQ(texts[2], L"");
    EXPECT_STREQ(texts[3], L"");
}

TEST(ChunkIo, OddStringLengthIsAnError) {
    ChunkWriter out;
    out.BeginChunk(1);
    std::uint8_t three[3] = {'a', 0, 'b'};
    out.Write(three, 3, nullptr);
    out.EndChunk();
    ChunkReader in(out.Bytes());
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    wchar_t* text = nullptr;
    // Three bytes cannot hold whole UTF-16 units, so the read fails and leaves text null.
    EXPECT_EQ(in.ReadWStringChunk(text), IO_ERROR);
    EXPECT_EQ(text, nullptr);
}

// Corrupt headers: every length is checked against the enclosing chunk.
struct CorruptCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int opensBeforeError; // successful opens, descending, before the failing one
};

class ChunkCorruption : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(ChunkCorruption, AnswersErrorWithoutReadingOutside) {
    const CorruptCase& c = GetParam();
    // A private copy: AddressSanitizer catches any read past its end.
    std::vector<std::uint8_t> exact(c.bytes);
    ChunkReader in(exact.data(), exact.size());
    for (int i = 0; i < c.opensBeforeError; ++i)
        ASSERT_EQ(in.OpenChunk(), IO_OK) << i;
    EXPECT_EQ(in.OpenChunk(), IO_ERROR);
    // A failed open leaves the depth where it was.
    EXPECT_EQ(in.OpenDepth(), c.opensBeforeError);
    std::uint8_t buf[64];
    ULONG got = 0;
    // Whatever Read answers after the error, it must not copy more bytes than the input holds.
    in.Read(buf, sizeof buf, &got);
    EXPECT_LE(got, exact.size());
}

// HeaderCutShort has 3 bytes, fewer than a 6-byte header. LengthPastTheEnd claims 5 content bytes
// where 4 exist. HugeLength claims 0xFFFFFFFF. In InnerPastOuter, an outer length of 8 holds an
// inner header that claims 9. In InnerHeaderCutByOuter, an outer length of 3 is shorter than any
// inner header.
INSTANTIATE_TEST_SUITE_P(
    Table, ChunkCorruption,
    ::testing::Values(CorruptCase{"HeaderCutShort", {1, 0, 4}, 0},
                      CorruptCase{"LengthPastTheEnd", {1, 0, 5, 0, 0, 0, 1, 2, 3, 4}, 0},
                      CorruptCase{"HugeLength", {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0},
                      CorruptCase{"InnerPastOuter", {1, 0, 8, 0, 0, 0, 2, 0, 9, 0, 0, 0, 0, 0}, 1},
                      CorruptCase{"InnerHeaderCutByOuter", {1, 0, 3, 0, 0, 0, 2, 0, 0, 9, 9}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkIo, TrailingGarbageAfterAChunk) {
    // An empty chunk is followed by one stray byte, too short for a header, so the next open
    // answers IO_ERROR rather than IO_END.
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 0, 0, 7};
    ChunkReader in(bytes);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    ASSERT_EQ(in.CloseChunk(), IO_OK);
    EXPECT_EQ(in.OpenChunk(), IO_ERROR);
}

TEST(ChunkIo, EmptyAndNullRanges) {
    // A null pointer with a nonzero size is read as empty. The open ends, a one-byte read fails
    // with got set to 0, and a zero-byte read succeeds.
    ChunkReader empty(nullptr, 10);
    EXPECT_EQ(empty.OpenChunk(), IO_END);
    std::uint8_t b;
    ULONG got = 5;
    EXPECT_EQ(empty.Read(&b, 1, &got), IO_ERROR);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(empty.Read(&b, 0, &got), IO_OK);
}

class LoadFaults : public ::testing::Test {
protected:
    // Clears any fault still pending, so none carries into the next test.
    void TearDown() override { host::test::ClearLoadFaults(); }
};

TEST_F(LoadFaults, NthCallAnswersTheInjectedResult) {
    std::vector<std::uint8_t> bytes = NestedSample();
    struct Case {
        int nth;
        IOResult kind;
    };
    // The nth counted call answers the injected result and earlier calls answer IO_OK. Later calls
    // are not checked, because a fault changes what follows; for example, after a failed open the
    // Read is no longer inside a chunk.
    for (Case c : {Case{1, IO_END}, Case{2, IO_ERROR}, Case{3, IO_END}}) {
        ChunkReader in(bytes);
        host::test::InjectLoadFault(c.nth, c.kind);
        std::vector<IOResult> results;
        results.push_back(in.OpenChunk()); // 1
        std::uint32_t v = 0;
        results.push_back(in.Read(&v, 4, nullptr)); // 2
        results.push_back(in.OpenChunk());          // 3
        results.push_back(in.OpenChunk());          // 4: never faulted
        for (int i = 0; i < 4; ++i) {
            if (i + 1 == c.nth) {
                EXPECT_EQ(results[i], c.kind) << c.nth;
            } else if (i + 1 < c.nth) {
                EXPECT_EQ(results[i], IO_OK) << c.nth << " call " << i + 1;
            }
        }
    }
}

TEST_F(LoadFaults, FaultedCallsChangeNothing) {
    std::vector<std::uint8_t> bytes = NestedSample();
    ChunkReader in(bytes);
    // The count starts at the next counted call. The faulted open leaves the depth at 0, so the
    // following open works normally.
    host::test::InjectLoadFault(1, IO_ERROR);
    EXPECT_EQ(in.OpenChunk(), IO_ERROR);
    EXPECT_EQ(in.OpenDepth(), 0);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    std::uint32_t v = 0;
    ULONG got = 9;
    // This fault lands on the next counted call, which is the Read.
    host::test::InjectLoadFault(1, IO_END);
    EXPECT_EQ(in.Read(&v, 4, &got), IO_END);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ReadU32(in), 7u); // the position did not move
    EXPECT_EQ(in.OpenChunk(), IO_OK);
}

TEST_F(LoadFaults, DirectCallsAreNotCounted) {
    std::vector<std::uint8_t> bytes = NestedSample();
    ChunkReader in(bytes);
    host::test::InjectLoadFault(1, IO_ERROR);
    // The Direct calls bypass the fault counter, so the first counted call is the OpenChunk below.
    EXPECT_EQ(in.OpenChunkDirect(), IO_OK);
    std::uint32_t v = 0;
    EXPECT_EQ(in.ReadDirect(&v, 4, nullptr), IO_OK);
    EXPECT_EQ(in.OpenChunk(), IO_ERROR);
    // The fault is used up after one call, so this open reaches 0x20.
    EXPECT_EQ(in.OpenChunk(), IO_OK);
}

// Post-load callbacks: each runs once, lower priorities first and equal ones in the order
// registered, also one registered by another's proc; proc owns its callback; those that never
// ran are deleted with the last reader of the load.
class Noting : public PostLoadCallback {
public:
    Noting(std::vector<std::string>& log, std::string name, int priority, int& alive)
        : log_(log), name_(std::move(name)), priority_(priority), alive_(alive) {
        // alive counts living callbacks, so the test can see that each one is deleted exactly
        // once.
        ++alive_;
    }
    ~Noting() override { --alive_; }
    // proc deletes its own callback. The "late" one registers a priority-9 callback while it runs,
    // which must still run in the same pass.
    void proc(ILoad* iload) override {
        log_.push_back(name_);
        if (name_ == "late")
            iload->RegisterPostLoadCallback(new Noting(log_, "meanwhile", 9, alive_));
        delete this;
    }
    int Priority() override { return priority_; }

private:
    std::vector<std::string>& log_;
    std::string name_;
    int priority_;
    int& alive_;
};

TEST(ChunkIo, PostLoadCallbacksRunOnceByPriority) {
    std::vector<std::uint8_t> bytes = NestedSample();
    std::vector<std::string> log;
    int alive = 0;
    {
        ChunkReader in(bytes);
        // The sub-reader shares the post-load list with in, so callbacks registered through either
        // run through either.
        ChunkReader sub = in.SubReader();
        in.RegisterPostLoadCallback(new Noting(log, "late", 7, alive));
        sub.RegisterPostLoadCallback(new Noting(log, "first", 5, alive));
        in.RegisterPostLoadCallback(new Noting(log, "second", 5, alive));
        // A null registration adds no entry to the run.
        in.RegisterPostLoadCallback(nullptr);
        EXPECT_TRUE(log.empty()) << "nothing runs before the load ends";
        sub.RunPostLoadCallbacks();
        // first and second share priority 5 and run in the order registered. late (7) follows,
        // then meanwhile (9), which late's proc added.
        EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "late", "meanwhile"}));
        EXPECT_EQ(alive, 0);
        // Running again through the other reader finds nothing left.
        in.RunPostLoadCallbacks();
        EXPECT_EQ(log.size(), 4u) << "each runs once";

        ChunkReader other(bytes);
        other.RegisterPostLoadCallback(new Noting(log, "never", 5, alive));
        EXPECT_EQ(alive, 1);
    }
    // Destroying other deletes "never" without running it.
    EXPECT_EQ(alive, 0) << "a callback that never ran goes with its readers";
    EXPECT_EQ(log.size(), 4u);
}

} // namespace
