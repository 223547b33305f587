#include "core/modstack.h"

#include <vector>

IDerivedObject* AsDerivedObject(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_DERIVED_OBJECT ? static_cast<IDerivedObject*>(a)
                                                           : nullptr;
}

Modifier* AsModifier(Animatable* a) {
    const SClass_ID sc = a ? a->SuperClassID() : 0;
    return sc == SCLASS_OSMODIFIER || sc == SCLASS_WSMODIFIER ? static_cast<Modifier*>(a) : nullptr;
}

Object* GetNodeBaseObject(INode* node) {
    Object* obj = node->GetObjectRef();
    while (IDerivedObject* derived = AsDerivedObject(obj))
        obj = derived->GetObjRef();
    return obj;
}

void SetNodeBaseObject(INode* node, Object* obj) {
    IDerivedObject* lowest = nullptr;
    for (IDerivedObject* d = AsDerivedObject(node->GetObjectRef()); d;
         d = AsDerivedObject(d->GetObjRef()))
        lowest = d;
    if (lowest)
        lowest->ReferenceObject(obj);
    else
        node->SetObjectRef(obj);
}

void LocateModifier(IDerivedObject** dobj, int* index) {
    std::vector<IDerivedObject*> chain; // from the top down
    for (IDerivedObject* d = *dobj; d; d = AsDerivedObject(d->GetObjRef()))
        chain.push_back(d);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int n = (*it)->NumModifiers();
        if (*index < n) {
            *dobj = *it;
            *index = n - *index - 1;
            return;
        }
        *index -= n;
    }
    *dobj = nullptr;
}

void CopyModContext(ModContext* src, ModContext** dest) {
    if (!src) {
        delete *dest;
        *dest = nullptr;
        return;
    }
    if (!*dest) *dest = new ModContext();
    ModContext* mc = *dest;
    if (!mc->tm) mc->tm = new Matrix3();
    if (!mc->box) mc->box = new Box3();
    *mc->tm = src->tm ? *src->tm : Matrix3();
    if (src->box) *mc->box = *src->box;
}

WStr GetModifierName(Modifier* mod) {
    return mod->GetName(true);
}

WStr GetMtlName(MtlBase* mtl) {
    return mtl->GetName(true);
}
