// The snapshot of a record's sub-animatable tree: building it (with the records of the tracked
// animatables), refreshing it, and re-matching it against the live tree when the host reports a
// structure change, so that the records' number paths follow inserted and removed places.

#include "core/opstate.h"
#include "core/paramutil.h"
#include "core/stringtable.h"
#include "core/typequeries.h"
#include "core/values.h"
#include "records/OperationStateScope.h"
#include "records/RefBase.h"
#include "refanim/RefAnim.h"
#include "refanim/classifier.h"
#include "refanim/pathview.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "sdk/superclasses.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Walk flags of a classifier code.
constexpr int kMakeRecord = 0x10000;
constexpr int kDescend = 0x20000;
constexpr int kMakeOnChange = 0x40000;
constexpr int kUseCodedClass = 0x80000;
constexpr int kNoRecordOnChange = 0x200000;
// A node under another level: the re-match treats it as descending.
constexpr int kNodeCode = 0x44000b;
// The custom-attribute record and the states its re-match records start in.
constexpr int kCustAttribCode = 0x30007;
// The refresh has no record-making depth limit; this only keeps a cyclic sub-animatable graph
// from exhausting the stack.
constexpr int kMaxRefreshDepth = 1000;

bool IsCustAttribContainer(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_CUSTATTRIB_CONTAINER &&
           a->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID;
}

bool KeepsChildNames(Animatable* a) {
    return IsCustAttribContainer(a) || IsListController(a);
}

