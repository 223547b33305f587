#include "core/names.h"

#include <string>
#include <unordered_set>

#include "core/nodecollect.h"
#include "sdk/inode.h"

namespace {

constexpr int kMaxUniqueNameSteps = 10'000'000;

TorvaneNodeNamesSource theNamesSource = nullptr;

} // namespace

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
