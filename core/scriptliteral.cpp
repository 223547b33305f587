#include "core/scriptliteral.h"

WStr MaxScriptStringLiteral(const WStr& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text.str()) {
        switch (c) {
        case L'\\':
            out += L"\\\\";
            break;
        case L'"':
            out += L"\\\"";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\t':
            out += L"\\t";
            break;
        default:
            out += c;
        }
    }
    out += L'"';
    return WStr(std::move(out));
}
