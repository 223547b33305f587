// What a node record reads from its node: the baseline taken when it is bound to a node, the
// capture routines that the collect and the node's change messages run, the object category
// and the object that carries local dependents.

#include <cstring>

#include "core/dependents.h"
#include "core/modstack.h"
#include "records/RefNode.h"
#include "records/nodepropwords.h"
#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/object.h"

namespace {

// The host's target object, which a look-at controller aims its node at.
constexpr Class_ID kTargetObjectClassID(0x1020, 0);
// The category of a node whose bone property is on, and of a particle system.
constexpr int kBoneCategory = 0x28bf6e8d;
constexpr int kParticleCategory = -253;

// Copies the raw bytes of a SkinPoseRotation into a RotationValue so that the host's Euler
// conversion can read them. This relies on the two types having the same size and layout.
// FromRotationValue below does the reverse copy for storing.
RotationValue ToRotationValue(const SkinPoseRotation& r) {
    RotationValue value;
    std::memcpy(static_cast<void*>(&value), &r, sizeof(value));
    return value;
}

SkinPoseRotation FromRotationValue(const RotationValue& value) {
    SkinPoseRotation r;
    std::memcpy(static_cast<void*>(&r), &value, sizeof(r));
    return r;
}

// Exact float comparison in which a NaN always differs.
bool Differs(float a, float b) {
    // Because the comparison is exact, 0.0f and -0.0f count as equal, while 1.0f and 1.0000001f
    // differ.
    return !(a == b);
}
// Points differ as soon as any one of the three components differs.
bool Differs(const Point3& a, const Point3& b) {
    return Differs(a.x, b.x) || Differs(a.y, b.y) || Differs(a.z, b.z);
}

// Quaternion tolerance for the object-offset rotation and the scale axis. Skin poses use no
// tolerance.
constexpr float kRotationTolerance = 1e-6f;

// Position and scale factor must match exactly, while rotation and scale axis only have to match
// within kRotationTolerance. CompareObjectOffset uses this to set the override, and
// DropOverridesBackAtBound uses it to clear it.
bool ObjectOffsetsDiffer(const Point3& pos, const Quat& rot, const ScaleValue& scale,
                         const Point3& pos2, const Quat& rot2, const ScaleValue& scale2) {
    return Differs(pos, pos2) || !rot.Equals(rot2, kRotationTolerance) ||
           Differs(scale.s, scale2.s) || !scale.q.Equals(scale2.q, kRotationTolerance);
}

// The scale axis is not compared.
bool SkinPosesDiffer(const Point3& pos, const SkinPoseRotation& rot, const ScaleValue& scale,
                     const Point3& pos2, const SkinPoseRotation& rot2, const ScaleValue& scale2) {
    // Rotations are compared through their Euler XYZ angles with exact float comparison. Two
    // byte-different rotations that give the same angles therefore count as equal.
    return Differs(pos, pos2) ||
           Differs(ToRotationValue(rot).GetEulerXYZ(), ToRotationValue(rot2).GetEulerXYZ()) ||
           Differs(scale.s, scale2.s);
}

// Value fields of the property words; absent interfaces read as 0.
double ReadValue(INode* node, NodeField field, DWORD index) {
    // A field without a property word, and a getter that fails, both give 0.0. A partly read value
    // is never returned.
    const NodeProperty* p = FindNodeProperty(field, index);
    double value = 0.0;
    if (!p || !p->get(node, value)) return 0.0;
    return value;
}

// Example: map channel -2 reads as -2.0, becomes int -2 and is stored as byte 0xFE.
BYTE ReadByte(INode* node, NodeField field, DWORD index) {
    // Signed values (map channels -2 and -1) keep their low byte; the appliers read it back
    // signed.
    return static_cast<BYTE>(static_cast<int>(ReadValue(node, field, index)));
}

// Only nodes that expose the layer interface have their by-layer bits captured. Without it,
// StoreDisplayLayerBit and StoreRenderLayerBits leave the stored bits untouched.
bool HasLayerSwitches(INode* node) {
    return node->GetInterface(NODELAYERPROPERTIES_INTERFACE) != nullptr;
}

// Whether obj is a light whose exclusion list names a referenced node: that node's record keeps
// the light (as the exclusion scan finds it, whatever the order of the collects).
bool ExcludesReferencedNodes(Object* obj) {
    // Anything that is not a light never counts, and a light without an exclusion list counts as
    // having an empty one.
    if (obj->SuperClassID() != SCLASS_LIGHT) return false;
    ExclList* list = static_cast<LightObject*>(obj)->GetExclList();
    for (int i = 0; list && i < list->Count(); ++i)
        if (INode* node = (*list)[i]; node && GetRefNodeOf(node)) return true;
    return false;
}

} // namespace

