#include "helper/selsetnames.h"

#include <vector>

#include "core/selsets.h"
#include "core/stringtab.h"
#include "helper/TorvanesHelper.h"
#include "helper/helperlists.h"
#include "records/RefNode.h"
#include "sdk/interface.h"
#include "sdk/namedsel.h"

namespace {

// The sets' names as last seen, in the manager's order; freed when the library goes.
struct NameList {
    WStrTab names;
    ~NameList() { ClearStringTab(names); }
};

WStrTab& SelectionSetNames() {
    static NameList list;
    return list.names;
}

INamedSelectionSetManager* Manager() {
    return dynamic_cast<INamedSelectionSetManager*>(
        GetCOREInterface(NAMED_SEL_SET_MANAGER_INTERFACE));
}

WStr NameOfSet(INamedSelectionSetManager* manager, int i) {
    const wchar_t* name = manager->GetNamedSelSetName(i);
    return name ? WStr(name) : WStr();
}

// The indices of the sets of the last-seen list that the manager no longer has, lowest first:
// the names are matched in order, so of neighbouring sets with one name the later one counts
// as deleted.
std::vector<int> FindDeletedSets(INamedSelectionSetManager* manager) {
    const WStrTab& names = SelectionSetNames();
    const int count = manager->GetNumNamedSelSets();
    std::vector<int> deleted;
    int live = 0;
    for (int i = 0; i < names.Count(); ++i) {
        if (live < count && *names[i] == NameOfSet(manager, live))
            ++live;
        else
            deleted.push_back(i);
    }
    return deleted;
}

} // namespace

void RebuildSelectionSetNameList() {
    ClearStringTab(SelectionSetNames());
    INamedSelectionSetManager* manager = Manager();
    if (!manager) return;
    const int count = manager->GetNumNamedSelSets();
    for (int i = 0; i < count; ++i) {
        auto* name = new WStr(NameOfSet(manager, i));
        SelectionSetNames().Append(1, &name);
    }
}

void CheckNamedSelectionSets(void*, NotifyInfo*) {
    // The records' sets are being filled again: that is no user's change.
    if (!SelectionSetsApplied()) return;
    INamedSelectionSetManager* manager = Manager();
    if (!manager) return;
    if (manager->GetNumNamedSelSets() >= SelectionSetNames().Count()) {
        RebuildSelectionSetNameList();
        return;
    }
    // Several sets may go at once; each is told from the highest index down, so that every
    // index still counts in the list as the records knew it.
    const std::vector<int> deleted = FindDeletedSets(manager);
    for (auto d = deleted.rbegin(); d != deleted.rend(); ++d) {
        for (int h = 0; h < AllHelpers().Count(); ++h) {
            TorvanesHelper* helper = AllHelpers()[h];
            for (int i = 0; i < helper->NumRefNodes(); ++i)
                if (RefNode* record = helper->GetRefNode(i)) record->OnSelectionSetDeleted(*d);
        }
    }
    RebuildSelectionSetNameList();
}

void RebuildSelectionSetNamesOnOpen(void*, NotifyInfo*) {
    RebuildSelectionSetNameList();
}
