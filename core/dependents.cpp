#include "core/dependents.h"

#include "sdk/interface.h"
#include "sdk/layer.h"

int DepsEnumProc::proc(ReferenceMaker* maker) {
    out_->Append(1, &maker);
    return DEP_ENUM_CONTINUE;
}

void CollectDependents(ReferenceTarget* target, RefMakerTab* out) {
    DepsEnumProc proc(out);
    target->DoEnumDependents(&proc);
}

bool HasNodeDependent(ReferenceTarget* target) {
    DependentIterator it(target);
    while (ReferenceMaker* maker = it.Next())
        if (maker->SuperClassID() == SCLASS_NODE) return true;
    return false;
}

INode* FindNodeOfObject(ReferenceTarget* obj) {
    DependentIterator it(obj);
    while (ReferenceMaker* maker = it.Next()) {
        const SClass_ID sc = maker->SuperClassID();
        if (sc == SCLASS_NODE) return static_cast<INode*>(maker);
        if (sc == SCLASS_DERIVED_OBJECT || sc == SCLASS_HOLDER_A || sc == SCLASS_HOLDER_B) {
            if (INode* node = FindNodeOfObject(static_cast<ReferenceTarget*>(maker))) return node;
        }
    }
    return nullptr;
}

INode* FindNodeViaClass2006Dependent(ReferenceTarget* obj) {
    ReferenceMaker* controller = nullptr;
    DependentIterator it(obj);
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->ClassID() == Class_ID(0x2006, 0)) {
            controller = maker;
            break;
        }
    }
    if (!controller || !controller->IsRefTarget()) return nullptr;
    DependentIterator nodes(static_cast<ReferenceTarget*>(controller));
    while (ReferenceMaker* maker = nodes.Next())
        if (maker->SuperClassID() == SCLASS_NODE) return static_cast<INode*>(maker);
    return nullptr;
}

bool IsInSceneLayerDependents(ReferenceTarget* obj) {
    ReferenceTarget* holder = GetCOREInterface13()->GetLayerManager();
    DependentIterator it(obj);
    while (ReferenceMaker* maker = it.Next())
        if (maker == holder) return true;
    return false;
}