// Sets the busy flag for one walk and puts back the value it had (walks nest: a build refreshes
// through its reference setter, a re-match refreshes at its end).
class BusyScope {
public:
    explicit BusyScope(int& busy) : busy_(busy), saved_(busy) { busy_ = 1; }
    ~BusyScope() { busy_ = saved_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& busy_;
    int saved_;
};

// Extends the build walk's path in place for the length of a scope. The level's name is read
// later, when a record is made at or below it; with a name given (one the walk has read anyway)
// the path takes it over.
template <class Path> class BuildStep {
public:
    BuildStep(Path& path, Animatable* anim, Animatable* parent, int number, int tabIndex,
              WStr* name = nullptr)
        : path_(path) {
        path_.names.push_back(name ? std::move(*name) : WStr());
        path_.numbers.push_back(number);
        path_.sources.push_back(typename Path::NameSource{anim, parent, tabIndex, name != nullptr});
    }
    ~BuildStep() {
        path_.names.pop_back();
        path_.numbers.pop_back();
        path_.sources.pop_back();
    }
    BuildStep(const BuildStep&) = delete;
    BuildStep& operator=(const BuildStep&) = delete;

private:
    Path& path_;
};

// A scratch object that keeps its storage from one walk to the next. Walks nest (a build can
// make another record build its tree): each takes one of its own from the spares.
template <class T> class Scratch {
public:
    Scratch() {
        auto& spare = Spare();
        if (spare.empty()) {
            object_ = std::make_unique<T>();
        } else {
            object_ = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~Scratch() { Spare().push_back(std::move(object_)); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    T& operator*() { return *object_; }
    T* operator->() { return object_.get(); }

private:
    static std::vector<std::unique_ptr<T>>& Spare() {
        static std::vector<std::unique_ptr<T>> spare;
        return spare;
    }

    std::unique_ptr<T> object_;
};

// The places a snapshot walk takes go to a scratch snapshot; when the walk ends (or fails part
// way) they go to the record's snapshot, which then holds exactly its places.
class SnapshotWalk {
public:
    SnapshotWalk(SubAnimSnapshot& target, Animatable* root)
        : target_(target), root_(scratch_->Add(-1, root)) {}
    ~SnapshotWalk() {
        scratch_->End(root_);
        target_.CopyFrom(*scratch_);
    }
    SnapshotWalk(const SnapshotWalk&) = delete;
    SnapshotWalk& operator=(const SnapshotWalk&) = delete;

    SubAnimSnapshot& Places() { return *scratch_; }
    int Root() const { return root_; }

private:
    SubAnimSnapshot& target_;
    Scratch<SubAnimSnapshot> scratch_;
    int root_;
};

// Closes a place's subtree when its walk leaves it, and hands over the children's names it kept
// (also when the walk fails part way, as far as it got).
class PlaceScope {
public:
    PlaceScope(SubAnimSnapshot& snap, int place) : snap_(snap), place_(place) {}
    ~PlaceScope() {
        if (!names.empty()) snap_.SetNames(place_, std::move(names));
        snap_.End(place_);
    }
    PlaceScope(const PlaceScope&) = delete;
    PlaceScope& operator=(const PlaceScope&) = delete;

    std::vector<WStr> names;

private:
    SubAnimSnapshot& snap_;
    int place_;
};

// The record whose snapshot build began without RefAnims, while its walk runs. Each place is
// visited once, so such a walk cannot find a record of its own at a place and needs no search.
// Builds nest (a walk can make another record build its tree): each scope puts back what it
// found.
const RefBase* freshBuild = nullptr;

class FreshBuildScope {
public:
    explicit FreshBuildScope(const RefBase* record) : saved_(freshBuild) { freshBuild = record; }
    ~FreshBuildScope() { freshBuild = saved_; }
    FreshBuildScope(const FreshBuildScope&) = delete;
    FreshBuildScope& operator=(const FreshBuildScope&) = delete;

private:
    const RefBase* saved_;
};

// The undo record of a re-match that changed a custom-attribute container's records. Undo and
// redo of an attribute's addition or removal send the record no message, while the records
// themselves go back on the undo system: the snapshot goes back with them, so that the next
// re-match compares the live container with what the records hold.
class SnapshotRestore : public RestoreObj {
public:
    SnapshotRestore(RefBase* record, SubAnimSnapshot before)
        : record_(record), serial_(record->HostSerial()), before_(std::move(before)) {}
    void SetAfter(const SubAnimSnapshot& after) { after_.Assign(after); }
    void Restore(int) override {
        if (host::IsLive(record_, serial_)) record_->RestoreSubAnimTree(before_);
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) record_->RestoreSubAnimTree(after_);
    }
    int Size() override { return 64; }
    WStr Description() override { return WStr(L"Record snapshot"); }

private:
    RefBase* record_;
    std::uint64_t serial_;
    SubAnimSnapshot before_;
    SubAnimSnapshot after_;
};

} // namespace

// ---- Paths -------------------------------------------------------------------------------------

RefBase::WalkPath RefBase::WalkPath::Plus(const WStr& name, int number) const {
    WalkPath next = *this;
    next.names.push_back(name);
    next.numbers.push_back(number);
    return next;
}

NamePath RefBase::WalkPath::NameTab() const {
    NamePath tab;
    tab.Append(static_cast<int>(names.size()), names.data());
    return tab;
}

Tab<int> RefBase::WalkPath::NumberTab() const {
    Tab<int> tab;
    tab.Append(static_cast<int>(numbers.size()), numbers.data());
    return tab;
}

void RefBase::WalkPath::ReadNames() {
    for (std::size_t k = 0; k < sources.size(); ++k) {
        NameSource& source = sources[k];
        if (source.read) continue;
        GetPathSubAnim(source.anim, source.parent, numbers[k], names[k], source.tabIndex);
        source.read = true;
    }
}

void RefBase::FreeSubAnimTree() {
    SubAnimTree.Clear();
}

// ---- Build -------------------------------------------------------------------------------------

void RefBase::BuildSubAnimTree() {
    BusyScope busy(Busy);
    Animatable* root = GetRootAnim();
    if (!root) return;
    FreeSubAnimTree();
    SnapshotWalk walk(SubAnimTree, root);
    const FreshBuildScope fresh(RefAnims.Count() == 0 ? this : nullptr);
    const int count = NumPathSubAnims(root, nullptr, -1);
    // One path for the whole walk, with the room earlier walks took (every step it takes is
    // undone when the walk leaves it).
    Scratch<WalkPath> scratchPath;
    WalkPath& path = *scratchPath;
    for (int i = 0; i < count; ++i) {
        Animatable* child = GetPathSubAnim(root, nullptr, i, -1);
        const BuildStep step(path, root, nullptr, i, -1);
        BuildSubAnimNode(walk.Places(), walk.Root(), child, root, path, -1);
    }
}

void RefBase::BuildSubAnimNode(SubAnimSnapshot& snap, int parentPlace, Animatable* anim,
                               Animatable* parent, WalkPath& path, int pseudoIndex) {
    if (static_cast<int>(path.names.size()) > REFBASE_MAX_BUILD_DEPTH) return;
    if (!anim) {
        snap.AddEmptySlot(parentPlace);
        return;
    }
    const int index = snap.Add(parentPlace, anim);
    PlaceScope place(snap, index);

    int code = 0;
    RefAnim* record = nullptr;
    if (pseudoIndex < 0) {
        code = ClassifyAnim(anim, parent);
        if (code & kMakeRecord) {
            Tab<int> numbers = path.NumberTab();
            if (freshBuild != this) record = FindRefAnim(anim, numbers);
            if (!record) {
                path.ReadNames();
                record = CreateRefAnim(code, anim, path.NameTab(), std::move(numbers), 0);
                AppendRefAnim(record);
            }
        }
    }

    const int count =
        (code == 0 || (code & kDescend)) ? NumPathSubAnims(anim, parent, pseudoIndex) : 1;
    const bool keepNames = KeepsChildNames(anim);
    if (keepNames) place.names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        WStr name;
        Animatable* child = keepNames ? GetPathSubAnim(anim, parent, i, name, pseudoIndex)
                                      : GetPathSubAnim(anim, parent, i, pseudoIndex);
        if (keepNames) place.names.push_back(name);
        if (i >= 1 && record && !record->CanOverride(i - 1)) {
            snap.Add(index, child);
        } else {
            const BuildStep step(path, anim, parent, i, pseudoIndex, keepNames ? &name : nullptr);
            BuildSubAnimNode(snap, index, child, anim, path, child == anim ? i - 1 : -1);
        }
    }
}

// ---- Refresh -----------------------------------------------------------------------------------

void RefBase::RefreshSubAnimTree() {
    BusyScope busy(Busy);
    Animatable* root = GetRootAnim();
    if (!root) return;
    FreeSubAnimTree();
    SnapshotWalk walk(SubAnimTree, root);
    const int count = NumPathSubAnims(root, nullptr, -1);
    for (int i = 0; i < count; ++i) {
        Animatable* child = GetPathSubAnim(root, nullptr, i, -1);
        RefreshSubAnimNode(walk.Places(), walk.Root(), child, root, -1, 1);
    }
}

void RefBase::RefreshSubAnimNode(SubAnimSnapshot& snap, int parentPlace, Animatable* anim,
                                 Animatable* parent, int pseudoIndex, int depth) {
    if (depth > kMaxRefreshDepth) return;
    if (!anim) {
        snap.AddEmptySlot(parentPlace);
        return;
    }
    const int index = snap.Add(parentPlace, anim);
    PlaceScope place(snap, index);
    const int code = ClassifyAnim(anim, parent);
    if (code != 0 && !(code & kDescend)) return;
    const bool keepNames = KeepsChildNames(anim);
    const int count = NumPathSubAnims(anim, parent, pseudoIndex);
    if (keepNames) place.names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        WStr name;
        Animatable* child = keepNames ? GetPathSubAnim(anim, parent, i, name, pseudoIndex)
                                      : GetPathSubAnim(anim, parent, i, pseudoIndex);
        RefreshSubAnimNode(snap, index, child, anim, child == anim ? i - 1 : -1, depth + 1);
        if (keepNames) place.names.push_back(std::move(name));
    }
}

