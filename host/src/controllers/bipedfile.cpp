/*
 * Turns biped animation state and mixer clip lists into flat byte vectors and back, and reads or
 * writes such a vector as one whole file. Writer appends raw values in host byte order. Reader
 * reads from a borrowed vector, checking bounds on every read. Its Count rejects any count the
 * remaining bytes could not hold, so a corrupt count fails before a long read loop starts. Each
 * format begins with its own eight-byte tag, and decoding fails when bytes are left over after the
 * last field, so only an exact encoder output decodes.
 */
#include "src/controllers/bipedfile.h"

#include <cstdio>
#include <cstring>

#include "sdk/crt.h"

namespace host::biped {
namespace {

// Compared byte for byte with memcmp. The two tags differ, so an animation file is refused by
// DecodeMixer and a mixer file by DecodeAnimation.
constexpr char kAnimationMagic[8] = {'T', 'V', 'B', 'I', 'P', '0', '0', '1'};
constexpr char kMixerMagic[8] = {'T', 'V', 'M', 'I', 'X', '0', '0', '1'};

class Writer {
public:
    // Copies the value's memory as it is: sizes and byte order are those of the host, and Reader
    // copies them back the same way.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    void Int(std::int32_t v) { Bytes(&v, sizeof(v)); }
    // Writes rows 0 to 3 with three floats each, 48 bytes in all, in the same order Reader::Matrix
    // reads them into f[r * 3 + c].
    void Matrix(const Matrix3& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                const float f = m.GetRow(r)[c];
                Bytes(&f, sizeof(f));
            }
    }
    std::vector<std::uint8_t> out;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Bytes(void* data, std::size_t size) {
        // Compares the remaining length instead of computing pos_ + size, so a huge size cannot
        // wrap around. pos_ only grows after this check, so it never passes bytes_.size() and the
        // subtraction cannot underflow.
        if (bytes_.size() - pos_ < size) return false;
        std::memcpy(data, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    bool Int(std::int32_t& v) { return Bytes(&v, sizeof(v)); }
    // A count of items of at least itemSize bytes each that the rest of the bytes can hold.
    bool Count(std::int32_t& n, std::size_t itemSize) {
        // Left() is taken after the count's own four bytes are read. For example, 100 bytes left
        // with itemSize 60 allows n of 0 or 1. A negative n fails, and itemSize must be nonzero.
        return Int(n) && n >= 0 && static_cast<std::size_t>(n) <= Left() / itemSize;
    }
    bool Matrix(Matrix3& m) {
        float f[12];
        if (!Bytes(f, sizeof(f))) return false;
        for (int r = 0; r < 4; ++r)
            m.SetRow(r, Point3(f[r * 3], f[r * 3 + 1], f[r * 3 + 2]));
        return true;
    }
    std::size_t Left() const { return bytes_.size() - pos_; }

private:
    // Only a reference, so the vector must outlive the Reader. Both decoders keep it on the stack
    // of a call that takes the vector.
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

// The size of one matrix as Writer::Matrix writes it, used in the minimum sizes passed to Count.
constexpr std::size_t kMatrixBytes = 12 * sizeof(float);

} // namespace

// Layout: tag, controller count, then for each controller its part, link, local matrix, key count
// and (time, matrix) pairs. Next come the three track lists, each a count followed by its times.
// The tracks get no list count because trackKeys always has three.
std::vector<std::uint8_t> EncodeAnimation(const AnimationState& state) {
    Writer w;
    w.Bytes(kAnimationMagic, sizeof(kAnimationMagic));
    w.Int(static_cast<std::int32_t>(state.controllers.size()));
    for (const ControllerState& c : state.controllers) {
        w.Int(c.part);
        w.Int(c.link);
        w.Matrix(c.local);
        w.Int(static_cast<std::int32_t>(c.keys.size()));
        for (const auto& [t, m] : c.keys) {
            w.Int(t);
            w.Matrix(m);
        }
    }
    for (const auto& times : state.trackKeys) {
        w.Int(static_cast<std::int32_t>(times.size()));
        for (TimeValue t : times)
            w.Int(t);
    }
    // Moves the buffer out instead of copying it.
    return std::move(w.out);
}

std::optional<AnimationState> DecodeAnimation(const std::vector<std::uint8_t>& bytes) {
    Reader r(bytes);
    char magic[8];
    if (!r.Bytes(magic, sizeof(magic)) || std::memcmp(magic, kAnimationMagic, sizeof(magic)) != 0)
        return std::nullopt;
    AnimationState state;
    std::int32_t count = 0;
    // The smallest controller is three int32 fields (part, link, key count) plus its local matrix:
    // 12 + 48 = 60 bytes.
    if (!r.Count(count, 12 + kMatrixBytes)) return std::nullopt;
    for (std::int32_t i = 0; i < count; ++i) {
        ControllerState c;
        std::int32_t keys = 0;
        if (!r.Int(c.part) || !r.Int(c.link) || !r.Matrix(c.local) ||
            !r.Count(keys, 4 + kMatrixBytes))
            return std::nullopt;
        for (std::int32_t k = 0; k < keys; ++k) {
            std::int32_t t = 0;
            Matrix3 m;
            if (!r.Int(t) || !r.Matrix(m)) return std::nullopt;
            c.keys.emplace_back(t, m);
        }
        state.controllers.push_back(std::move(c));
    }
    // Fills the three fixed lists in order, each taking a count and then four bytes per time.
    for (auto& times : state.trackKeys) {
        std::int32_t n = 0;
        if (!r.Count(n, 4)) return std::nullopt;
        for (std::int32_t k = 0; k < n; ++k) {
            std::int32_t t = 0;
            if (!r.Int(t)) return std::nullopt;
            times.push_back(t);
        }
    }
    // Trailing bytes mean the data is not this format, so the whole decode fails rather than
    // returning a partial state.
    if (r.Left() != 0) return std::nullopt;
    return state;
}

// Layout: tag, clip count, then each clip's length followed by its characters. Each wchar_t is
// widened to an int32, so every character takes four bytes whatever the size of wchar_t.
std::vector<std::uint8_t> EncodeMixer(const std::vector<std::wstring>& clips) {
    Writer w;
    w.Bytes(kMixerMagic, sizeof(kMixerMagic));
    w.Int(static_cast<std::int32_t>(clips.size()));
    for (const std::wstring& clip : clips) {
        w.Int(static_cast<std::int32_t>(clip.size()));
        for (wchar_t ch : clip)
            w.Int(static_cast<std::int32_t>(ch));
    }
    return std::move(w.out);
}

std::optional<std::vector<std::wstring>> DecodeMixer(const std::vector<std::uint8_t>& bytes) {
    Reader r(bytes);
    char magic[8];
    if (!r.Bytes(magic, sizeof(magic)) || std::memcmp(magic, kMixerMagic, sizeof(magic)) != 0)
        return std::nullopt;
    std::int32_t count = 0;
    // Each clip takes at least four bytes, its length field, even when it is empty.
    if (!r.Count(count, 4)) return std::nullopt;
    std::vector<std::wstring> clips;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        // Each character takes four bytes, so a length can be no more than a quarter of what is
        // left.
        if (!r.Count(length, 4)) return std::nullopt;
        std::wstring clip;
        for (std::int32_t k = 0; k < length; ++k) {
            std::int32_t ch = 0;
            if (!r.Int(ch)) return std::nullopt;
            // Narrows back to wchar_t, the inverse of the widening in EncodeMixer.
            clip.push_back(static_cast<wchar_t>(ch));
        }
        clips.push_back(std::move(clip));
    }
    if (r.Left() != 0) return std::nullopt;
    return clips;
}

bool WriteWholeFile(const wchar_t* path, const std::vector<std::uint8_t>& bytes) {
    // A null path fails without opening anything. "wb" truncates an existing file, and _SH_DENYNO
    // leaves it open to other readers and writers.
    std::FILE* f = path ? _wfsopen(path, L"wb", _SH_DENYNO) : nullptr;
    if (!f) return false;
    // A short write counts as a failure, just as a failed close does, because buffered data can
    // still fail to flush at fclose.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    // What a failed write left is no file of the format.
    if (std::FILE* again = _wfsopen(path, L"wb", _SH_DENYNO)) std::fclose(again);
    return false;
}

// Reads 4096-byte blocks until fread returns 0, then uses ferror to tell a read error from end of
// file. An empty file gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const wchar_t* path) {
    std::FILE* f = path ? _wfsopen(path, L"rb", _SH_DENYNO) : nullptr;
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
}

} // namespace host::biped
