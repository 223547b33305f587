#pragma once
// The bookkeeping behind the reference graph. Each (maker, target) pair that is linked by at
// least one reference has one link with a reference count; the link sits in the target's
// dependents list (newest first) and in the maker's own list (oldest first), so a maker is one
// dependent however many of its indices point at the target. A maker with many links also keeps
// a map by target; one with few finds a link by walking its list. A link holds its first
// indices in place: most links are one reference, and a link is one allocation.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sdk/reference.h"

namespace host {

// A short list of reference indices: the first ones in place, the rest on the heap.
class LinkIndices {
public:
    explicit LinkIndices(int first) : size_(1) { inPlace_[0] = first; }
    int size() const { return size_; }
    int operator[](int k) const {
        return k < kInPlace ? inPlace_[static_cast<std::size_t>(k)]
                            : more_[static_cast<std::size_t>(k - kInPlace)];
    }
    void push_back(int i);
    // Removes the first entry equal to i, keeping the order of the others.
    void EraseOne(int i);
    void Assign(const std::vector<int>& indices);

private:
    static constexpr int kInPlace = 3;
    int size_ = 0;
    std::array<int, kInPlace> inPlace_{};
    std::vector<int> more_;
};

struct RefLink {
    RefLink(ReferenceMaker* m, ReferenceTarget* t, int i) : maker(m), target(t), indices(i) {}
    ReferenceMaker* maker = nullptr;
    ReferenceTarget* target = nullptr;
    int count = 1;
    // Indices the host set to target, a hint checked before use: a maker may move its
    // references between indices on its own.
    LinkIndices indices;
    RefLink* depPrev = nullptr; // in the target's dependents list
    RefLink* depNext = nullptr;
    RefLink* makerPrev = nullptr; // in the maker's list
    RefLink* makerNext = nullptr;
};

struct DependentList {
    RefLink* head = nullptr; // newest dependent
    int size = 0;
};

struct MakerLinks {
    // Made once the maker has kLinksForMap links; kept from then on.
    std::unique_ptr<std::unordered_map<ReferenceTarget*, RefLink*>> byTarget;
    RefLink* first = nullptr;
    RefLink* last = nullptr;
    int size = 0;
    static constexpr int kLinksForMap = 12;
};

using MakerSnapshot = std::vector<std::pair<ReferenceMaker*, std::uint64_t>>;

class RefGraph {
public:
    static bool IsDependent(const ReferenceMaker* maker, const ReferenceTarget* target);
    static int NumDependents(const ReferenceTarget* target);
    // The target's dependents now, newest first, with their creation numbers.
    static MakerSnapshot Snapshot(const ReferenceTarget* target);
    // The targets the maker is linked to, oldest link first.
    static std::vector<ReferenceTarget*> Targets(const ReferenceMaker* maker);

    // One more / one less reference from maker to target, through index i.
    static void AddReference(ReferenceMaker* maker, ReferenceTarget* target, int i);
    static void ReleaseReference(ReferenceMaker* maker, ReferenceTarget* target, int i);
    // The indices of maker's references that point at target now, ascending. Reads the
    // recorded indices when they account for every reference, else scans the maker (and
    // brings the record up to date).
    static std::vector<int> IndicesOf(ReferenceMaker* maker, ReferenceTarget* target);
    // Removes the link whatever its count.
    static void Unlink(ReferenceMaker* maker, ReferenceTarget* target);

    // Calls SetReference(i, target) and moves the links to what GetReference(i) answers then.
    // announce: tell the maker (ReferenceChanged) once the bookkeeping is done.
    static void SetAndLink(ReferenceMaker* maker, int i, ReferenceTarget* target,
                           bool announce = true);

    // Sets every reference of maker that points at target to null (recorded for undo while
    // holding) and removes the link.
    static void NullReferencesTo(ReferenceMaker* maker, ReferenceTarget* target);

    static void SetParked(ReferenceTarget* target, bool parked) { target->parked_ = parked; }
    static void ForgetMaker(ReferenceMaker* maker);
    static void ForgetTarget(ReferenceTarget* target);

    // Visit-once bookkeeping of a dependents walk.
    static void ClearVisited(DependentEnumProc* proc) { proc->visited_.clear(); }
    static bool MarkVisited(DependentEnumProc* proc, const ReferenceMaker* maker) {
        return proc->visited_.insert(maker).second;
    }

private:
    static RefLink* FindLink(const ReferenceMaker* maker, const ReferenceTarget* target);
    static void Remove(RefLink* link);
};

// Reads reference i, or null when i is outside 0..NumRefs()-1.
ReferenceTarget* ReferenceAt(ReferenceMaker* maker, int i);

} // namespace host
