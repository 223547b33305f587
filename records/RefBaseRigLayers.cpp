// The re-match of a CAT rig node's layers: the node's controller holds one controller per layer
// of the rig, and a layer the user inserts or removes on the rig inserts or removes its
// controller on every rig node. The records of the other layers keep their controllers and
// follow them to their new places; only the inserted layer's controllers become the user's
// (Replaced), and the records of a removed layer go with it. The file's later changes to the
// layers the user left then still arrive.

#include <algorithm>
#include <vector>

#include "records/RefBase.h"
#include "refanim/pathview.h"

namespace {

// The animatables of a snapshot place's children, by number (null for an empty slot).
std::vector<Animatable*> RigLayerPlaces(SubAnimSnapshot::Node node) {
    std::vector<Animatable*> out;
    SubAnimSnapshot::Node child = node.Child(0);
    for (int i = 0; i < node.NumChildren(); ++i, child = child.NextSibling())
        out.push_back(child.Anim());
    return out;
}

// The first number from 1 on where the two lists differ; the shorter list's count when they
// agree up to it.
int FirstRigLayerDifference(const std::vector<Animatable*>& a, const std::vector<Animatable*>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 1; i < n; ++i)
        if (a[i] != b[i]) return static_cast<int>(i);
    return static_cast<int>(n);
}

// Whether longer is shorter with one entry more at place.
bool OneRigLayerMore(const std::vector<Animatable*>& longer,
                     const std::vector<Animatable*>& shorter, int place) {
    if (longer.size() != shorter.size() + 1 || place < 1) return false;
    for (std::size_t i = static_cast<std::size_t>(place); i < shorter.size(); ++i)
        if (longer[i + 1] != shorter[i]) return false;
    return true;
}

} // namespace

bool RefBase::MatchRigLayers(SubAnimSnapshot::Node node, Animatable* parent, const WalkPath& path,
                             int pseudoIndex, int live) {
    Animatable* anim = node.Anim();
    const std::vector<Animatable*> stored = RigLayerPlaces(node);
    std::vector<Animatable*> now;
    for (int i = 0; i < live; ++i)
        now.push_back(GetPathSubAnim(anim, parent, i, pseudoIndex));
    const int place = FirstRigLayerDifference(stored, now);
    if (OneRigLayerMore(now, stored, place)) {
        for (int m = live - 1; m >= place + 1; --m)
            RenumberRefAnims(path.numbers, m - 1, m);
        WStr name;
        Animatable* inserted = GetPathSubAnim(anim, parent, place, name, pseudoIndex);
        AddRefAnimsForSubTreeAt(inserted, anim, path.Plus(name, place), FALSE, FALSE);
        return true;
    }
    if (OneRigLayerMore(stored, now, place)) {
        Tab<int> removed = path.NumberTab();
        removed.Append(1, &place);
        RemoveRefAnimsUnder(path.NameTab(), removed);
        for (int m = place; m <= live - 1; ++m)
            RenumberRefAnims(path.numbers, m + 1, m);
        return true;
    }
    return false;
}
