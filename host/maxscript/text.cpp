#include "maxscript/text.h"

#include <cwctype>

namespace maxscript::detail {

std::wstring Fold(std::wstring_view name) {
    std::wstring out(name);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

bool WildcardMatch(std::wstring_view s, std::wstring_view p) {
    std::size_t i = 0, j = 0, star = std::wstring_view::npos, resume = 0;
    while (i < s.size()) {
        if (j < p.size() && (p[j] == L'?' || p[j] == s[i])) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == L'*') {
            star = j++;
            resume = i;
        } else if (star != std::wstring_view::npos) {
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == L'*')
        ++j;
    return j == p.size();
}

} // namespace maxscript::detail