// ---- Baseline ----------------------------------------------------------------------------------

void RefNode::StoreCurrentValues() {
    // With no bound node nothing is stored. Each property whose override bit is set is skipped, so
    // a value the record already holds as an override is not replaced by the node's current one.
    INode* node = GetNode();
    if (!node) return;
    MergedMaterial = node->GetMtl();
    // A node without a material stores handle 0.
    MergedMaterialHandle = MergedMaterial ? MergedMaterial->HostSerial() : 0;
    if (!(OverriddenFlags & OvrMaterial)) SetOverriddenMaterialValue(node->GetMtl());
    if (!(OverriddenFlags & OvrObjOffset)) StoreObjectOffset();
    if (!(OverriddenFlags & OvrWireColor)) StoreWireColor();
    if (!(OverriddenFlags & OvrHidden)) StoreHidden();
    if (!(OverriddenFlags & OvrFrozen)) StoreFrozen();
    if (!(OverriddenFlags & OvrDisplayProps)) StoreDisplayProps();
    if (!(OverriddenFlags & OvrRenderProps)) StoreRenderProps();
    if (!(OverriddenFlags & OvrSkinPose)) StoreSkinPose();
    if (!(OverriddenFlags & OvrUserProps)) StoreUserProps();
    if (!(OverriddenFlags & OvrTMLocks)) StoreTMLocks();
}

// ---- Properties that the collect settles -------------------------------------------------------

void RefNode::StoreObjectOffset() {
    INode* node = GetNode();
    if (!node) return;
    ObjOffsetPos = node->GetObjOffsetPos();
    ObjOffsetRot = node->GetObjOffsetRot();
    ObjOffsetScale = node->GetObjOffsetScale();
}

// The old values are kept, the store routine refreshes the fields, and the override bit is set
// only on a difference. The bit is never cleared here; only DropOverridesBackAtBound clears it.
void RefNode::CompareObjectOffset() {
    if (!GetNode()) return;
    const Point3 pos = ObjOffsetPos;
    const Quat rot = ObjOffsetRot;
    const ScaleValue scale = ObjOffsetScale;
    StoreObjectOffset();
    if (ObjectOffsetsDiffer(pos, rot, scale, ObjOffsetPos, ObjOffsetRot, ObjOffsetScale))
        SetOverrideFlags(OvrObjOffset, TRUE, TRUE);
}

void RefNode::StoreSkinPose() {
    INode* node = GetNode();
    if (!node) return;
    // A node without the skin-pose interface leaves the stored pose as it was. CompareSkinPose
    // then sees no difference.
    auto* pose = dynamic_cast<ISkinPose*>(node->GetInterface(SKINPOSE_INTERFACE));
    if (!pose) return;
    SkinPosePos = pose->SkinPos();
    SkinPoseRot = FromRotationValue(pose->SkinRot());
    SkinPoseScale = pose->SkinScale();
}

