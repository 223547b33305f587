#pragma once
// Walks over the dependents of reference targets.

#include "sdk/inode.h"
#include "sdk/reference.h"
#include "sdk/tab.h"

using RefMakerTab = Tab<ReferenceMaker*>;

// The enumeration procedure of CollectDependents: appends every maker it is shown and always
// answers continue, so the host's walk also descends into the dependents of dependents.
class DepsEnumProc : public DependentEnumProc {
public:
    explicit DepsEnumProc(RefMakerTab* out) : out_(out) {}
    int proc(ReferenceMaker* maker) override;

private:
    RefMakerTab* out_;
};

// Appends to out (without clearing it) what the host's dependent enumeration from target shows:
// the target itself first, then its dependents and theirs.
void CollectDependents(ReferenceTarget* target, RefMakerTab* out);
// Whether one of the direct dependents of target is a node.
bool HasNodeDependent(ReferenceTarget* target);
// The node that shows obj: a direct dependent that is a node, or one found depth first through
// dependents that sit between an object and its nodes (derived objects and the holders of
// superclass 12 and 13), in the dependents' order. Null when there is none.
INode* FindNodeOfObject(ReferenceTarget* obj);
// The first node among the direct dependents of the first direct dependent of obj whose Class_ID
// is (0x2006, 0) (a look-at transform controller); null when either step finds nothing.
INode* FindNodeViaClass2006Dependent(ReferenceTarget* obj);
// Whether the scene's layer manager is a direct dependent of obj, that is, whether obj is a
// layer of the scene.
bool IsInSceneLayerDependents(ReferenceTarget* obj);
