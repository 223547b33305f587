#pragma once
// The bookkeeping behind the reference graph. Each (maker, target) pair that is linked by at
// least one reference has one link with a reference count; the link sits in the target's
// dependents list (newest first) and in the maker's own list (oldest first), so a maker is one
// dependent however many of its indices point at the target. Both lists live in the maker and
// the target themselves. A link is found by walking the shorter of the two lists; a maker whose
// list and the target's are both long gets an index by target, made on such a lookup and kept
// while the maker has links. A link is a block of a pool of its own: most links are one
// reference, so it holds its first index in place and the rest, when there are any, aside.

#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/reference.h"

namespace host {

struct RefLink {
    RefLink(ReferenceMaker* m, ReferenceTarget* t, int i)
        : maker(m), target(t), makerSerial(m->HostSerial()), firstIndex(i) {}
    ~RefLink();
    RefLink(const RefLink&) = delete;
    RefLink& operator=(const RefLink&) = delete;
    // From the graph's pool of links.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // The indices the host set to target (a hint checked before use: a maker may move its
    // references between indices on its own), in the order set.
    int NumIndices() const;
    int Index(int k) const;
    void AddIndex(int i);
    // Removes the first entry equal to i, keeping the order of the others.
    void EraseIndex(int i);
    void AssignIndices(const std::vector<int>& indices);

    ReferenceMaker* maker = nullptr;
    ReferenceTarget* target = nullptr;
    // The maker's serial, so that a snapshot of a target's dependents reads only its links.
    std::uint64_t makerSerial = 0;
    RefLink* depPrev = nullptr; // in the target's dependents list
    RefLink* depNext = nullptr;
    // In the maker's list; the first link's makerPrev is the last link.
    RefLink* makerPrev = nullptr;
    RefLink* makerNext = nullptr;
    // References from maker to target (at most NumRefs, an int).
    unsigned count : 31 = 1;
    // Whether indices after the first are kept (aside, by the graph).
    unsigned hasMoreIndices : 1 = 0;
    // Indices are never negative: -1 when none is held (and then there are no more either).
    int firstIndex = -1;
};

using MakerSnapshot = MakerList;

// Counts every event that can end a dependency: a link removed, an animatable freed. A walk
// over a snapshot of a target's dependents checks each maker only once the count has moved.
std::uint64_t& DependentLosses();

class RefGraph {
public:
    static bool IsDependent(const ReferenceMaker* maker, const ReferenceTarget* target);
    static int NumDependents(const ReferenceTarget* target);
    // The target's dependents now, newest first, with their creation numbers.
    static MakerSnapshot Snapshot(const ReferenceTarget* target);
    static void Snapshot(const ReferenceTarget* target, MakerSnapshot& out);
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
    static RefLink* WalkForLink(const ReferenceMaker* maker, const ReferenceTarget* target);
    static void MakeIndex(const ReferenceMaker* maker);
    static void Remove(RefLink* link);
};

// Reads reference i, or null when i is outside 0..NumRefs()-1.
ReferenceTarget* ReferenceAt(ReferenceMaker* maker, int i);

} // namespace host
