/*
 * Makes MAXScript text from values. Quote turns text into a string literal. Fill pastes values
 * into the table's templates at marks such as {V}, {P} and {NAME}.
 */
#include "script.h"

namespace model {

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        // Every other character, non-ASCII bytes included, is copied unchanged.
        default:
            out += c;
        }
    }
    return out + "\"";
}

// Values are pasted once and not scanned again, so a value holding "{V}" stays as written. With
// V=1, "a {V} {X}" gives "a 1 {X}", and a '{' with no '}' after it is copied as is.
std::string Fill(const std::string& text, const std::map<std::string, std::string>& values) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            const size_t end = text.find('}', i);
            if (end != std::string::npos) {
                auto found = values.find(text.substr(i + 1, end - i - 1));
                if (found != values.end()) {
                    out += found->second;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace model