void RefNode::CompareSkinPose() {
    if (!GetNode()) return;
    const Point3 pos = SkinPosePos;
    const SkinPoseRotation rot = SkinPoseRot;
    const ScaleValue scale = SkinPoseScale;
    StoreSkinPose();
    if (SkinPosesDiffer(pos, rot, scale, SkinPosePos, SkinPoseRot, SkinPoseScale))
        SetOverrideFlags(OvrSkinPose, TRUE, TRUE);
}

void RefNode::StoreUserProps() {
    INode* node = GetNode();
    if (!node) return;
    node->GetUserPropBuffer(UserProps);
}

// The whole user-property buffer is compared as one string, so any edit at all sets the override.
void RefNode::CompareUserProps() {
    if (!GetNode()) return;
    const WStr old = UserProps;
    StoreUserProps();
    if (old != UserProps) SetOverrideFlags(OvrUserProps, TRUE, TRUE);
}

void RefNode::StoreTMLocks() {
    INode* node = GetNode();
    if (!node) return;
    // Only the low 16 bits of the lock flags are kept.
    TMLockFlags = static_cast<USHORT>(ReadNodeFlags(node, NodeField::TMLockFlags));
}

void RefNode::CompareTMLocks() {
    if (!GetNode()) return;
    const USHORT old = TMLockFlags;
    StoreTMLocks();
    if (old != TMLockFlags) SetOverrideFlags(OvrTMLocks, TRUE, TRUE);
}

// Reads the node directly instead of through the store routines, so the stored fields and override
// bits are not touched. Bound.taken gates DropOverridesBackAtBound.
void RefNode::TakeBoundValues() {
    INode* node = GetNode();
    if (!node) return;
    Bound.objOffsetPos = node->GetObjOffsetPos();
    Bound.objOffsetRot = node->GetObjOffsetRot();
    Bound.objOffsetScale = node->GetObjOffsetScale();
    if (auto* pose = dynamic_cast<ISkinPose*>(node->GetInterface(SKINPOSE_INTERFACE))) {
        Bound.skinPosePos = pose->SkinPos();
        Bound.skinPoseRot = FromRotationValue(pose->SkinRot());
        Bound.skinPoseScale = pose->SkinScale();
    } else {
        // Without a skin-pose interface, the bound pose becomes the stored one. A later drop then
        // compares the stored pose against itself.
        Bound.skinPosePos = SkinPosePos;
        Bound.skinPoseRot = SkinPoseRot;
        Bound.skinPoseScale = SkinPoseScale;
    }
    Bound.tmLocks = static_cast<USHORT>(ReadNodeFlags(node, NodeField::TMLockFlags));
    Bound.taken = true;
}

// Clears an override whose stored value has come back to what was read at binding. It uses the
// same comparisons, and the same tolerance, that set it. Overrides are only ever cleared here,
// never set.
void RefNode::DropOverridesBackAtBound() {
    if (!Bound.taken || !GetNode()) return;
    if ((OverriddenFlags & OvrObjOffset) &&
        !ObjectOffsetsDiffer(ObjOffsetPos, ObjOffsetRot, ObjOffsetScale, Bound.objOffsetPos,
                             Bound.objOffsetRot, Bound.objOffsetScale))
        SetOverrideFlags(OvrObjOffset, FALSE, TRUE);
    if ((OverriddenFlags & OvrSkinPose) &&
        !SkinPosesDiffer(SkinPosePos, SkinPoseRot, SkinPoseScale, Bound.skinPosePos,
                         Bound.skinPoseRot, Bound.skinPoseScale))
        SetOverrideFlags(OvrSkinPose, FALSE, TRUE);
    if ((OverriddenFlags & OvrTMLocks) && TMLockFlags == Bound.tmLocks)
        SetOverrideFlags(OvrTMLocks, FALSE, TRUE);
}

// ---- Properties that the node's change messages capture ----------------------------------------

void RefNode::StoreWireColor() {
    if (INode* node = GetNode()) WireColor = node->GetWireColor();
}

