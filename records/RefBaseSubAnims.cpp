// The snapshot of a record's sub-animatable tree: building it (with the records of the tracked
// animatables), refreshing it, and re-matching it against the live tree when the host reports a
// structure change, so that the records' number paths follow inserted and removed places.

#include "core/opstate.h"
#include "core/paramutil.h"
#include "core/stringtable.h"
#include "core/values.h"
#include "records/OperationStateScope.h"
#include "records/RefBase.h"
#include "refanim/RefAnim.h"
#include "refanim/classifier.h"
#include "refanim/pathview.h"
#include "sdk/custattrib.h"
#include "sdk/superclasses.h"

#include <utility>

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

// Extends a walk's path in place for the length of a scope, taking the level's name over (the
// walk has no further use for it).
template <class Path> class MovedStep {
public:
    MovedStep(Path& path, WStr&& name, int number) : path_(path) {
        path_.names.push_back(std::move(name));
        path_.numbers.push_back(number);
    }
    ~MovedStep() {
        path_.names.pop_back();
        path_.numbers.pop_back();
    }
    MovedStep(const MovedStep&) = delete;
    MovedStep& operator=(const MovedStep&) = delete;

private:
    Path& path_;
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

void RefBase::FreeSubAnimTree() {
    delete SubAnimTree;
    SubAnimTree = nullptr;
}

// ---- Build -------------------------------------------------------------------------------------

void RefBase::BuildSubAnimTree() {
    BusyScope busy(Busy);
    Animatable* root = GetRootAnim();
    if (!root) return;
    FreeSubAnimTree();
    SubAnimTree = new RefSubAnim(root);
    const FreshBuildScope fresh(RefAnims.Count() == 0 ? this : nullptr);
    const int count = NumPathSubAnims(root, nullptr, -1);
    SubAnimTree->Children.Resize(count);
    // One path for the whole walk, with room for the usual depth.
    WalkPath path;
    path.names.reserve(16);
    path.numbers.reserve(16);
    for (int i = 0; i < count; ++i) {
        WStr name;
        Animatable* child = GetPathSubAnim(root, nullptr, i, name, -1);
        const MovedStep step(path, std::move(name), i);
        BuildSubAnimNode(SubAnimTree, child, root, path, -1);
    }
}

void RefBase::BuildSubAnimNode(RefSubAnim* parentNode, Animatable* anim, Animatable* parent,
                               WalkPath& path, int pseudoIndex) {
    if (static_cast<int>(path.names.size()) > REFBASE_MAX_BUILD_DEPTH) return;
    if (!anim) {
        RefSubAnim* empty = nullptr;
        parentNode->Children.Append(1, &empty);
        return;
    }
    auto* node = new RefSubAnim(anim);
    parentNode->Children.Append(1, &node);

    int code = 0;
    RefAnim* record = nullptr;
    if (pseudoIndex < 0) {
        code = ClassifyAnim(anim, parent);
        if (code & kMakeRecord) {
            Tab<int> numbers = path.NumberTab();
            if (freshBuild != this) record = FindRefAnim(anim, numbers);
            if (!record) {
                record = CreateRefAnim(code, anim, path.NameTab(), std::move(numbers), 0);
                AppendRefAnim(record);
            }
        }
    }

    const int count =
        (code == 0 || (code & kDescend)) ? NumPathSubAnims(anim, parent, pseudoIndex) : 1;
    const bool keepNames = KeepsChildNames(anim);
    node->Children.Resize(count);
    if (keepNames) node->Names.Resize(count);
    for (int i = 0; i < count; ++i) {
        WStr name;
        Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
        if (keepNames) node->Names.Append(1, &name);
        if (i >= 1 && record && !record->CanOverride(i - 1)) {
            auto* leaf = new RefSubAnim(child);
            node->Children.Append(1, &leaf);
        } else {
            const MovedStep step(path, std::move(name), i);
            BuildSubAnimNode(node, child, anim, path, child == anim ? i - 1 : -1);
        }
    }
}

// ---- Refresh -----------------------------------------------------------------------------------

void RefBase::RefreshSubAnimTree() {
    BusyScope busy(Busy);
    Animatable* root = GetRootAnim();
    if (!root) return;
    FreeSubAnimTree();
    SubAnimTree = new RefSubAnim(root);
    const int count = NumPathSubAnims(root, nullptr, -1);
    for (int i = 0; i < count; ++i) {
        WStr name;
        Animatable* child = GetPathSubAnim(root, nullptr, i, name, -1);
        RefreshSubAnimNode(SubAnimTree, child, root, -1, 1);
    }
}

void RefBase::RefreshSubAnimNode(RefSubAnim* parentNode, Animatable* anim, Animatable* parent,
                                 int pseudoIndex, int depth) {
    if (depth > kMaxRefreshDepth) return;
    if (!anim) {
        RefSubAnim* empty = nullptr;
        parentNode->Children.Append(1, &empty);
        return;
    }
    auto* node = new RefSubAnim(anim);
    parentNode->Children.Append(1, &node);
    const int code = ClassifyAnim(anim, parent);
    if (code != 0 && !(code & kDescend)) return;
    const bool keepNames = KeepsChildNames(anim);
    const int count = NumPathSubAnims(anim, parent, pseudoIndex);
    node->Children.Resize(count);
    if (keepNames) node->Names.Resize(count);
    for (int i = 0; i < count; ++i) {
        WStr name;
        Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
        RefreshSubAnimNode(node, child, anim, child == anim ? i - 1 : -1, depth + 1);
        if (keepNames) node->Names.Append(1, &name);
    }
}

// ---- Re-match ----------------------------------------------------------------------------------

void RefBase::ResyncSubAnims() {
    BusyScope busy(Busy);
    {
        OperationStateScope state(OpRebuildSubAnims);
        ResyncPending = 0;
        if (SubAnimTree && SubAnimTree->Anim && SubAnimTree->Anim == GetRootAnim())
            MatchSubAnimTree(SubAnimTree, nullptr, WalkPath(), -1);
        RefreshSubAnimTree();
    }
}

void RefBase::MatchSubAnimTree(RefSubAnim* node, Animatable* parent, const WalkPath& path,
                               int pseudoIndex) {
    if (!node || !node->Anim) return;
    Animatable* anim = node->Anim;
    const int code = ClassifyAnim(anim, parent);
    if (code != 0 && !(code & kDescend) && code != kNodeCode) return;

    const int stored = node->Children.Count();
    const int live = NumPathSubAnims(anim, parent, pseudoIndex);
    if (stored == live) {
        for (int i = 0; i < stored; ++i) {
            WStr name;
            Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
            const WalkPath childPath = path.Plus(name, i);
            RefSubAnim* snap = i < node->Children.Count() ? node->Children[i] : nullptr;
            if (child == anim) {
                MatchSubAnimTree(snap, anim, childPath, i - 1);
            } else if ((snap && snap->Anim == child) || (!snap && !child)) {
                MatchSubAnimTree(snap, anim, childPath, -1);
            } else if (i == 0 && child && (!snap || !snap->Anim) && IsCustAttribContainer(child)) {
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
            } else {
                AddRefAnimsForSubTreeAt(child, anim, childPath, TRUE, TRUE);
            }
        }
        return;
    }

    if (IsCustAttribContainer(anim)) {
        if (live == stored + 1)
            MatchInsertedAttribute(node, parent, path, pseudoIndex, live);
        else if (live == stored - 1)
            MatchRemovedAttribute(node, parent, path, pseudoIndex, live);
        return;
    }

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

void RefBase::MatchInsertedAttribute(RefSubAnim* node, Animatable* parent, const WalkPath& path,
                                     int pseudoIndex, int live) {
    Animatable* anim = node->Anim;
    const int stored = node->Children.Count();
    int place = stored;
    for (int i = 0; i < stored; ++i) {
        WStr name;
        Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
        if (child == anim) continue;
        RefSubAnim* snap = node->Children[i];
        if (child != (snap ? snap->Anim : nullptr)) {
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

void RefBase::MatchRemovedAttribute(RefSubAnim* node, Animatable* parent, const WalkPath& path,
                                    int pseudoIndex, int live) {
    Animatable* anim = node->Anim;
    int place = live;
    for (int i = 0; i < live; ++i) {
        WStr name;
        Animatable* child = GetPathSubAnim(anim, parent, i, name, pseudoIndex);
        RefSubAnim* snap = node->Children[i];
        if (child != (snap ? snap->Anim : nullptr)) {
            place = i;
            break;
        }
    }
    if (place >= node->Names.Count()) return;
    const WalkPath removed = path.Plus(node->Names[place], place);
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
