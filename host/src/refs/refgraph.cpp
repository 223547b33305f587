#include "src/refs/refgraph.h"

#include <algorithm>
#include <unordered_map>

#include "sdk/hold.h"
#include "sdk/refslots.h"
#include "src/refs/linkpool.h"
#include "src/refs/refrestore.h"

namespace host {

namespace {

// A lookup walks at most this many links; where both lists are longer the maker is indexed.
constexpr int kLongList = 32;

using LinkIndex = std::unordered_map<const ReferenceTarget*, RefLink*>;

// The indexed makers' indices. Never destroyed: animatables of static storage may outlive the
// other statics.
std::unordered_map<const ReferenceMaker*, LinkIndex>& Indices() {
    static auto* indices = new std::unordered_map<const ReferenceMaker*, LinkIndex>;
    return *indices;
}

static_assert(sizeof(void*) != 8 || sizeof(RefLink) == 64,
              "a link is six pointers, the maker's serial and two ints: one cache line");

LinkPool& Pool() {
    // Never destroyed: animatables of static storage may outlive the other statics.
    static auto* pool = new LinkPool(sizeof(RefLink));
    return *pool;
}

// The indices after the first of the links that have more than one.
std::unordered_map<const RefLink*, std::vector<int>>& MoreIndices() {
    static auto* more = new std::unordered_map<const RefLink*, std::vector<int>>;
    return *more;
}

} // namespace

void* RefLink::operator new(std::size_t) {
    return Pool().Allocate();
}

void RefLink::operator delete(void* p) {
    Pool().Free(p);
}

RefLink::~RefLink() {
    if (hasMoreIndices) MoreIndices().erase(this);
}

int RefLink::NumIndices() const {
    if (firstIndex < 0) return 0;
    return 1 + (hasMoreIndices ? static_cast<int>(MoreIndices().find(this)->second.size()) : 0);
}

int RefLink::Index(int k) const {
    return k == 0 ? firstIndex : MoreIndices().find(this)->second[static_cast<std::size_t>(k - 1)];
}

void RefLink::AddIndex(int i) {
    if (firstIndex < 0) {
        firstIndex = i;
        return;
    }
    MoreIndices()[this].push_back(i);
    hasMoreIndices = 1;
}

void RefLink::EraseIndex(int i) {
    if (firstIndex < 0) return;
    if (firstIndex != i && !hasMoreIndices) return;
    if (!hasMoreIndices) {
        firstIndex = -1;
        return;
    }
    auto found = MoreIndices().find(this);
    std::vector<int>& more = found->second;
    if (firstIndex == i) {
        firstIndex = more.front();
        more.erase(more.begin());
    } else {
        auto at = std::find(more.begin(), more.end(), i);
        if (at == more.end()) return;
        more.erase(at);
    }
    if (more.empty()) {
        MoreIndices().erase(found);
        hasMoreIndices = 0;
    }
}

void RefLink::AssignIndices(const std::vector<int>& indices) {
    if (hasMoreIndices) MoreIndices().erase(this);
    hasMoreIndices = 0;
    firstIndex = -1;
    for (int i : indices)
        AddIndex(i);
}

ReferenceTarget* ReferenceAt(ReferenceMaker* maker, int i) {
    return i >= 0 && i < maker->NumRefs() ? maker->GetReference(i) : nullptr;
}

std::vector<int> ReferenceSlotsOf(ReferenceMaker* maker, ReferenceTarget* target) {
    if (!maker || !target) return {};
    return RefGraph::IndicesOf(maker, target);
}

RefLink* RefGraph::FindLink(const ReferenceMaker* maker, const ReferenceTarget* target) {
    if (maker->numLinks_ == 0 || target->numDependents_ == 0) return nullptr;
    if (!maker->linkIndex_) {
        if (maker->numLinks_ < kLongList || target->numDependents_ < kLongList)
            return WalkForLink(maker, target);
        MakeIndex(maker);
    }
    const LinkIndex& index = Indices().find(maker)->second;
    auto it = index.find(target);
    return it == index.end() ? nullptr : it->second;
}

RefLink* RefGraph::WalkForLink(const ReferenceMaker* maker, const ReferenceTarget* target) {
    if (maker->numLinks_ <= target->numDependents_) {
        for (RefLink* l = maker->firstLink_; l; l = l->makerNext)
            if (l->target == target) return l;
    } else {
        for (RefLink* l = target->firstDependent_; l; l = l->depNext)
            if (l->maker == maker) return l;
    }
    return nullptr;
}

void RefGraph::MakeIndex(const ReferenceMaker* maker) {
    LinkIndex& index = Indices()[maker];
    index.reserve(static_cast<std::size_t>(maker->numLinks_) * 2);
    for (RefLink* l = maker->firstLink_; l; l = l->makerNext)
        index.emplace(l->target, l);
    const_cast<ReferenceMaker*>(maker)->linkIndex_ = true;
}

std::uint64_t& DependentLosses() {
    static std::uint64_t losses = 0;
    return losses;
}

void RefGraph::Remove(RefLink* link) {
    ++DependentLosses();
    ReferenceTarget* target = link->target;
    (link->depPrev ? link->depPrev->depNext : target->firstDependent_) = link->depNext;
    if (link->depNext) link->depNext->depPrev = link->depPrev;
    --target->numDependents_;
    ReferenceMaker* maker = link->maker;
    if (link == maker->firstLink_) {
        maker->firstLink_ = link->makerNext;
        if (link->makerNext) link->makerNext->makerPrev = link->makerPrev;
    } else {
        link->makerPrev->makerNext = link->makerNext;
        (link->makerNext ? link->makerNext : maker->firstLink_)->makerPrev = link->makerPrev;
    }
    --maker->numLinks_;
    if (maker->linkIndex_) {
        if (maker->numLinks_ == 0) {
            Indices().erase(maker);
            maker->linkIndex_ = false;
        } else {
            Indices().find(maker)->second.erase(target);
        }
    }
    delete link;
}

bool RefGraph::IsDependent(const ReferenceMaker* maker, const ReferenceTarget* target) {
    return FindLink(maker, target) != nullptr;
}

int RefGraph::NumDependents(const ReferenceTarget* target) {
    return target->numDependents_;
}

MakerSnapshot RefGraph::Snapshot(const ReferenceTarget* target) {
    MakerSnapshot out;
    Snapshot(target, out);
    return out;
}

void RefGraph::Snapshot(const ReferenceTarget* target, MakerSnapshot& out) {
    out.Reserve(static_cast<std::size_t>(target->numDependents_));
    for (RefLink* l = target->firstDependent_; l; l = l->depNext)
        out.Add(l->maker, l->makerSerial);
}

std::vector<ReferenceTarget*> RefGraph::Targets(const ReferenceMaker* maker) {
    std::vector<ReferenceTarget*> out;
    out.reserve(static_cast<std::size_t>(maker->numLinks_));
    for (RefLink* l = maker->firstLink_; l; l = l->makerNext)
        out.push_back(l->target);
    return out;
}

void RefGraph::AddReference(ReferenceMaker* maker, ReferenceTarget* target, int i) {
    if (RefLink* link = FindLink(maker, target)) {
        ++link->count;
        link->AddIndex(i);
        return;
    }
    auto* link = new RefLink(maker, target, i);
    link->depNext = target->firstDependent_;
    if (link->depNext) link->depNext->depPrev = link;
    target->firstDependent_ = link;
    ++target->numDependents_;
    if (RefLink* first = maker->firstLink_) {
        RefLink* last = first->makerPrev;
        last->makerNext = link;
        link->makerPrev = last;
        first->makerPrev = link;
    } else {
        maker->firstLink_ = link;
        link->makerPrev = link;
    }
    ++maker->numLinks_;
    if (maker->linkIndex_) Indices().find(maker)->second.emplace(target, link);
}

void RefGraph::ReleaseReference(ReferenceMaker* maker, ReferenceTarget* target, int i) {
    RefLink* link = FindLink(maker, target);
    if (!link) return;
    if (--link->count == 0) {
        Remove(link);
        return;
    }
    link->EraseIndex(i);
}

std::vector<int> RefGraph::IndicesOf(ReferenceMaker* maker, ReferenceTarget* target) {
    RefLink* link = FindLink(maker, target);
    if (!link) return {};
    const int n = maker->NumRefs();
    std::vector<int> found;
    for (int k = 0; k < link->NumIndices(); ++k)
        if (const int i = link->Index(k); i >= 0 && i < n && maker->GetReference(i) == target)
            found.push_back(i);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (static_cast<int>(found.size()) == link->count) return found;
    found.clear();
    for (int i = 0; i < n; ++i)
        if (maker->GetReference(i) == target) found.push_back(i);
    link = FindLink(maker, target); // GetReference may have changed the graph
    if (link) {
        link->AssignIndices(found);
        link->count = static_cast<unsigned>(found.size()) & 0x7fffffffu;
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
    // Targets left without dependents go the way of auto-deletion.
    while (RefLink* link = maker->firstLink_) {
        ReferenceTarget* target = link->target;
        Remove(link);
        if (NumDependents(target) == 0) target->MaybeAutoDelete();
    }
}

void RefGraph::ForgetTarget(ReferenceTarget* target) {
    if (!target->firstDependent_) return;
    for (auto [maker, serial] : Snapshot(target)) {
        if (!IsLive(maker, serial)) continue;
        for (int i : IndicesOf(maker, target))
            if (IsLive(maker, serial) && ReferenceAt(maker, i) == target)
                SetAndLink(maker, i, nullptr);
        if (IsLive(maker, serial)) Unlink(maker, target);
    }
    // Links of makers that freed themselves meanwhile are gone with them.
    while (target->firstDependent_)
        Remove(target->firstDependent_);
}

} // namespace host
