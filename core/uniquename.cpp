#include "core/names.h"

#include <string>
#include <unordered_set>

#include "core/nodecollect.h"
#include "core/pathutil.h"
#include "sdk/inode.h"

namespace {

constexpr int kMaxUniqueNameSteps = 10'000'000;

TorvaneNodeNamesSource theNamesSource = nullptr;

} // namespace

WStr TorvaneNameForFile(const WStr& fileName) {
    std::wstring path = fileName.str();
    while (!path.empty() && IsPathSeparator(path.back()))
        path.pop_back();
    const WStr base = GetFileBaseName(WStr(path));
    if (!base.isNull()) return base;
    const std::wstring name = GetFileNameOfPath(WStr(path)).str();
    if (name.empty()) return WStr(L"Torvane");
    const std::size_t firstLetter = name.find_first_not_of(L'.');
    if (firstLetter == std::wstring::npos) return WStr(name);
    return WStr(name.substr(0, name.find(L'.', firstLetter)));
}

void SetTorvaneNodeNamesSource(TorvaneNodeNamesSource source) {
    theNamesSource = source;
}

WStr MakeUniqueTorvaneName(const WStr& proposal) {
    std::unordered_set<std::wstring> taken;
    if (theNamesSource) {
        theNamesSource(taken);
    } else {
        const INodeTab helpers = GetTorvaneNodes();
        for (int i = 0; i < helpers.Count(); ++i)
            if (const wchar_t* name = helpers[i]->GetName()) taken.insert(name);
    }
    WStr name = proposal;
    for (int step = 0; step < kMaxUniqueNameSteps && taken.contains(name.str()); ++step)
        IncrementNameSuffix(name);
    return name;
}