// ---- Re-match ----------------------------------------------------------------------------------

void RefBase::ResyncSubAnims() {
    BusyScope busy(Busy);
    {
        OperationStateScope state(OpRebuildSubAnims);
        ResyncPending = 0;
        AttributesRematched = false;
        const SubAnimSnapshot::Node root = SubAnimTree.Root();
        if (root.Anim() && root.Anim() == GetRootAnim())
            MatchSubAnimTree(root, nullptr, WalkPath(), -1);
        std::unique_ptr<SnapshotRestore> restore;
        if (AttributesRematched && theHold.Holding()) {
            SubAnimSnapshot before;
            before.Assign(SubAnimTree);
            restore = std::make_unique<SnapshotRestore>(this, std::move(before));
        }
        RefreshSubAnimTree();
        if (restore) {
            restore->SetAfter(SubAnimTree);
            theHold.Put(restore.release());
        }
    }
}

void RefBase::MatchSubAnimTree(SubAnimSnapshot::Node node, Animatable* parent, const WalkPath& path,
                               int pseudoIndex) {
    Animatable* anim = node.Anim();
    if (!anim) return;
    const int code = ClassifyAnim(anim, parent);
    if (code != 0 && !(code & kDescend) && code != kNodeCode) return;

    const int stored = node.NumChildren();
    const int live = NumPathSubAnims(anim, parent, pseudoIndex);
    if (stored == live) {
        // An empty slot reads as no animatable, as a place outside the snapshot does.
        SubAnimSnapshot::Node snap = node.Child(0);
        const bool container = IsCustAttribContainer(anim);
        for (int i = 0; i < stored; ++i, snap = snap.NextSibling()) {
            WStr name;
            Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
            const WalkPath childPath = path.Plus(name, i);
            if (container && child && i < node.NumNames() && !(node.Name(i) == name)) {
                // An attribute under another name than the snapshot's is a new one, as an
                // inserted one is (the snapshot knows the place by its name: the attribute it
                // held may be freed).
                if (IsNotKstudioMatData(child))
                    AppendRefAnim(CreateRefAnim(kCustAttribCode, child, childPath.NameTab(),
                                                childPath.NumberTab(), REFANIM_ADDED));
                AttributesRematched = true;
            } else if (child == anim) {
                MatchSubAnimTree(snap, anim, childPath, i - 1);
            } else if (snap.Anim() == child) {
                MatchSubAnimTree(snap, anim, childPath, -1);
            } else if (i == 0 && child && !snap.Anim() && IsCustAttribContainer(child)) {
                // A container that appeared: only its first attribute gets a record.
                auto* container = static_cast<ICustAttribContainer*>(child);
                CustAttrib* first = container->GetCustAttrib(0);
                if (first && IsNotKstudioMatData(first)) {
                    WStr attribName;
                    GetPathSubAnim(child, anim, 1, attribName, -1);
                    const WalkPath attribPath = childPath.Plus(attribName, 1);
                    AppendRefAnim(CreateRefAnim(kCustAttribCode, first, attribPath.NameTab(),
                                                attribPath.NumberTab(), REFANIM_ADDED));
                }
                AttributesRematched = true;
            } else {
                AddRefAnimsForSubTreeAt(child, anim, childPath, TRUE, TRUE);
            }
        }
        return;
    }

    if (IsCustAttribContainer(anim)) {
        AttributesRematched = true;
        if (live == stored + 1)
            MatchInsertedAttribute(node, parent, path, pseudoIndex, live);
        else if (live == stored - 1)
            MatchRemovedAttribute(node, parent, path, pseudoIndex, live);
        return;
    }

    if (IsCATRigLayers(anim, parent) && MatchRigLayers(node, parent, path, pseudoIndex, live))
        return;
    if (!IsParamBlockOrListedController(anim)) return;
    for (int i = 1; i < live; ++i) {
        WStr name;
        Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
        AddRefAnimsForSubTreeAt(child, anim, path.Plus(name, i), TRUE, FALSE);
    }
    for (int i = live; i < stored; ++i) {
        WStr name;
        GetPathSubAnim(anim, parent, i, name, pseudoIndex);
        const WalkPath gone = path.Plus(name, i);
        RemoveRefAnimsUnder(gone.NameTab(), gone.NumberTab());
    }
}