void RefNode::StoreHidden() {
    INode* node = GetNode();
    if (!node) return;
    // Every other bit of DisplayFlags is kept, and only kDisplayHiddenBit is replaced with what
    // ReadNodeFlags gives for that bit. StoreFrozen does the same for the frozen bit.
    DisplayFlags =
        static_cast<USHORT>((DisplayFlags & ~kDisplayHiddenBit) |
                            ReadNodeFlags(node, NodeField::DisplayFlags, kDisplayHiddenBit));
}

void RefNode::StoreFrozen() {
    INode* node = GetNode();
    if (!node) return;
    DisplayFlags =
        static_cast<USHORT>((DisplayFlags & ~kDisplayFrozenBit) |
                            ReadNodeFlags(node, NodeField::DisplayFlags, kDisplayFrozenBit));
}

void RefNode::StoreDisplayProps() {
    INode* node = GetNode();
    if (!node) return;
    // The hidden and frozen bits are kept as StoreHidden and StoreFrozen left them, and the other
    // 16 bits come from the node. This lets the three routines run in any order without undoing
    // one another.
    constexpr DWORD own = kDisplayHiddenBit | kDisplayFrozenBit;
    DisplayFlags = static_cast<USHORT>((DisplayFlags & own) |
                                       ReadNodeFlags(node, NodeField::DisplayFlags, 0xFFFF & ~own));
    DisplayByte1 = ReadByte(node, NodeField::DisplayBytes, 0);
    DisplayByte2 = ReadByte(node, NodeField::DisplayBytes, 1);
}

void RefNode::StoreDisplayLayerBit() {
    INode* node = GetNode();
    if (!node || !HasLayerSwitches(node)) return;
    DisplayFlags =
        static_cast<USHORT>((DisplayFlags & ~kDisplayByLayerBit) |
                            ReadNodeFlags(node, NodeField::DisplayFlags, kDisplayByLayerBit));
}

void RefNode::StoreRenderProps() {
    INode* node = GetNode();
    if (!node) return;
    // The whole flag word is replaced here, including the layer bits. StoreRenderLayerBits splices
    // those back in on its own.
    RenderFlags = ReadNodeFlags(node, NodeField::RenderFlags);
    // All five slots are zeroed first, so slots 3 and 4, which are never read, stay 0.
    for (int i = 0; i < 5; ++i)
        RenderValues[i] = 0;
    // Goes through uint32 so values above the int32 range keep their bits. For example,
    // 4294967295.0 becomes 0xFFFFFFFF and is stored as -1.
    RenderValues[0] = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(ReadValue(node, NodeField::RenderValues, 0)));
    RenderValues[1] = static_cast<std::int32_t>(ReadValue(node, NodeField::RenderValues, 1));
    // Only the low 16 bits are kept. For example, 70000 is stored as 4464 and -1 as 65535.
    RenderValues[2] =
        static_cast<std::int32_t>(ReadValue(node, NodeField::RenderValues, 2)) & 0xFFFF;
    // Seven floats are read, and the last two of the nine slots are set to 0.
    for (int i = 0; i < 9; ++i)
        RenderFloats[i] = i < 7 ? static_cast<float>(ReadValue(node, NodeField::RenderFloats,
                                                               static_cast<DWORD>(i)))
                                : 0.0f;
}

void RefNode::StoreRenderLayerBits() {
    INode* node = GetNode();
    if (!node || !HasLayerSwitches(node)) return;
    RenderFlags = (RenderFlags & ~kRenderLayerBits) |
                  ReadNodeFlags(node, NodeField::RenderFlags, kRenderLayerBits);
}

void RefNode::StoreBoneProps() {
    INode* node = GetNode();
    if (!node) return;
    BoneFlags = static_cast<BYTE>(ReadNodeFlags(node, NodeField::BoneFlags));
    BoneByte1 = ReadByte(node, NodeField::BoneBytes, 0);
    BoneByte2 = ReadByte(node, NodeField::BoneBytes, 1);
}

