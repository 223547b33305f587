#pragma once
// The host's in-memory ISave and ILoad, used by the scene files and usable on their own (an
// object's Save written into a buffer and loaded back).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sdk/chunkio.h"

namespace host {

// Size of a chunk header: 16-bit id, 32-bit content length.
constexpr ULONG kChunkHeaderSize = 6;

class ChunkWriter : public ISave {
public:
    void BeginChunk(USHORT id) override;
    // Does nothing when no chunk is open.
    void EndChunk() override;
    IOResult Write(const void* buf, ULONG n, ULONG* written) override;
    IOResult WriteWString(const wchar_t* str) override;

    // Number of chunks still open.
    int OpenDepth() const { return static_cast<int>(open_.size()); }
    // The bytes written so far (chunks still open have no length yet).
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> TakeBytes();

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> open_; // offsets of the open chunks' headers
};

// The post-load callbacks of one load (see PostLoadCallback): the readers of a file share one.
class PostLoadQueue {
public:
    PostLoadQueue() = default;
    PostLoadQueue(const PostLoadQueue&) = delete;
    PostLoadQueue& operator=(const PostLoadQueue&) = delete;
    // Deletes the callbacks that never ran.
    ~PostLoadQueue();
    // loader is what the callback's proc receives.
    void Add(PostLoadCallback* callback, ILoad* loader);
    // Runs the callbacks by priority, each once, also those registered meanwhile.
    void Run();

private:
    struct Entry {
        PostLoadCallback* callback;
        ILoad* loader;
    };
    std::vector<Entry> entries_;
};

// Reads chunks from a byte range the reader does not own. Every length is checked against the
// enclosing chunk: corrupt data gives IO_ERROR, never a read outside the range.
class ChunkReader : public ILoad {
public:
    ChunkReader(const std::uint8_t* data, std::size_t size);
    explicit ChunkReader(const std::vector<std::uint8_t>& bytes)
        : ChunkReader(bytes.data(), bytes.size()) {}

    IOResult OpenChunk() override;
    USHORT CurChunkID() override;
    ULONG CurChunkLength() override;
    USHORT PeekNextChunkID() override;
    IOResult CloseChunk() override;
    IOResult Read(void* buf, ULONG n, ULONG* read) override;
    IOResult ReadWStringChunk(wchar_t*& str) override;
    // Kept in the reader's queue, which its copies and sub-readers share.
    void RegisterPostLoadCallback(PostLoadCallback* cb) override;
    // Shares queue from now on (the scene reader gives all readers of one file one queue).
    void SetPostLoadQueue(std::shared_ptr<PostLoadQueue> queue) {
        if (queue) postLoad_ = std::move(queue);
    }
    // Runs the callbacks of the reader's queue; those never run are deleted with the queue.
    void RunPostLoadCallbacks();

    // The same operations without fault injection, for the host's own structure reading.
    IOResult OpenChunkDirect();
    IOResult ReadDirect(void* buf, ULONG n, ULONG* read);
    IOResult ReadWStringDirect(std::wstring& str);

    // A reader over the content of the innermost open chunk (the whole range when none is
    // open), valid as long as this reader's range is.
    ChunkReader SubReader() const;

    // Number of chunks open, and bytes left in the innermost one (or in the range).
    int OpenDepth() const { return static_cast<int>(open_.size()); }
    std::size_t Remaining() const;

private:
    struct Open {
        USHORT id;
        std::size_t start; // first byte of the content
        std::size_t end;   // one past the content
    };
    std::size_t LevelEnd() const;

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::vector<Open> open_;
    std::deque<std::wstring> strings_; // texts handed out by ReadWStringChunk
    std::shared_ptr<PostLoadQueue> postLoad_;
};

namespace test {
// Makes the nth (1-based) call of ILoad::Read, ILoad::ReadWStringChunk or ILoad::OpenChunk,
// counted over every loader from now on, answer kind (IO_END or IO_ERROR) without reading
// or opening anything. Several faults may be pending; each fires once.
void InjectLoadFault(int nth, IOResult kind);
void ClearLoadFaults();
} // namespace test

} // namespace host
