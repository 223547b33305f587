// The layer records of a node that a CAT limb gave a new IK target or up node: the layers of its
// layer transform controller become records of the node's record. The footsteps layer is left
// out: it comes anew with every target the limb makes, with footprint nodes of its own, and a
// record holding the old one would keep the old footprints in the scene beside the new ones.

#include "records/RefBase.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "types/RefAnimCAT.h"

namespace {
constexpr Class_ID kLayerTransform{0x18d026a1, 0x347d1cf3};
// The layer controller's own reference that is no layer.
constexpr Class_ID kNotALayer{0x6e341cba, 0x6f9c52ca};

NamePath LayerPath() {
    NamePath path;
    for (const wchar_t* n : {L"TM", L"LayerTrans", L"L"}) {
        WStr name(n);
        path.Append(1, &name);
    }
    return path;
}
} // namespace

void RefAnimCAT::AddLayerTransRecords(INode* node) {
    Control* tm = node ? node->GetTMController() : nullptr;
    ReferenceTarget* layers = tm ? tm->GetReference(0) : nullptr;
    if (!layers || layers->ClassID() != kLayerTransform) return;
    RefBase* record = GetRefBaseOf(node);
    if (!record) return;
    bool added = false;
    for (int r = 0; r < layers->NumRefs(); ++r) {
        ReferenceTarget* layer = layers->GetReference(r);
        if (!layer || layer->ClassID() == kNotALayer || ListsFootprints(layer)) continue;
        Tab<int> numbers;
        for (int n : {3, 2, r + 1})
            numbers.Append(1, &n);
        record->AddRefAnim(layer, layers, LayerPath(), numbers, TRUE);
        added = true;
    }
    if (added) record->RefreshSubAnimTree();
}