void RefBase::MatchInsertedAttribute(SubAnimSnapshot::Node node, Animatable* parent,
                                     const WalkPath& path, int pseudoIndex, int live) {
    Animatable* anim = node.Anim();
    const int stored = node.NumChildren();
    int place = stored;
    SubAnimSnapshot::Node snap = node.Child(0);
    for (int i = 0; i < stored; ++i, snap = snap.NextSibling()) {
        Animatable* child = GetPathSubAnim(anim, parent, i, pseudoIndex);
        if (child == anim) continue;
        if (child != snap.Anim()) {
            place = i;
            break;
        }
    }
    WStr name;
    Animatable* inserted = GetPathSubAnim(anim, parent, place, name, pseudoIndex);
    for (int m = live - 1; m >= place + 1; --m)
        RenumberRefAnims(path.numbers, m - 1, m);
    if (inserted && IsNotKstudioMatData(inserted)) {
        const WalkPath added = path.Plus(name, place);
        AppendRefAnim(CreateRefAnim(kCustAttribCode, inserted, added.NameTab(), added.NumberTab(),
                                    REFANIM_ADDED));
    }
}

void RefBase::MatchRemovedAttribute(SubAnimSnapshot::Node node, Animatable* parent,
                                    const WalkPath& path, int pseudoIndex, int live) {
    Animatable* anim = node.Anim();
    int place = live;
    SubAnimSnapshot::Node snap = node.Child(0);
    for (int i = 0; i < live; ++i, snap = snap.NextSibling()) {
        Animatable* child = GetPathSubAnim(anim, parent, i, pseudoIndex);
        if (child != snap.Anim()) {
            place = i;
            break;
        }
    }
    if (place >= node.NumNames()) return;
    const WalkPath removed = path.Plus(node.Name(place), place);
    const Tab<int> removedNumbers = removed.NumberTab();
    for (int i = 0; i < RefAnims.Count(); ++i) {
        RefAnim* r = RefAnims[i];
        if (!r || r->TestOverriddenFlag(REFANIM_REMOVED)) continue;
        if (IntTabsEqual(r->GetPathByNumber(), removedNumbers)) {
            DeleteReference(i + 1);
            break;
        }
    }
    AppendRefAnim(CreateRefAnim(kCustAttribCode, nullptr, removed.NameTab(), removedNumbers,
                                REFANIM_REMOVED));
    for (int m = place; m <= live - 1; ++m)
        RenumberRefAnims(path.numbers, m + 1, m);
}

