#pragma once
// The reference graph: makers hold numbered references to targets; every target knows its
// dependents (the makers that reference it) and sends them messages.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sdk/animatable.h"
#include "sdk/refmessages.h"
#include "sdk/superclasses.h"

class ISave;
class ILoad;
class ReferenceMaker;
class ReferenceTarget;
class RemapDir;
class DependentEnumProc;

using RefMakerHandle = ReferenceMaker*;
using RefTargetHandle = ReferenceTarget*;

namespace host {
struct RefLink;
class RefGraph;

// Makers with their serials, as a target's dependents were at one moment: a few in place (most
// targets have one or two dependents), more on the heap.
class MakerList {
public:
    using Entry = std::pair<ReferenceMaker*, std::uint64_t>;
    void Reserve(std::size_t n) {
        if (n > kInPlace) more_.reserve(n);
    }
    void Add(ReferenceMaker* maker, std::uint64_t serial) {
        if (size_ < kInPlace && more_.empty()) {
            inPlace_[size_++] = {maker, serial};
            return;
        }
        if (more_.empty()) more_.assign(inPlace_, inPlace_ + size_);
        more_.emplace_back(maker, serial);
        ++size_;
    }
    std::size_t size() const { return size_; }
    const Entry& operator[](std::size_t i) const { return data()[i]; }
    const Entry* begin() const { return data(); }
    const Entry* end() const { return data() + size_; }

private:
    static constexpr std::size_t kInPlace = 4;
    const Entry* data() const { return more_.empty() ? inPlace_ : more_.data(); }
    Entry inPlace_[kInPlace] = {};
    std::size_t size_ = 0;
    std::vector<Entry> more_; // every entry, once there are more than fit in place
};
} // namespace host

class ReferenceMaker : public Animatable {
public:
    ReferenceMaker() = default;
    // Drops what is left of the maker's references; targets left without dependents are
    // auto-deleted. Normal deletion goes through DeleteAllRefs (or DeleteMe) first.
    ~ReferenceMaker() override;

    BOOL IsRefMaker() override { return TRUE; }

    // The maker's references, numbered 0..NumRefs()-1. The count may change at any time.
    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int i) { return nullptr; }

    // Makes reference i point at target: calls SetReference, moves the maker from the old
    // target's dependents to target's, and (delOld) auto-deletes the old target when it has no
    // dependents left and is not locked with A_LOCK_TARGET. While theHold is holding the change
    // is recorded at once, so undo restores the old reference and redo the new one. Sends no
    // message itself. REF_FAIL for an index outside 0..NumRefs()-1 or a reference to itself.
    RefResult ReplaceReference(int i, RefTargetHandle target, BOOL delOld = TRUE);
    // ReplaceReference(i, nullptr, TRUE).
    RefResult DeleteReference(int i);
    // Deletes every reference of the maker.
    RefResult DeleteAllRefs();

    // A target that this maker references changed. hTarget is the sender: the direct target,
    // or for a propagated message the dependent that passed it on. Answer REF_STOP to keep the
    // message from travelling further up from this maker. The default answers REF_SUCCEED.
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                       PartID& partID, RefMessage message, BOOL propagate) {
        return REF_SUCCEED;
    }

    // The default of Animatable, then each reference's files.
    void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;

    virtual IOResult Save(ISave* isave) { return IO_OK; }
    virtual IOResult Load(ILoad* iload) { return IO_OK; }

    // Whether reference i may be moved by ReferenceTarget::TransferReferences.
    virtual BOOL MayTransferReference(int i) { return TRUE; }
    // Whether the maker truly depends on target (the scene writer and node cloning ask).
    virtual BOOL IsRealDependency(ReferenceTarget* target) { return TRUE; }

    // Walks dependents for DoEnumDependents: the default calls proc on this maker (once per
    // walk) and, for a target, recurses into its dependents. Answer 1 to halt the whole walk.
    // An override that answers 0 without calling proc hides this maker and all behind it.
    virtual int DoEnumDependentsImpl(DependentEnumProc* proc);

