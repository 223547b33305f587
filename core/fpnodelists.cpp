#include "core/fpnodelists.h"

#include "sdk/fp.h"

#include <memory>

namespace {

struct PublishedLists {
    Class_ID cls;
    Interface_ID iface;
    int numLists;
};

constexpr PublishedLists kClasses[] = {{FPLIST_CLASS_A, FPLIST_INTERFACE_A, 3},
                                       {FPLIST_CLASS_B, FPLIST_INTERFACE_B, 1},
                                       {FPLIST_CLASS_C, FPLIST_INTERFACE_C, 1}};

const PublishedLists* ListsOf(Animatable* obj) {
    if (!obj) return nullptr;
    const Class_ID cls = obj->ClassID();
    for (const auto& c : kClasses)
        if (c.cls == cls) return &c;
    return nullptr;
}

// The function ids that read and write list n: 4n and 4n + 1 for the three-list class.
FunctionID ReadFunction(const PublishedLists& lists, int n) {
    if (lists.numLists == 1 || (n != 1 && n != 2)) return 0;
    return static_cast<FunctionID>(4 * n);
}

FPInterface* InterfaceOf(Animatable* obj, const PublishedLists& lists) {
    return dynamic_cast<FPInterface*>(obj->GetInterface(lists.iface));
}

} // namespace

int NumFPNodeLists(Animatable* obj) {
    const PublishedLists* lists = ListsOf(obj);
    return lists ? lists->numLists : 0;
}

Tab<INode*>* GetFPNodeList(Animatable* obj, int n) {
    const PublishedLists* lists = ListsOf(obj);
    if (!lists) return nullptr;
    FPInterface* fpi = InterfaceOf(obj, *lists);
    if (!fpi) return nullptr;
    FPValue result;
    fpi->Invoke(ReadFunction(*lists, n), result);
    if (result.type != TYPE_INODE_TAB || !result.n_tab) return nullptr;
    return new Tab<INode*>(*result.n_tab);
}

bool AddNodeToFPNodeList(Animatable* obj, int n, INode* node) {
    const PublishedLists* lists = ListsOf(obj);
    if (!lists || !InterfaceOf(obj, *lists)) return false;
    std::unique_ptr<Tab<INode*>> list(GetFPNodeList(obj, n));
    if (!list) return false;
    list->Append(1, &node);
    FPParams params{FPValue::NodeTab(*list)};
    InterfaceOf(obj, *lists)->Invoke(static_cast<FunctionID>(ReadFunction(*lists, n) + 1), &params);
    return true;
}
