// The in-memory chunk writer and reader.

#include "sdk/chunkbuffer.h"

#include <algorithm>
#include <cstring>

#include "sdk/textconv.h"

namespace host {

namespace {

void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Pending load faults, as absolute call numbers of the fault-counted ILoad calls.
struct LoadFaults {
    std::uint64_t calls = 0;
    std::vector<std::pair<std::uint64_t, IOResult>> pending;
};

LoadFaults& Faults() {
    static LoadFaults faults;
    return faults;
}

// Counts one ILoad call; answers the injected result for it, or IO_OK.
IOResult NextCallFault() {
    LoadFaults& f = Faults();
    if (f.pending.empty()) return IO_OK;
    ++f.calls;
    auto it = std::find_if(f.pending.begin(), f.pending.end(),
                           [&](const auto& p) { return p.first == f.calls; });
    if (it == f.pending.end()) return IO_OK;
    IOResult kind = it->second;
    f.pending.erase(it);
    return kind;
}

} // namespace

// ---- Writer ---------------------------------------------------------------------------------

void ChunkWriter::BeginChunk(USHORT id) {
    open_.push_back(bytes_.size());
    bytes_.resize(bytes_.size() + kChunkHeaderSize);
    PutU16(bytes_.data() + open_.back(), id);
}

void ChunkWriter::EndChunk() {
    if (open_.empty()) return;
    std::size_t header = open_.back();
    open_.pop_back();
    std::size_t length = bytes_.size() - header - kChunkHeaderSize;
    PutU32(bytes_.data() + header + 2, static_cast<std::uint32_t>(length));
}

IOResult ChunkWriter::Write(const void* buf, ULONG n, ULONG* written) {
    if (written) *written = 0;
    if (n == 0) return IO_OK;
    if (!buf) return IO_ERROR;
    const auto* p = static_cast<const std::uint8_t*>(buf);
    bytes_.insert(bytes_.end(), p, p + n);
    if (written) *written = n;
    return IO_OK;
}

IOResult ChunkWriter::WriteWString(const wchar_t* str) {
    std::vector<std::uint8_t> units = ToUtf16LE(str ? str : L"");
    units.push_back(0);
    units.push_back(0);
    return Write(units.data(), static_cast<ULONG>(units.size()), nullptr);
}

std::vector<std::uint8_t> ChunkWriter::TakeBytes() {
    open_.clear();
    return std::move(bytes_);
}

// ---- Reader ---------------------------------------------------------------------------------

ChunkReader::ChunkReader(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(data ? size : 0), postLoad_(std::make_shared<PostLoadQueue>()) {}

std::size_t ChunkReader::LevelEnd() const {
    return open_.empty() ? size_ : open_.back().end;
}

ChunkReader ChunkReader::SubReader() const {
    ChunkReader sub = open_.empty() ? ChunkReader(data_, size_)
                                    : ChunkReader(data_ + open_.back().start,
                                                  open_.back().end - open_.back().start);
    sub.postLoad_ = postLoad_;
    return sub;
}

std::size_t ChunkReader::Remaining() const {
    return LevelEnd() - pos_;
}

IOResult ChunkReader::OpenChunkDirect() {
    std::size_t left = Remaining();
    if (left == 0) return IO_END;
    if (left < kChunkHeaderSize) return IO_ERROR;
    USHORT id = GetU16(data_ + pos_);
    std::uint32_t length = GetU32(data_ + pos_ + 2);
    if (length > left - kChunkHeaderSize) return IO_ERROR;
    pos_ += kChunkHeaderSize;
    open_.push_back({id, pos_, pos_ + length});
    return IO_OK;
}

IOResult ChunkReader::ReadDirect(void* buf, ULONG n, ULONG* read) {
    if (read) *read = 0;
    if (n == 0) return IO_OK;
    if (!buf) return IO_ERROR;
    std::size_t count = std::min<std::size_t>(n, Remaining());
    if (count > 0) std::memcpy(buf, data_ + pos_, count);
    pos_ += count;
    if (read) *read = static_cast<ULONG>(count);
    return count == n ? IO_OK : IO_ERROR;
}

IOResult ChunkReader::ReadWStringDirect(std::wstring& str) {
    std::size_t bytes = Remaining();
    if (bytes % 2 != 0) return IO_ERROR;
    // The text ends at its terminator (or at the end of the chunk).
    std::size_t units = 0;
    while (units < bytes / 2 && (data_[pos_ + 2 * units] | data_[pos_ + 2 * units + 1]) != 0)
        ++units;
    str = FromUtf16LE(data_ + pos_, 2 * units);
    pos_ += bytes;
    return IO_OK;
}

IOResult ChunkReader::OpenChunk() {
    if (IOResult fault = NextCallFault(); fault != IO_OK) return fault;
    return OpenChunkDirect();
}

USHORT ChunkReader::CurChunkID() {
    return open_.empty() ? 0 : open_.back().id;
}

ULONG ChunkReader::CurChunkLength() {
    return open_.empty() ? 0 : static_cast<ULONG>(open_.back().end - open_.back().start);
}

USHORT ChunkReader::PeekNextChunkID() {
    if (Remaining() < kChunkHeaderSize) return 0;
    return GetU16(data_ + pos_);
}

IOResult ChunkReader::CloseChunk() {
    if (open_.empty()) return IO_ERROR;
    pos_ = open_.back().end;
    open_.pop_back();
    return IO_OK;
}

IOResult ChunkReader::Read(void* buf, ULONG n, ULONG* read) {
    if (IOResult fault = NextCallFault(); fault != IO_OK) {
        if (read) *read = 0;
        return fault;
    }
    return ReadDirect(buf, n, read);
}

IOResult ChunkReader::ReadWStringChunk(wchar_t*& str) {
    if (IOResult fault = NextCallFault(); fault != IO_OK) return fault;
    std::wstring text;
    if (IOResult r = ReadWStringDirect(text); r != IO_OK) return r;
    strings_.push_back(std::move(text));
    str = strings_.back().data();
    return IO_OK;
}

void ChunkReader::RegisterPostLoadCallback(PostLoadCallback* cb) {
    if (cb) postLoad_->Add(cb, this);
}

void ChunkReader::RunPostLoadCallbacks() {
    postLoad_->Run();
}

// ---- Post-load callbacks ------------------------------------------------------------------------

PostLoadQueue::~PostLoadQueue() {
    for (const Entry& e : entries_)
        delete e.callback;
}

void PostLoadQueue::Add(PostLoadCallback* callback, ILoad* loader) {
    entries_.push_back({callback, loader});
}

void PostLoadQueue::Run() {
    while (!entries_.empty()) {
        std::vector<Entry> due;
        due.swap(entries_);
        std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
            return a.callback->Priority() < b.callback->Priority();
        });
        for (std::size_t i = 0; i < due.size(); ++i) {
            try {
                // From here on the callback is its own.
                due[i].callback->proc(due[i].loader);
            } catch (...) {
                // The callbacks after it still run; its object stays as its Load left it.
            }
        }
    }
}

namespace test {

void InjectLoadFault(int nth, IOResult kind) {
    if (nth < 1 || kind == IO_OK) return;
    LoadFaults& f = Faults();
    f.pending.emplace_back(f.calls + static_cast<std::uint64_t>(nth), kind);
}

void ClearLoadFaults() {
    Faults().pending.clear();
}

} // namespace test

} // namespace host
