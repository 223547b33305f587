#include "core/names.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "sdk/inode.h"

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

std::wstring NodeName(INode* node) {
    const wchar_t* name = node->GetName();
    return name ? name : L"";
}

} // namespace

void IncrementNameSuffix(WStr& name) {
    const std::wstring& text = name.str();
    std::size_t start = text.size();
    while (start > 0 && IsDigit(text[start - 1]))
        --start;
    if (start == text.size()) {
        name += L"001";
        return;
    }
    // Decimal addition on the digits themselves: the same text as printing the number plus
    // one, and still exact when the number does not fit an int.
    std::wstring digits = text.substr(start);
    const std::size_t width = std::max<std::size_t>(digits.size(), 3);
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == L'9')
        digits[--i] = L'0';
    if (i == 0)
        digits.insert(digits.begin(), L'1');
    else
        ++digits[i - 1];
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    name = WStr(text.substr(0, start) + digits);
}

int RemoveNamePrefix(const WStr& prefix, WStr& name) {
    if (prefix.isNull()) return 0;
    const std::wstring lead = prefix.str() + L"_";
    if (!name.str().starts_with(lead)) return 1;
    name = WStr(name.str().substr(lead.size()));
    return 0;
}

void CollectDuplicatedNames(const INodeTab& nodes, WStrTab& names) {
    std::unordered_map<std::wstring, int> seen;
    for (int i = 0; i < nodes.Count(); ++i) {
        if (!nodes[i]) continue;
        std::wstring name = NodeName(nodes[i]);
        if (++seen[name] == 2) {
            WStr* copy = new WStr(std::move(name));
            names.Append(1, &copy);
        }
    }
}

WStr DuplicatedNamesText(const INodeTab& nodes) {
    WStrTab names;
    CollectDuplicatedNames(nodes, names);
    WStr text;
    for (int i = 0; i < names.Count(); ++i) {
        text += *names[i];
        text += L"\r\n";
    }
    ClearStringTab(names);
    return text;
}