void RefNode::StoreGroupFlags() {
    if (INode* node = GetNode())
        GroupFlags = static_cast<BYTE>(ReadNodeFlags(node, NodeField::GroupFlags));
}

void RefNode::StoreLayerRef() {
    INode* node = GetNode();
    if (!node) return;
    ReferenceTarget* layer = node->GetReference(NODE_LAYER_REF);
    // The reference is replaced only when the node's layer has changed.
    if (layer != Layer) ReplaceReference(LayerRef(), layer);
}

// ---- The node's object -------------------------------------------------------------------------

void RefNode::StoreObjectCategory() {
    // The category starts as the base object's super class ID. A bone node then overrides it, a
    // target aimed at by a light or camera overrides that, and a particle object overrides
    // everything. Without a node or a base object, the previous category stays.
    INode* node = GetNode();
    if (!node) return;
    Object* base = GetNodeBaseObject(node);
    if (!base) return;
    int category = static_cast<int>(base->SuperClassID());
    if (node->GetBoneNodeOnOff()) category = kBoneCategory;
    if (base->ClassID() == kTargetObjectClassID) {
        // A target counts as the light or camera whose look-at controller aims at its node.
        if (INode* aimer = FindNodeViaClass2006Dependent(node)) {
            Object* aimerBase = GetNodeBaseObject(aimer);
            // An aimer without a base object reads as 0, which matches neither light nor camera.
            const SClass_ID sc = aimerBase ? aimerBase->SuperClassID() : 0;
            if (sc == SCLASS_LIGHT || sc == SCLASS_CAMERA) category = static_cast<int>(sc);
        }
    }
    if (base->GetInterface(I_PARTICLEOBJ)) category = kParticleCategory;
    ObjectCategory = category;
}

void RefNode::RecordObjLocDep() {
    // While the whole object-space stack is overridden, the flag and the reference are left as
    // they were.
    if (OverriddenFlags & OvrOSStackWhole) return;
    INode* node = GetNode();
    if (!node) return;
    Object* top = node->GetObjectRef();
    // Walks from the top of the node's object reference down through derived objects. After the
    // first object that is not derived, usually the base, has been checked, the walk stops.
    for (Object* o = top; o;) {
        if (FindLocalDependent(o, false) || ExcludesReferencedNodes(o)) {
            SetOverrideFlags(OvrObjLocDep, TRUE, FALSE);
            // The reference is held to the top object, whichever object in the chain was the one
            // found.
            if (LocDepObject != top) ReplaceReference(LocDepObjectRef(), top);
            return;
        }
        if (o->SuperClassID() != SCLASS_DERIVED_OBJECT) break;
        o = static_cast<IDerivedObject*>(o)->GetObjRef();
    }
    // Nothing in the chain has local dependents or excludes a referenced node, so the flag is
    // cleared and any held object is released.
    SetOverrideFlags(OvrObjLocDep, FALSE, FALSE);
    if (LocDepObject) DeleteReference(LocDepObjectRef());
}

void RefNode::RecordBaseObject() {
    INode* node = GetNode();
    // The base object sits under root child 4, so a tree with fewer than five root children is
    // left alone.
    if (!node || SubAnimTree.Root().NumChildren() < 5) return;
    Object* base = GetNodeBaseObject(node);
    const SubAnimSnapshot::Node entry = SubAnimTree.Root().Child(4);
    // If the slot already holds this base object, the sub-tree is not rebuilt.
    if (!entry.IsEmptySlot() && entry.Anim() == base) return;
    SubAnimTree.SetAnim(entry, base);
    NamePath names;
    // The sub-tree is added under the name path "BO" with number 4, matching the child index used
    // above.
    const WStr level(L"BO");
    names.Append(1, &level);
    Tab<int> numbers;
    const int four = 4;
    numbers.Append(1, &four);
    AddRefAnimsForSubTree(base, node, names, numbers, TRUE, TRUE);
}
