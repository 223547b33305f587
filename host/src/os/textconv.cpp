#include "sdk/textconv.h"

namespace host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// A wchar_t that is no Unicode scalar value (a surrogate, or beyond U+10FFFF) is replaced.
char32_t ScalarOf(wchar_t w) {
    const auto c = static_cast<char32_t>(w);
    return (IsSurrogate(c) || c > 0x10FFFF) ? kReplacement : c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i. An ill-formed sequence answers U+FFFD:
// a truncated one consumes its lead and the continuation bytes present, any other (bad lead
// byte, overlong form, surrogate, beyond U+10FFFF) one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    struct Form {
        unsigned char mask, tag, payload;
        std::size_t length;
        char32_t minimum;
    };
    static constexpr Form kForms[] = {
        {0xE0, 0xC0, 0x1F, 2, 0x80}, {0xF0, 0xE0, 0x0F, 3, 0x800}, {0xF8, 0xF0, 0x07, 4, 0x10000}};
    for (const Form& form : kForms) {
        if ((lead & form.mask) != form.tag) continue;
        char32_t c = lead & form.payload;
        std::size_t k = 1;
        for (; k < form.length && i + k < text.size(); ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) break;
            c = (c << 6) | (next & 0x3F);
        }
        if (k < form.length) {
            i += k;
            return kReplacement;
        }
        if (c < form.minimum || c > 0x10FFFF || IsSurrogate(c)) break;
        i += form.length;
        return c;
    }
    ++i;
    return kReplacement;
}

void AppendUnit(std::vector<std::uint8_t>& out, char32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

} // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text)
        AppendUtf8(out, ScalarOf(w));
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(DecodeUtf8(text, i));
    return out;
}

std::vector<std::uint8_t> ToUtf16LE(std::wstring_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2);
    for (wchar_t w : text) {
        const char32_t c = ScalarOf(w);
        if (c < 0x10000) {
            AppendUnit(out, c);
        } else {
            AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::wstring FromUtf16LE(const std::uint8_t* bytes, std::size_t size) {
    std::wstring out;
    out.reserve(size / 2 + 1);
    auto unitAt = [bytes](std::size_t i) -> char32_t { return bytes[i] | (bytes[i + 1] << 8); };
    std::size_t i = 0;
    for (; i + 1 < size; i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        out += static_cast<wchar_t>(IsSurrogate(unit) ? kReplacement : unit);
    }
    if (i < size) out += static_cast<wchar_t>(kReplacement);
    return out;
}

} // namespace host