protected:
    // Stores target as reference i; called by the host only (ReplaceReference, undo, load).
    virtual void SetReference(int i, RefTargetHandle target) {}
    // Stand-in: runs once reference i changed from old through ReplaceReference (transfers
    // included), its undo or redo, or the nulling of a reference to a deleted target, after the
    // dependents bookkeeping; never for host::RestoreReference (the scene loader). The host's
    // classes announce their reference changes here.
    virtual void ReferenceChanged(int i, RefTargetHandle old) {}

private:
    friend class host::RefGraph;
    // The maker's links, oldest first (kept by host::RefGraph).
    host::RefLink* firstLink_ = nullptr;
    int numLinks_ = 0;
    // Whether the graph keeps an index of this maker's links by target.
    bool linkIndex_ = false;
};

class ReferenceTarget : public ReferenceMaker {
public:
    ReferenceTarget() = default;
    // Nulls every reference still pointing here (without a message).
    ~ReferenceTarget() override;

    BOOL IsRefTarget() override { return TRUE; }

    // A copy of this target; the default makes none.
    virtual RefTargetHandle Clone(RemapDir& remap) { return nullptr; }
    // What every Clone does for the base parts: copies custom attributes onto the clone.
    virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

    // Delivers message to every direct dependent whose superclass is sclass (or all with
    // NOTIFY_ALL_SCLASSES), newest dependent first, with this target as hTarget. A dependent
    // that does not answer REF_STOP passes the message on to its own dependents (with itself as
    // hTarget and the part as its handler left it) when propagate is set. Delivers nothing
    // while reference messages are disabled; nesting deeper than 64 levels is cut off.
    virtual RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                                       SClass_ID sclass = NOTIFY_ALL_SCLASSES,
                                       BOOL propagate = TRUE);

    // Calls proc on this target first, then transitively on every dependent (each maker once),
    // through each maker's DoEnumDependentsImpl. proc answers 0 to continue, 1 to halt, 2 to
    // skip the dependents of the maker just visited. Answers 1 when halted.
    int DoEnumDependents(DependentEnumProc* proc);

    // Moves every reference to this target, of every dependent maker whose
    // MayTransferReference(i) allows it, to newTarget. Deletes nothing.
    void TransferReferences(RefTargetHandle newTarget);
    // Deletes this target when it has no dependents, is not locked (A_LOCK_TARGET) and no
    // owner keeps it (KeptByOwner).
    void MaybeAutoDelete();
    // Stand-in: whether something that holds this target without a reference (an
    // animatable's custom-attribute container) keeps it alive; such a target is deleted by its
    // owner, never automatically.
    virtual bool KeptByOwner() { return false; }
    // Deletes this target: sends REFMSG_TARGET_DELETED to the direct dependents, sets their
    // references to it to null, drops its own references and frees it; while theHold is
    // holding it is parked in the undo step instead (undo revives it, clearing the undo buffer
    // frees it).
    RefResult DeleteMe();

    // Whether references may be transferred to this target.
    virtual BOOL AcceptsTransferredRefs() { return TRUE; }

    // Number of direct dependents (each maker once).
    int NumDependents() const;
    // Whether the target is deleted but kept alive by the undo buffer.
    bool IsParked() const { return parked_; }

private:
    friend class host::RefGraph;
    // The target's dependents, newest first (kept by host::RefGraph).
    host::RefLink* firstDependent_ = nullptr;
    int numDependents_ = 0;
    bool parked_ = false;
    bool deleting_ = false;
};

// Walks the direct dependents of a target, newest first, over the list as it was when the
// iterator was made: makers freed or no longer dependent meanwhile are skipped, makers that
// became dependents meanwhile are not visited.
class DependentIterator {
public:
    explicit DependentIterator(ReferenceTarget* target);
    // The next dependent, or null at the end.
    ReferenceMaker* Next();
    void Reset() { next_ = 0; }

private:
    ReferenceTarget* target_;
    std::uint64_t targetSerial_;
    host::MakerList makers_;
    std::size_t next_ = 0;
    // The graph's count of lost dependents when the snapshot was taken: while it stays, every
    // maker of the snapshot is still a live dependent and needs no check.
    std::uint64_t losses_ = 0;
};

