// The merged names of modifiers, noted for the length of a load.

#include "records/MergedModifierNames.h"

#include "core/modstack.h"
#include "sdk/derivedobject.h"

namespace {

MergedModifierNames* current = nullptr;

} // namespace

MergedModifierNames::MergedModifierNames(const Tab<INode*>& nodes) : outer_(current) {
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* node = nodes[i];
        if (!node) continue;
        for (IDerivedObject* d = AsDerivedObject(node->GetObjOrWSMRef()); d;
             d = AsDerivedObject(d->GetObjRef()))
            for (int m = 0; m < d->NumModifiers(); ++m)
                if (Modifier* mod = d->GetModifier(m))
                    names_.emplace(mod->HostSerial(), GetModifierName(mod));
    }
    current = this;
}

MergedModifierNames::~MergedModifierNames() {
    current = outer_;
}

WStr MergedModifierNames::Of(Modifier* mod) {
    if (current) {
        auto found = current->names_.find(mod->HostSerial());
        if (found != current->names_.end()) return found->second;
    }
    return GetModifierName(mod);
}
