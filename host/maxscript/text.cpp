#include "maxscript/text.h"

#include <cwctype>

namespace maxscript::detail {

std::wstring Fold(std::wstring_view name) {
    std::wstring out(name);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

} // namespace maxscript::detail