// Answers of DependentEnumProc::proc.
enum : int {
    DEP_ENUM_CONTINUE = 0,
    DEP_ENUM_HALT = 1,
    DEP_ENUM_SKIP = 2,
};

class DependentEnumProc {
public:
    virtual ~DependentEnumProc() = default;
    virtual int proc(ReferenceMaker* rmaker) = 0;

private:
    friend class host::RefGraph;
    std::unordered_set<const ReferenceMaker*> visited_;
};

// Global switch for reference messages: while off, NotifyDependents delivers nothing. Not a
// counter: one EnableRefMsgs undoes any number of DisableRefMsgs.
void DisableRefMsgs();
void EnableRefMsgs();
namespace host {
bool RefMsgsEnabled();
} // namespace host

namespace host::test {
// Makes target tell its dependents that change tracking goes off (part 0) or on (part 1):
// REFMSG_CHANGE_TRACKING, which the host's own classes never send by themselves.
void SendChangeTracking(ReferenceTarget* target, bool on);
} // namespace host::test

// Runs after the clones of one clone operation are made.
class PostPatchProc {
public:
    virtual ~PostPatchProc() = default;
    virtual int Proc(RemapDir& remap) = 0;
};

// One clone operation's directory of originals and their clones.
class RemapDir {
public:
    RemapDir() = default;
    RemapDir(const RemapDir&) = delete;
    RemapDir& operator=(const RemapDir&) = delete;
    virtual ~RemapDir();

    // The clone of target, made (through target->Clone(*this)) on the first call and the same
    // on every later one; null for null.
    ReferenceTarget* CloneRef(ReferenceTarget* target);
    // The clone recorded for target, or null (also when either has been freed); never clones.
    ReferenceTarget* FindMapping(ReferenceTarget* target) const;
    void AddEntry(ReferenceTarget* original, ReferenceTarget* clone);
    // proc runs once, at Backpatch; with deleteAfter the directory deletes it afterwards.
    void AddPostPatchProc(PostPatchProc* proc, bool deleteAfter);

    // Ends the clone operation: every reference of a clone that still points at an original
    // cloned in this operation is redirected to that original's clone (so clones that kept a
    // reference to a fellow original end up pointing at its copy), then the post-patch procs
    // not yet run run in the order added and those asked are deleted.
    void Backpatch();
    // Backpatch if needed, then frees the directory (from host::NewRemapDir).
    void DeleteThis();

    // (original, clone) pairs in the order recorded.
    const std::vector<std::pair<ReferenceTarget*, ReferenceTarget*>>& Entries() const {
        return entries_;
    }

private:
    // A mapping with the creation numbers of both sides: either may be freed meanwhile, and
    // its address reused.
    struct Mapping {
        std::uint64_t originalSerial;
        ReferenceTarget* clone;
        std::uint64_t cloneSerial;
    };
    void RedirectToClones();

    std::vector<std::pair<ReferenceTarget*, ReferenceTarget*>> entries_;
    std::unordered_map<ReferenceTarget*, Mapping> map_;
    std::vector<std::pair<PostPatchProc*, bool>> procs_;
};

// Deep copy of target and everything it references, through one RemapDir: a target reached
// along several paths is cloned once, and the directory backpatches at the end. Null for null.
ReferenceTarget* CloneRefHierarchy(ReferenceTarget* target);

namespace host {
RemapDir* NewRemapDir();
// Sets reference i of maker as undo and the scene loader do: the dependents bookkeeping
// follows, nothing is recorded for undo, nothing is deleted, no message is sent.
void RestoreReference(ReferenceMaker* maker, int i, ReferenceTarget* target);
} // namespace host
