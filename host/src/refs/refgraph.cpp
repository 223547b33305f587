#include "src/refs/refgraph.h"

#include <algorithm>

#include "sdk/hold.h"
#include "sdk/refslots.h"
#include "src/refs/refrestore.h"

namespace host {

void LinkIndices::push_back(int i) {
    if (size_ < kInPlace)
        inPlace_[static_cast<std::size_t>(size_)] = i;
    else
        more_.push_back(i);
    ++size_;
}

void LinkIndices::EraseOne(int i) {
    int at = 0;
    while (at < size_ && (*this)[at] != i)
        ++at;
    if (at == size_) return;
    for (int k = at; k + 1 < size_; ++k) {
        const int next = (*this)[k + 1];
        if (k < kInPlace)
            inPlace_[static_cast<std::size_t>(k)] = next;
        else
            more_[static_cast<std::size_t>(k - kInPlace)] = next;
    }
    --size_;
    if (size_ >= kInPlace) more_.pop_back();
}

void LinkIndices::Assign(const std::vector<int>& indices) {
    size_ = 0;
    more_.clear();
    for (int i : indices)
        push_back(i);
}

ReferenceTarget* ReferenceAt(ReferenceMaker* maker, int i) {
    return i >= 0 && i < maker->NumRefs() ? maker->GetReference(i) : nullptr;
}

std::vector<int> ReferenceSlotsOf(ReferenceMaker* maker, ReferenceTarget* target) {
    if (!maker || !target) return {};
    return RefGraph::IndicesOf(maker, target);
}

RefLink* RefGraph::FindLink(const ReferenceMaker* maker, const ReferenceTarget* target) {
    const MakerLinks* mine = maker->links_;
    if (!mine) return nullptr;
    if (mine->byTarget) {
        auto it = mine->byTarget->find(const_cast<ReferenceTarget*>(target));
        return it == mine->byTarget->end() ? nullptr : it->second;
    }
    for (RefLink* l = mine->first; l; l = l->makerNext)
        if (l->target == target) return l;
    return nullptr;
}

void RefGraph::Remove(RefLink* link) {
    DependentList& deps = *link->target->dependents_;
    (link->depPrev ? link->depPrev->depNext : deps.head) = link->depNext;
    if (link->depNext) link->depNext->depPrev = link->depPrev;
    --deps.size;
    MakerLinks& mine = *link->maker->links_;
    (link->makerPrev ? link->makerPrev->makerNext : mine.first) = link->makerNext;
    (link->makerNext ? link->makerNext->makerPrev : mine.last) = link->makerPrev;
    --mine.size;
    if (mine.byTarget) mine.byTarget->erase(link->target);
    delete link;
}

bool RefGraph::IsDependent(const ReferenceMaker* maker, const ReferenceTarget* target) {
    return FindLink(maker, target) != nullptr;
}

int RefGraph::NumDependents(const ReferenceTarget* target) {
    return target->dependents_ ? target->dependents_->size : 0;
}

MakerSnapshot RefGraph::Snapshot(const ReferenceTarget* target) {
    MakerSnapshot out;
    if (!target->dependents_) return out;
    out.reserve(static_cast<std::size_t>(target->dependents_->size));
    for (RefLink* l = target->dependents_->head; l; l = l->depNext)
        out.emplace_back(l->maker, l->maker->HostSerial());
    return out;
}

std::vector<ReferenceTarget*> RefGraph::Targets(const ReferenceMaker* maker) {
    std::vector<ReferenceTarget*> out;
    if (maker->links_)
        for (RefLink* l = maker->links_->first; l; l = l->makerNext)
            out.push_back(l->target);
    return out;
}

void RefGraph::AddReference(ReferenceMaker* maker, ReferenceTarget* target, int i) {
    if (RefLink* link = FindLink(maker, target)) {
        ++link->count;
        link->indices.push_back(i);
        return;
    }
    if (!maker->links_) maker->links_ = new MakerLinks;
    if (!target->dependents_) target->dependents_ = new DependentList;
    auto* link = new RefLink(maker, target, i);
    DependentList& deps = *target->dependents_;
    link->depNext = deps.head;
    if (deps.head) deps.head->depPrev = link;
    deps.head = link;
    ++deps.size;
    MakerLinks& mine = *maker->links_;
    link->makerPrev = mine.last;
    (mine.last ? mine.last->makerNext : mine.first) = link;
    mine.last = link;
    ++mine.size;
    if (mine.byTarget) {
        mine.byTarget->emplace(target, link);
    } else if (mine.size >= MakerLinks::kLinksForMap) {
        mine.byTarget = std::make_unique<std::unordered_map<ReferenceTarget*, RefLink*>>();
        mine.byTarget->reserve(static_cast<std::size_t>(mine.size) * 2);
        for (RefLink* l = mine.first; l; l = l->makerNext)
            mine.byTarget->emplace(l->target, l);
    }
}

void RefGraph::ReleaseReference(ReferenceMaker* maker, ReferenceTarget* target, int i) {
    RefLink* link = FindLink(maker, target);
    if (!link) return;
    if (--link->count <= 0) {
        Remove(link);
        return;
    }
    link->indices.EraseOne(i);
}

std::vector<int> RefGraph::IndicesOf(ReferenceMaker* maker, ReferenceTarget* target) {
    RefLink* link = FindLink(maker, target);
    if (!link) return {};
    const int n = maker->NumRefs();
    std::vector<int> found;
    for (int k = 0; k < link->indices.size(); ++k)
        if (const int i = link->indices[k]; i >= 0 && i < n && maker->GetReference(i) == target)
            found.push_back(i);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (static_cast<int>(found.size()) == link->count) return found;
    found.clear();
    for (int i = 0; i < n; ++i)
        if (maker->GetReference(i) == target) found.push_back(i);
    link = FindLink(maker, target); // GetReference may have changed the graph
    if (link) {
        link->indices.Assign(found);
        link->count = static_cast<int>(found.size());
        if (link->count == 0) Remove(link);
    }
    return found;
}

void RefGraph::Unlink(ReferenceMaker* maker, ReferenceTarget* target) {
    if (RefLink* link = FindLink(maker, target)) Remove(link);
}

void RefGraph::SetAndLink(ReferenceMaker* maker, int i, ReferenceTarget* target, bool announce) {
    ReferenceTarget* old = ReferenceAt(maker, i);
    if (old == target || i < 0 || i >= maker->NumRefs()) return;
    const std::uint64_t serial = maker->HostSerial();
    maker->SetReference(i, target);
    // The maker may have freed itself; what it answers now is what it holds.
    if (!IsLive(maker, serial)) return;
    ReferenceTarget* now = ReferenceAt(maker, i);
    if (now == old) return;
    if (now) AddReference(maker, now, i);
    if (old) ReleaseReference(maker, old, i);
    if (announce) maker->ReferenceChanged(i, old);
}

void RefGraph::NullReferencesTo(ReferenceMaker* maker, ReferenceTarget* target) {
    const std::uint64_t serial = maker->HostSerial();
    for (int i : IndicesOf(maker, target)) {
        if (!IsLive(maker, serial)) return;
        if (ReferenceAt(maker, i) != target) continue;
        if (theHold.Holding()) theHold.Put(new RefRestore(maker, i, target, nullptr));
        SetAndLink(maker, i, nullptr);
    }
    if (IsLive(maker, serial)) Unlink(maker, target);
}

void RefGraph::ForgetMaker(ReferenceMaker* maker) {
    if (!maker->links_) return;
    // Targets left without dependents go the way of auto-deletion.
    while (RefLink* link = maker->links_->first) {
        ReferenceTarget* target = link->target;
        Remove(link);
        if (NumDependents(target) == 0) target->MaybeAutoDelete();
    }
    delete maker->links_;
    maker->links_ = nullptr;
}

void RefGraph::ForgetTarget(ReferenceTarget* target) {
    if (!target->dependents_) return;
    for (auto [maker, serial] : Snapshot(target)) {
        if (!IsLive(maker, serial)) continue;
        for (int i : IndicesOf(maker, target))
            if (IsLive(maker, serial) && ReferenceAt(maker, i) == target)
                SetAndLink(maker, i, nullptr);
        if (IsLive(maker, serial)) Unlink(maker, target);
    }
    // Links of makers that freed themselves meanwhile are gone with them.
    while (target->dependents_->head)
        Remove(target->dependents_->head);
    delete target->dependents_;
    target->dependents_ = nullptr;
}

} // namespace host
