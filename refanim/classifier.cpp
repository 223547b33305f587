#include "refanim/classifier.h"

#include "core/classtests.h"
#include "core/paramutil.h"
#include "refanim/RefAnimPblock2.h"
#include "refanim/classifiertables.h"
#include "refanim/pathview.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/pfobject.h"
#include "core/typequeries.h"

namespace {

namespace tables = classifier_tables;

constexpr Interface_ID kRealWorldMapSizeInterface{0x09ff44ef, 0x6c050704};
constexpr Interface_ID kLayerControlInterface{0x434d7627, 0xa25e6e26};
constexpr Interface_ID kReferencesInterface{0x25ce0f5c, 0x6c303d2f};
constexpr Interface_ID kPFTestInterface{0x74f93d02, 0x1eb34500};

constexpr Class_ID kNothing{0xffffffff, 0};
constexpr Class_ID kLayerTransform{0x18d026a1, 0x347d1cf3};
constexpr Class_ID kCATRig{0x22d5030, 0x4344191c};
constexpr Class_ID kIKController{0xe6f5815, 0x717f99a4};
constexpr Class_ID kParticleSource{0x50320c9a, 0};
constexpr Class_ID kParticleEngine{0x74f93b03, 0x1eb34300};
constexpr Class_ID kBlockOwnerOfLocDepControllers{0x848361cb, 0x913cc083};

// -1 when no row matches.
int Lookup(std::span<const ClassCode> rows, const Class_ID& cid) {
    for (const ClassCode& row : rows)
        if (row.id == cid) return row.code;
    return -1;
}

bool IsNode(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_NODE;
}

bool Answers(Animatable* a, const Interface_ID& id) {
    return a && a->GetInterface(id) != nullptr;
}

Control* AsController(Animatable* a) {
    return HasInterface1010(a) ? static_cast<Control*>(a->GetInterface(I_CONTROL)) : nullptr;
}

int PathSubAnimCount(Animatable* a, Animatable* parent) {
    return NumPathSubAnims(a, parent, -1);
}

// The fallbacks of the object rules.
int RefsOrPlain(Animatable* a) {
    return HasAnyReference(a) ? 0x30009 : 0x10001;
}
int ManyOrRefs(Animatable* a, Animatable* parent) {
    return PathSubAnimCount(a, parent) > 1 ? 0 : RefsOrPlain(a);
}
int TargetOrNothing(Animatable* a) {
    return a->IsRefTarget() ? 0x30009 : 0;
}

int ClassifyObject(Animatable* a, Animatable* parent) {
    const Class_ID cid = a->ClassID();
    int code = -1;
    switch (a->SuperClassID()) {
    case SCLASS_MATERIAL:
        if ((code = Lookup(tables::Materials(), cid)) >= 0) return code;
        return PathSubAnimCount(a, parent) > 1 ? 0x3001a : RefsOrPlain(a);
    case SCLASS_TEXMAP:
        if ((code = Lookup(tables::Texmaps(), cid)) >= 0) return code;
        return PathSubAnimCount(a, parent) < 2 ? RefsOrPlain(a) : 0x3001b;
    case SCLASS_WSM_OBJECT:
        if ((code = Lookup(tables::SpaceWarps(), cid)) >= 0) return code;
        return TargetOrNothing(a);
    case SCLASS_REFTARGET_CONTAINER:
        if ((code = Lookup(tables::RefTargContainers(), cid)) >= 0) return code;
        return ManyOrRefs(a, parent);
    case SCLASS_OSMODIFIER:
        if ((code = Lookup(tables::OSModifiers(), cid)) >= 0) return code;
        if (!HasNoSubAnims(a)) return Answers(a, kRealWorldMapSizeInterface) ? 0x30028 : 0x30015;
        return HasAnyReference(a) ? 0x30015 : 0x30014;
    case SCLASS_WSMODIFIER:
        if ((code = Lookup(tables::WSModifiers(), cid)) >= 0) return code;
        if (!HasNoSubAnims(a) || HasAnyReference(a)) return 0x30015;
        return 0x30014;
    case SCLASS_REFMAKER:
        if ((code = Lookup(tables::RefMakers(), cid)) >= 0) return code;
        return ManyOrRefs(a, parent);
    case SCLASS_NODE:
        return 0x44000b;
    case SCLASS_DERIVED_OBJECT:
        return IsNode(parent) ? TYPECODE_NODE_DERIVED : 0xb002f;
    case SCLASS_PARAMBLOCK:
        return 0x30003;
    case SCLASS_GEOMOBJECT:
        if ((code = Lookup(tables::GeomObjects(), cid)) >= 0) return code;
        if (Answers(a, kRealWorldMapSizeInterface)) return 0x30028;
        return TargetOrNothing(a);
    case SCLASS_CAMERA:
        return 0xb002c;
    case SCLASS_LIGHT:
        if ((code = Lookup(tables::Lights(), cid)) >= 0) return code;
        return 0xb0011;
    case SCLASS_SHAPE:
        if ((code = Lookup(tables::Shapes(), cid)) >= 0) return code;
        return 0x30028;
    case SCLASS_HELPER:
        if ((code = Lookup(tables::Helpers(), cid)) >= 0) return code;
        return TargetOrNothing(a);
    case SCLASS_XREF_OBJECT:
        if ((code = Lookup(tables::XRefObjects(), cid)) >= 0) return code;
        return ManyOrRefs(a, parent);
    default:
        if (cid == Class_ID(0x1200, 0)) return TYPECODE_LEAVE_ALONE;
        if (cid == Class_ID(0x100, 0)) return 0x30009;
        return ManyOrRefs(a, parent);
    }
}

bool LeafConditionHolds(LeafCondition condition, Animatable* a, Animatable* parent) {
    switch (condition) {
    case LeafCondition::None:
        return true;
    case LeafCondition::ParentIsLayerTransform:
        return parent && parent->ClassID() == kLayerTransform;
    case LeafCondition::ParentIsNode:
        return IsNode(parent);
    case LeafCondition::Sub2Listed: {
        Animatable* sub = a->NumSubs() > 2 ? a->SubAnim(2) : nullptr;
        if (!sub) return false;
        for (const Class_ID& listed : tables::LeafSub2Classes())
            if (sub->ClassID() == listed) return true;
        return false;
    }
    }
    return false;
}

int ClassifyLeafController(Animatable* a, Animatable* parent) {
    const SClass_ID sc = a->SuperClassID();
    const Class_ID cid = a->ClassID();
    for (const LeafControllerRow& row : tables::LeafControllers())
        if (row.sclass == sc && row.id == cid && LeafConditionHolds(row.condition, a, parent))
            return row.code;
    if (IsListController(a)) return 0x30008;
    if (PathSubAnimCount(a, parent) > 1) return TargetOrNothing(a);
    return RefsOrPlain(a);
}

int ClassifyContainerController(Animatable* a, Animatable* parent) {
    const Class_ID cid = a->ClassID();
    if (a->SuperClassID() != SCLASS_CTRL_MATRIX3) return TYPECODE_DESCEND_ONLY;
    if (IsNode(parent)) {
        if (IsCATControl(a)) return 0xb0033;
        if (cid == kCATRig) return 0x3002b;
    }
    return cid == kIKController ? TYPECODE_IK_GUARD : TYPECODE_DESCEND_ONLY;
}

// Animatables that refuse to copy animation; -1 leaves the decision to the superclass rule.
int ClassifyCopyRefusingController(Animatable* a, Animatable* parent) {
    const SClass_ID sc = a->SuperClassID();
    const Class_ID cid = a->ClassID();
    for (const LeafControllerRow& row : tables::LocDepCopyRefusers()) {
        if (row.sclass != sc || row.id != cid) continue;
        if (parent && parent->SuperClassID() == SCLASS_PARAMBLOCK2) {
            ReferenceMaker* owner = GetPblock2Owner(static_cast<IParamBlock2*>(parent));
            if (owner && owner->ClassID() == kBlockOwnerOfLocDepControllers) return row.code;
        }
        return 0;
    }
    if (sc == SCLASS_CTRL_MATRIX3) {
        const std::span<const ClassCode> rows = tables::CopyRefusingTransforms();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == 2 && IsCATControl(a) && IsNode(parent)) return 0xb0033;
            if (rows[i].id == cid) return rows[i].code;
        }
    }
    if (Answers(a, kLayerControlInterface)) return 0xb0030;
    if (Answers(a, kReferencesInterface)) return 0x30009;
    return -1;
}

