// The named-selection-set manager. Sets keep their members by node handle, so a node that
// leaves the scene (deleted, or its creation undone) is never answered.

#include <algorithm>
#include <vector>

#include "sdk/interface.h"
#include "sdk/namedsel.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/layers/layersinternal.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

struct NamedSet {
    WStr name;
    std::vector<ULONG> members;
};

class NamedSelSetManager final : public INamedSelectionSetManager {
public:
    int GetNumNamedSelSets() override { return static_cast<int>(sets_.size()); }

    const wchar_t* GetNamedSelSetName(int i) override {
        return Valid(i) ? sets_[Index(i)].name.data() : nullptr;
    }

    int GetNamedSelSetItemCount(int i) override {
        return Valid(i) ? static_cast<int>(Members(i).size()) : 0;
    }

    INode* GetNamedSelSetItem(int i, int j) override {
        if (!Valid(i)) return nullptr;
        std::vector<INode*> nodes = Members(i);
        return j >= 0 && j < static_cast<int>(nodes.size()) ? nodes[static_cast<std::size_t>(j)]
                                                            : nullptr;
    }

    bool GetNamedSelSetList(INodeTab& nodes, int i) override {
        nodes.ZeroCount();
        if (!Valid(i)) return false;
        for (INode* n : Members(i))
            nodes.Append(1, &n);
        return true;
    }

    bool ReplaceNamedSelSet(INodeTab& nodes, int i) override {
        if (!Valid(i)) return false;
        sets_[Index(i)].members = Handles(nodes);
        BroadcastNotification(NOTIFY_NAMED_SEL_SET_CHANGED);
        return true;
    }

    bool AddNewNamedSelSet(INodeTab& nodes, const WStr& name) override {
        if (name.isNull() || GetNamedSelSetIndex(name) >= 0) return false;
        sets_.push_back({name, Handles(nodes)});
        BroadcastNotification(NOTIFY_NAMED_SEL_SET_CREATED);
        return true;
    }

    bool RemoveNamedSelSet(const WStr& name) override {
        int i = GetNamedSelSetIndex(name);
        if (i < 0) return false;
        sets_.erase(sets_.begin() + i);
        BroadcastNotification(NOTIFY_NAMED_SEL_SET_DELETED);
        return true;
    }

    bool SetNamedSelSetName(int i, const WStr& name) override {
        if (!Valid(i) || name.isNull()) return false;
        int other = GetNamedSelSetIndex(name);
        if (other >= 0 && other != i) return false;
        sets_[Index(i)].name = name;
        BroadcastNotification(NOTIFY_NAMED_SEL_SET_CHANGED);
        return true;
    }

    int GetNamedSelSetIndex(const WStr& name) override {
        for (std::size_t i = 0; i < sets_.size(); ++i)
            if (sets_[i].name == name) return static_cast<int>(i);
        return -1;
    }

    void RemoveNode(INode* node) {
        ULONG handle = node->GetHandle();
        for (std::size_t i = 0; i < sets_.size(); ++i) {
            auto& members = sets_[i].members;
            auto it = std::find(members.begin(), members.end(), handle);
            if (it == members.end()) continue;
            WStr name = sets_[i].name;
            int at = static_cast<int>(it - members.begin());
            members.erase(it);
            // Undo puts the node back where it was in the set of that name.
            PutRestore(
                GetCOREInterface()->GetRootNode(),
                [this, name, at, handle] {
                    int s = GetNamedSelSetIndex(name);
                    if (s < 0) return;
                    auto& m = sets_[Index(s)].members;
                    m.insert(m.begin() + std::min(at, static_cast<int>(m.size())), handle);
                },
                [this, name, handle] {
                    int s = GetNamedSelSetIndex(name);
                    if (s >= 0) std::erase(sets_[Index(s)].members, handle);
                },
                L"Delete");
            BroadcastNotification(NOTIFY_NAMED_SEL_SET_CHANGED);
        }
    }

    void Clear() { sets_.clear(); }

private:
    bool Valid(int i) const { return i >= 0 && i < static_cast<int>(sets_.size()); }
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    std::vector<INode*> Members(int i) const {
        std::vector<INode*> nodes;
        Interface* ip = GetCOREInterface();
        for (ULONG h : sets_[Index(i)].members)
            if (h != 0)
                if (INode* n = ip->GetINodeByHandle(h)) nodes.push_back(n);
        return nodes;
    }

    static std::vector<ULONG> Handles(INodeTab& nodes) {
        std::vector<ULONG> handles;
        for (int i = 0; i < nodes.Count(); ++i) {
            INode* n = nodes[i];
            if (!n || n->IsRootNode()) continue;
            ULONG h = n->GetHandle();
            if (std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
        }
        return handles;
    }

    std::vector<NamedSet> sets_;
};

NamedSelSetManager& Manager() {
    static NamedSelSetManager* manager = new NamedSelSetManager();
    return *manager;
}

// The core registry must know the manager before anyone asks for it by id.
const bool registeredAtStartup = (Manager(), true);

} // namespace

void RemoveNodeFromNamedSelSets(INode* node) {
    Manager().RemoveNode(node);
}

void ClearNamedSelSets() {
    Manager().Clear();
}

} // namespace host

INamedSelectionSetManager* INamedSelectionSetManager::GetInstance() {
    return &host::Manager();
}