void RefBase::RenumberRefAnims(const std::vector<int>& prefix, int from, int to) {
    const int level = static_cast<int>(prefix.size());
    for (int i = 0; i < RefAnims.Count(); ++i) {
        RefAnim* r = RefAnims[i];
        if (!r || r->TestOverriddenFlag(REFANIM_REMOVED)) continue;
        Tab<int> numbers = r->GetPathByNumber();
        if (numbers.Count() <= level) continue;
        bool match = numbers[level] == from;
        for (int k = 0; k < level && match; ++k)
            match = numbers[k] == prefix[static_cast<std::size_t>(k)];
        if (!match) continue;
        numbers[level] = to;
        r->SetPathByNumber(numbers, TRUE);
    }
}

// ---- Records for changed places ----------------------------------------------------------------

void RefBase::AddRefAnimsForSubTree(Animatable* anim, Animatable* parent, NamePath names,
                                    Tab<int> numbers, BOOL removeFirst, BOOL allowEmpty) {
    WalkPath path;
    for (int i = 0; i < names.Count(); ++i)
        path.names.push_back(names[i]);
    for (int i = 0; i < numbers.Count(); ++i)
        path.numbers.push_back(numbers[i]);
    AddRefAnimsForSubTreeAt(anim, parent, path, removeFirst, allowEmpty);
}

void RefBase::AddRefAnimsForSubTreeAt(Animatable* anim, Animatable* parent, const WalkPath& path,
                                      BOOL removeFirst, BOOL allowEmpty) {
    if (removeFirst) RemoveRefAnimsUnder(path.NameTab(), path.NumberTab());
    if (!anim) {
        if (!allowEmpty || !parent || path.numbers.empty()) return;
        const int last = path.numbers.back();
        const SClass_ID s = parent->SuperClassID();
        bool removedSlot = false;
        if (s == SCLASS_PARAMBLOCK) {
            removedSlot = last >= 1;
        } else if (s == SCLASS_PARAMBLOCK2) {
            const WStr tabItem(LoadResourceString(IDS_PATH_TABITEM));
            removedSlot = last >= 1 || (!path.names.empty() && path.names.back() == tabItem);
        } else {
            removedSlot = last >= 1 && parent->CanDeleteSubAnim(last - 1);
        }
        if (removedSlot)
            AppendRefAnim(CreateRefAnim(RefAnim::kTypeCode, nullptr, path.NameTab(),
                                        path.NumberTab(), REFANIM_REPLACED));
        return;
    }

    const int code = ClassifyAnim(anim, parent);
    int recordCode = RefAnim::kTypeCode;
    if (code != 0) {
        if ((!(code & kMakeRecord) && !(code & kMakeOnChange)) || (code & kNoRecordOnChange)) {
            if (!(code & kDescend)) return;
            const int pseudoIndex =
                anim == parent && !path.numbers.empty() ? path.numbers.back() - 1 : -1;
            const int count = NumPathSubAnims(anim, parent, pseudoIndex);
            for (int i = 0; i < count; ++i) {
                WStr name;
                Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
                AddRefAnimsForSubTreeAt(child, anim, path.Plus(name, i), FALSE, FALSE);
            }
            return;
        }
        if (code & kUseCodedClass) recordCode = code;
    }
    AppendRefAnim(
        CreateRefAnim(recordCode, anim, path.NameTab(), path.NumberTab(), REFANIM_REPLACED));
}