int ClassifyBySuperclass(Animatable* a, Animatable* parent) {
    const Class_ID cid = a->ClassID();
    switch (a->SuperClassID()) {
    case SCLASS_GEOMOBJECT:
        return cid == kParticleSource ? 0x30016 : TYPECODE_DESCEND_ONLY;
    case SCLASS_HELPER: {
        if (cid == kParticleEngine) return 0x30017;
        if (!IsNode(parent) || !IPFActionList::IsTest(static_cast<INode*>(parent)))
            return TYPECODE_DESCEND_ONLY;
        Object* pf = GetPFObject(static_cast<Object*>(a));
        return Answers(pf, kPFTestInterface) ? 0x230037 : TYPECODE_DESCEND_ONLY;
    }
    case SCLASS_CUSTATTRIB:
        return 0x30007;
    default:
        return TYPECODE_DESCEND_ONLY;
    }
}

int ClassifyBlock2(Animatable* parent) {
    // The walks always pass a block's parent; without one no record is made.
    if (!parent) return TYPECODE_DESCEND_ONLY;
    const SClass_ID ps = parent->SuperClassID();
    const Class_ID pid = parent->ClassID();
    if (ps == SCLASS_CUSTATTRIB) return 0x230029;
    for (const BlockParentRow& row : tables::BlockParents())
        if (row.parentSclass == ps && row.parentId == pid) return row.code;
    if (IsListController(parent)) return 0x23002a;
    return GetPblock2Kind(parent);
}

} // namespace

int ClassifyAnim(Animatable* a, Animatable* parent) {
    if (!a) return TYPECODE_NO_DECISION;
    if (a->CanCopyAnim()) {
        if (a->ClassID() == kNothing) return TYPECODE_LEAVE_ALONE;
        Control* control = AsController(a);
        if (!control) {
            if (a->SuperClassID() == SCLASS_PARAMBLOCK2) return ClassifyBlock2(parent);
            return ClassifyObject(a, parent);
        }
        if (control->IsLeaf()) return ClassifyLeafController(a, parent);
        return ClassifyContainerController(a, parent);
    }
    if (AsController(a)) {
        const int code = ClassifyCopyRefusingController(a, parent);
        if (code >= 0) return code;
    }
    return ClassifyBySuperclass(a, parent);
}
