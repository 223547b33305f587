// Light exclusion lists. A list bound to an owner keeps its entries in the owner's references,
// so the reference graph nulls the entry of a deleted node and moves entries on transfers.

#include <algorithm>

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/object.h"

// Undo of an edit of a bound list: puts back the whole entry list as it was (and, on redo, as
// it became); entries are set through the host's quiet reference restore.
class ExclListRestore : public RestoreObj {
public:
    ExclListRestore(ExclList* list, std::vector<INode*> before)
        : list_(list), owner_(list->owner_), serial_(owner_->HostSerial()),
          before_(std::move(before)), after_(list->nodes_) {}
    void Restore(int) override { Put(before_); }
    void Redo() override { Put(after_); }
    WStr Description() override { return WStr(L"Exclusion List"); }

private:
    void Put(const std::vector<INode*>& nodes) {
        if (!host::IsLive(owner_, serial_)) return;
        list_->Resize(static_cast<int>(nodes.size()));
        for (int i = 0; i < list_->Count(); ++i)
            list_->Assign(i, nodes[static_cast<std::size_t>(i)]);
    }
    ExclList* list_;
    ReferenceMaker* owner_;
    std::uint64_t serial_;
    std::vector<INode*> before_;
    std::vector<INode*> after_;
};

ExclList::ExclList(const ExclList& other) : nodes_(other.nodes_), flags_(other.flags_) {}

ExclList& ExclList::operator=(const ExclList& other) {
    if (this == &other) return *this;
    flags_ = other.flags_;
    std::vector<INode*> next = other.nodes_;
    if (!owner_) {
        nodes_ = std::move(next);
        return *this;
    }
    std::vector<INode*> before = nodes_;
    Resize(static_cast<int>(next.size()));
    for (int i = 0; i < Count(); ++i)
        Assign(i, next[static_cast<std::size_t>(i)]);
    if (theHold.Holding()) theHold.Put(new ExclListRestore(this, std::move(before)));
    return *this;
}

INode* ExclList::operator[](int i) const {
    return i >= 0 && i < Count() ? nodes_[static_cast<std::size_t>(i)] : nullptr;
}

int ExclList::FindNode(INode* node) const {
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    return node && it != nodes_.end() ? static_cast<int>(it - nodes_.begin()) : -1;
}

int ExclList::AddNode(INode* node) {
    if (!node) return -1;
    int at = FindNode(node);
    if (at >= 0) return at;
    std::vector<INode*> before = nodes_;
    Resize(Count() + 1);
    Assign(Count() - 1, node);
    if (owner_ && theHold.Holding()) theHold.Put(new ExclListRestore(this, std::move(before)));
    return Count() - 1;
}

void ExclList::RemoveNode(int i) {
    if (i < 0 || i >= Count()) return;
    std::vector<INode*> before = nodes_;
    for (int j = i; j + 1 < Count(); ++j)
        Assign(j, nodes_[static_cast<std::size_t>(j + 1)]);
    Resize(Count() - 1);
    if (owner_ && theHold.Holding()) theHold.Put(new ExclListRestore(this, std::move(before)));
}

void ExclList::RemoveAllNodes() {
    if (Count() == 0) return;
    std::vector<INode*> before = nodes_;
    Resize(0);
    if (owner_ && theHold.Holding()) theHold.Put(new ExclListRestore(this, std::move(before)));
}

RefTargetHandle ExclList::GetRef(int i) const {
    return OwnsRef(i) ? nodes_[static_cast<std::size_t>(i - firstRef_)] : nullptr;
}

void ExclList::SetRef(int i, RefTargetHandle target) {
    if (OwnsRef(i)) nodes_[static_cast<std::size_t>(i - firstRef_)] = dynamic_cast<INode*>(target);
}

void ExclList::SetCountForLoad(int n) {
    nodes_.assign(static_cast<std::size_t>(std::max(n, 0)), nullptr);
}

void ExclList::Resize(int n) {
    // Entries dropped from the end release their references first.
    for (int i = Count() - 1; i >= n; --i)
        Assign(i, nullptr);
    nodes_.resize(static_cast<std::size_t>(std::max(n, 0)), nullptr);
}

void ExclList::Assign(int i, INode* node) {
    if (owner_)
        host::RestoreReference(owner_, firstRef_ + i, node);
    else
        nodes_[static_cast<std::size_t>(i)] = node;
}
