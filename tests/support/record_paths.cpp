#include "support/record_paths.h"

namespace testsupport {

NamePath Names(std::initializer_list<const wchar_t*> names) {
    NamePath tab;
    for (const wchar_t* n : names) {
        const WStr s(n);
        tab.Append(1, &s);
    }
    return tab;
}

Tab<int> Numbers(std::initializer_list<int> numbers) {
    Tab<int> tab;
    for (int n : numbers)
        tab.Append(1, &n);
    return tab;
}

std::vector<std::wstring> NamesOf(RefAnim* r) {
    std::vector<std::wstring> names;
    const NamePath path = r->GetPath();
    for (int i = 0; i < path.Count(); ++i)
        names.push_back(path[i].str());
    return names;
}

std::vector<int> NumbersOf(RefAnim* r) {
    std::vector<int> numbers;
    const Tab<int> path = r->GetPathByNumber();
    for (int i = 0; i < path.Count(); ++i)
        numbers.push_back(path[i]);
    return numbers;
}

} // namespace testsupport
