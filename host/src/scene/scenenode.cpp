/*
 * Implements the scene node: its sub-animatable and reference slots, the object pipeline, its
 * controllers and material, and its stored display and render values. Each stored-value setter
 * compares first and returns on no change. Otherwise it hands the old value, the new value and an
 * apply lambda to SetUndoable, so undo and redo run the same step that writes the field, sends the
 * reference message and, only while the node is in the scene, tells SceneState it changed.
 * Reference slots change through ReplaceReference; the targets are filtered by FitsSlot in
 * SetReference, and ReferenceChanged then sends the structure or material messages. Animated
 * values (visibility and both blur values) come from their controller when one is assigned, and
 * from the stored field otherwise.
 */
#include "src/scene/scenenode.h"

#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/events/nodeevents.h"
#include "src/scene/lambdarestore.h"
#include "src/scene/nodeinterfacesimpl.h"
#include "src/scene/scenestate.h"

namespace host {

SceneNode::SceneNode(Kind kind) : kind_(kind) {
    // Only scene roots get a fixed name; ordinary and external-reference tree roots start with an
    // empty name.
    if (kind == Kind::SceneRoot) name_ = WStr(L"Scene Root");
}

SceneNode::~SceneNode() {
    // A node freed without going through the scene's deletion (a clone never entered, the
    // undo buffer freeing a parked node) must leave no pointer to itself behind.
    if (inScene_) SceneState::Get().Leave(this);
    // Unlinking first removes this node from its parent's list, so the parent keeps no dangling
    // pointer. Children are orphaned, not deleted.
    if (parent_) UnlinkRaw();
    // children_ is walked directly rather than through Children(), so within an UnlinkBatch it may
    // still hold null empty slots; hence the check.
    for (SceneNode* c : children_)
        if (c) c->parent_ = nullptr;
    children_.clear();
    // The interfaces object is owned by the node and made on first use, so it may still be null
    // here, which delete tolerates.
    delete interfaces_;
}

void SceneNode::GetClassName(WStr& s, bool) const {
    // Both root kinds, scene root and external-reference tree root, report the same class name.
    s = WStr(kind_ == Kind::Ordinary ? L"Node" : L"RootNode");
}

// ---- Sub-animatables --------------------------------------------------------------------------

Animatable* SceneNode::SubAnim(int i) {
    switch (i) {
    case NODE_SUB_VISIBILITY:
        return visControl_;
    case NODE_SUB_PIPELINE:
        // The pipeline sub-anim exists only when a derived object sits on top; a bare base object
        // is exposed as NODE_SUB_BASE_OBJECT instead.
        return object_ && object_->SuperClassID() == SCLASS_DERIVED_OBJECT ? object_ : nullptr;
    case NODE_SUB_TM:
        return tmControl_;
    case NODE_SUB_BASE_OBJECT: {
        // Going through GetObjectRef skips a world-space derived object on top before
        // FindBaseObject walks down to the base.
        Object* obj = GetObjectRef();
        return obj ? obj->FindBaseObject() : nullptr;
    }
    case NODE_SUB_IMAGE_BLUR:
        return imageBlurControl_;
    case NODE_SUB_MOTION_BLUR:
        return motionBlurControl_;
    default:
        return nullptr;
    }
}

WStr SceneNode::SubAnimName(int i, bool) {
    switch (i) {
    case NODE_SUB_VISIBILITY:
        return WStr(L"Visibility");
    case NODE_SUB_PIPELINE:
        return WStr(L"Modified Object");
    case NODE_SUB_TM:
        return WStr(L"Transform");
    case NODE_SUB_BASE_OBJECT:
        return WStr(L"Object");
    case NODE_SUB_IMAGE_BLUR:
        return WStr(L"Image Motion Blur Multiplier");
    case NODE_SUB_MOTION_BLUR:
        return WStr(L"Object Motion Blur On/Off");
    default:
        return WStr();
    }
}

int SceneNode::SubNumToRefNum(int subNum) {
    switch (subNum) {
    case NODE_SUB_VISIBILITY:
        return NODE_VIS_REF;
    case NODE_SUB_PIPELINE:
        // -1 means the sub-anim is not a direct reference of the node. Pipeline and base object
        // share NODE_OBJECT_REF, and at most one of them maps to it at a time.
        return SubAnim(NODE_SUB_PIPELINE) ? NODE_OBJECT_REF : -1;
    case NODE_SUB_TM:
        return NODE_TM_REF;
    case NODE_SUB_BASE_OBJECT:
        // The base object is a reference of the node only when nothing sits above it.
        return object_ && object_->SuperClassID() != SCLASS_DERIVED_OBJECT ? NODE_OBJECT_REF : -1;
    case NODE_SUB_IMAGE_BLUR:
        return NODE_IMAGE_BLUR_REF;
    case NODE_SUB_MOTION_BLUR:
        return NODE_MOTION_BLUR_REF;
    default:
        return -1;
    }
}

BOOL SceneNode::CanAssignController(int subNum) {
    return subNum == NODE_SUB_VISIBILITY || subNum == NODE_SUB_TM ||
           subNum == NODE_SUB_IMAGE_BLUR || subNum == NODE_SUB_MOTION_BLUR;
}

BOOL SceneNode::AssignController(Animatable* control, int subNum) {
    if (!CanAssignController(subNum)) return FALSE;
    // A null control passes and clears the slot. A non-null animatable that is not a reference
    // target is refused before the casts below.
    if (control && !control->IsRefTarget()) return FALSE;
    auto* ctrl = static_cast<Control*>(static_cast<ReferenceTarget*>(control));
    switch (subNum) {
    case NODE_SUB_VISIBILITY:
        SetVisController(ctrl);
        break;
    case NODE_SUB_TM:
        // Only the transform slot can fail, because SetTMController refuses a controller that is
        // not of the matrix superclass. The other three always answer TRUE.
        return SetTMController(ctrl);
    case NODE_SUB_IMAGE_BLUR:
        SetImageBlurMultController(ctrl);
        break;
    default:
        // Only NODE_SUB_MOTION_BLUR reaches here, since CanAssignController admitted just four sub
        // numbers.
        SetMBlurOnOffController(ctrl);
        break;
    }
    return TRUE;
}

BOOL SceneNode::CanDeleteSubAnim(int i) {
    // The transform controller is not deletable; the three float controllers are.
    return i == NODE_SUB_VISIBILITY || i == NODE_SUB_IMAGE_BLUR || i == NODE_SUB_MOTION_BLUR;
}

void SceneNode::DeleteSubAnim(int i) {
    if (!CanDeleteSubAnim(i)) return;
    // Deleting sets the reference to null, after which the getters fall back to the stored values
    // (visibility_, imageBlurMultiplier_, motionBlurOn_).
    SetOwnedController(i == NODE_SUB_VISIBILITY   ? NODE_VIS_REF
                       : i == NODE_SUB_IMAGE_BLUR ? NODE_IMAGE_BLUR_REF
                                                  : NODE_MOTION_BLUR_REF,
                       nullptr);
}

// ---- References -------------------------------------------------------------------------------

RefTargetHandle SceneNode::GetReference(int i) {
    switch (i) {
    case NODE_TM_REF:
        return tmControl_;
    case NODE_OBJECT_REF:
        return object_;
    case NODE_VIS_REF:
        return visControl_;
    case NODE_MTL_REF:
        return mtl_;
    case NODE_IMAGE_BLUR_REF:
        return imageBlurControl_;
    case NODE_MOTION_BLUR_REF:
        return motionBlurControl_;
    case NODE_LAYER_REF:
        return layer_;
    default:
        return nullptr;
    }
}

namespace {

bool IsObjectSuperclass(SClass_ID sclass) {
    switch (sclass) {
    case SCLASS_GEOMOBJECT:
    case SCLASS_CAMERA:
    case SCLASS_LIGHT:
    case SCLASS_SHAPE:
    case SCLASS_HELPER:
    case SCLASS_DERIVED_OBJECT:
    case SCLASS_HOLDER_A:
    case SCLASS_HOLDER_B:
    case SCLASS_XREF_OBJECT:
    case SCLASS_WSM_OBJECT:
        return true;
    default:
        return false;
    }
}

// Whether target may fill reference i: each slot holds one kind (a corrupt scene file may name
// anything).
bool FitsSlot(int i, RefTargetHandle target) {
    // A null target fits every slot, so any reference can be cleared.
    if (!target) return true;
    SClass_ID sclass = target->SuperClassID();
    switch (i) {
    case NODE_TM_REF:
        return sclass == SCLASS_CTRL_MATRIX3;
    case NODE_OBJECT_REF:
        return IsObjectSuperclass(sclass);
    case NODE_VIS_REF:
    case NODE_IMAGE_BLUR_REF:
    case NODE_MOTION_BLUR_REF:
        return sclass == SCLASS_CTRL_FLOAT;
    case NODE_MTL_REF:
        return sclass == SCLASS_MATERIAL;
    case NODE_LAYER_REF:
        return sclass == SCLASS_LAYER;
    default:
        // Unknown slot numbers refuse every non-null target, so SetReference ignores them.
        return false;
    }
}

} // namespace

void SceneNode::SetReference(int i, RefTargetHandle target) {
    // A target of the wrong superclass is dropped without error and the slot keeps its old value.
    if (!FitsSlot(i, target)) return;
    switch (i) {
    case NODE_TM_REF:
        // dynamic_cast yields null if the target passes the superclass check but is not of the
        // expected C++ type.
        tmControl_ = dynamic_cast<Control*>(target);
        break;
    case NODE_OBJECT_REF:
        object_ = dynamic_cast<Object*>(target);
        break;
    case NODE_VIS_REF:
        visControl_ = dynamic_cast<Control*>(target);
        break;
    case NODE_MTL_REF:
        mtl_ = dynamic_cast<Mtl*>(target);
        break;
    case NODE_IMAGE_BLUR_REF:
        imageBlurControl_ = dynamic_cast<Control*>(target);
        break;
    case NODE_MOTION_BLUR_REF:
        motionBlurControl_ = dynamic_cast<Control*>(target);
        break;
    case NODE_LAYER_REF:
        layer_ = dynamic_cast<ILayer*>(target);
        break;
    default:
        break;
    }
}

void SceneNode::ReferenceChanged(int i, RefTargetHandle) {
    switch (i) {
    case NODE_MTL_REF:
        NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_MATERIAL_CHANGED);
        if (inScene_) SceneState::Get().Changed();
        break;
    case NODE_LAYER_REF:
        // This also skips the SceneState change mark for a layer move.
        break; // moving between layers is announced by the layer (notification 150)
    default:
        // Transform, object, visibility and blur slots all change the shape of the sub-anim tree,
        // so both structure messages go out.
        SendStructureChange();
        break;
    }
}

RefResult SceneNode::NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID,
                                      RefMessage message, BOOL) {
    if (message == REFMSG_GET_NODE_HANDLE) {
        // For this message partID carries a pointer to a ULONG that receives the handle; REF_STOP
        // ends the message's propagation here.
        if (partID) *reinterpret_cast<ULONG*>(partID) = handle_;
        return REF_STOP;
    }
    // Only REFMSG_CHANGE marks the scene changed; every other message succeeds without effect.
    if (message == REFMSG_CHANGE && inScene_) SceneState::Get().Changed();
    return REF_SUCCEED;
}

void SceneNode::SendChange(PartID part) {
    NotifyDependents(FOREVER, part, REFMSG_CHANGE);
    if (inScene_) SceneState::Get().Changed();
}

void SceneNode::SendStructureChange() {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_NUMBER_CHANGED);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    if (inScene_) SceneState::Get().Changed();
}

// ---- Name -------------------------------------------------------------------------------------

void SceneNode::ApplyName(const WStr& name) {
    // The old name is copied before it is overwritten, so that SceneState can re-index the node
    // and the notification can carry both names.
    WStr old = name_;
    name_ = name;
    // Renamed is called whether or not the node is in the scene; only Changed depends on inScene_.
    SceneState::Get().Renamed(this, old.str());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
    // info points into old and name_, so it is valid only for the duration of the broadcast.
    NotifyNodeRename info{old.data(), name_.data(), this};
    BroadcastNotification(NOTIFY_NODE_RENAMED, &info);
    if (inScene_) SceneState::Get().Changed();
}

void SceneNode::SetName(const wchar_t* name) {
    WStr next(name);
    // An identical name makes no undo record and sends no notification.
    if (next == name_) return;
    SetUndoable(
        this, name_, next, [this](const WStr& n) { ApplyName(n); }, L"Rename");
}

// ---- Object pipeline --------------------------------------------------------------------------

Object* SceneNode::GetObjectRef() {
    auto* top = object_;
    // With a world-space derived object on top, the object the node reports is the one beneath it.
    // GetObjOrWSMRef still answers the top.
    if (top && top->SuperClassID() == SCLASS_DERIVED_OBJECT &&
        static_cast<IDerivedObject*>(top)->IsWorldSpace())
        return static_cast<IDerivedObject*>(top)->GetObjRef();
    return top;
}

void SceneNode::SetObjectRef(Object* obj) {
    auto* top = object_;
    if (top && top->SuperClassID() == SCLASS_DERIVED_OBJECT &&
        static_cast<IDerivedObject*>(top)->IsWorldSpace()) {
        // The replacement goes under the world-space derived object, which stays the node's
        // reference. Because the node's own slot did not change, the structure change is sent
        // here.
        static_cast<IDerivedObject*>(top)->ReferenceObject(obj);
        SendStructureChange();
        return;
    }
    if (obj == top) return;
    ReplaceReference(NODE_OBJECT_REF, obj);
}

ObjectState SceneNode::EvalWorldState(TimeValue t) {
    // Evaluates the whole pipeline from its top, world-space part included. With no object it
    // yields a default ObjectState.
    return object_ ? object_->Eval(t) : ObjectState();
}

// ---- Controllers and material -----------------------------------------------------------------

void SceneNode::SetOwnedController(int ref, Control* control) {
    // Skipping an unchanged target avoids redundant reference messages and undo records.
    if (GetReference(ref) == control) return;
    ReplaceReference(ref, control);
}

BOOL SceneNode::SetTMController(Control* control) {
    // Null passes and clears the transform controller.
    if (control && control->SuperClassID() != SCLASS_CTRL_MATRIX3) return FALSE;
    SetOwnedController(NODE_TM_REF, control);
    return TRUE;
}

void SceneNode::SetVisController(Control* control) {
    SetOwnedController(NODE_VIS_REF, control);
}

void SceneNode::SetImageBlurMultController(Control* control) {
    SetOwnedController(NODE_IMAGE_BLUR_REF, control);
}

void SceneNode::SetMBlurOnOffController(Control* control) {
    SetOwnedController(NODE_MOTION_BLUR_REF, control);
}

void SceneNode::SetMtl(Mtl* mtl) {
    if (mtl == mtl_) return;
    ReplaceReference(NODE_MTL_REF, mtl);
}

// ---- Display and other properties -------------------------------------------------------------

void SceneNode::SetWireColor(DWORD color) {
    if (color == wireColor_) return;
    SetUndoable(
        this, wireColor_, color,
        [this](DWORD c) {
            wireColor_ = c;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_WIRECOLOR_CHANGED);
            if (inScene_) SceneState::Get().Changed();
        },
        L"Wire Color");
}

void SceneNode::ApplyHidden(bool on) {
    hidden_ = on;
    NotifyDependents(FOREVER, PART_DISPLAY_HIDDEN, REFMSG_NODE_DISPLAY_PROP_CHANGED);
    if (inScene_) SceneState::Get().Changed();
}

void SceneNode::Hide(BOOL onOff) {
    bool on = onOff != 0;
    if (on == hidden_) return;
    SetUndoable(
        this, hidden_, on, [this](bool v) { ApplyHidden(v); }, L"Hide");
}

void SceneNode::ApplyFrozen(bool on) {
    frozen_ = on;
    NotifyDependents(FOREVER, PART_DISPLAY_FROZEN, REFMSG_NODE_DISPLAY_PROP_CHANGED);
    if (inScene_) SceneState::Get().Changed();
}

void SceneNode::Freeze(BOOL onOff) {
    bool on = onOff != 0;
    if (on == frozen_) return;
    SetUndoable(
        this, frozen_, on, [this](bool v) { ApplyFrozen(v); }, L"Freeze");
    // The unfreeze broadcast is outside the apply lambda, so undo and redo do not repeat it; only
    // a direct unfreeze sends it.
    if (!on) BroadcastNotification(NOTIFY_NODE_UNFREEZE, this);
}

void SceneNode::SetGroupFlag(DWORD f, BOOL on) {
    // Example: with groupFlags_ 5, f 2 and on, next is 7. With groupFlags_ 5, f 2 and off, next
    // stays 5 and the call returns without an undo record.
    DWORD next = on ? (groupFlags_ | f) : (groupFlags_ & ~f);
    if (next == groupFlags_) return;
    SetUndoable(
        this, groupFlags_, next,
        [this](DWORD v) {
            groupFlags_ = v;
            // Out of the scene only the field changes. In the scene the group event is noted under
            // the node's handle.
            if (!inScene_) return;
            SceneState::Get().Changed();
            detail::NoteNodeEvent(detail::NodeEvent::GroupChanged, handle_);
        },
        L"Group");
}

void SceneNode::SetUserPropBuffer(const WStr& buf) {
    if (buf == userProps_) return;
    SetUndoable(
        this, userProps_, buf,
        [this](const WStr& v) {
            userProps_ = v;
            if (inScene_) SceneState::Get().Changed();
        },
        L"User Properties");
}

BOOL SceneNode::GetTransformLock(int type, int axis) {
    if (type < 0 || type > 2 || axis < 0 || axis > 2) return FALSE;
    // The locks are a 3 by 3 grid stored in bits 0 to 8 at index type*3+axis; e.g. type 1, axis 2
    // is bit 5.
    return (transformLocks_ >> (type * 3 + axis)) & 1 ? TRUE : FALSE;
}

void SceneNode::SetTransformLock(int type, int axis, BOOL onOff) {
    if (type < 0 || type > 2 || axis < 0 || axis > 2) return;
    DWORD bit = 1u << (type * 3 + axis);
    DWORD next = onOff ? (transformLocks_ | bit) : (transformLocks_ & ~bit);
    if (next == transformLocks_) return;
    SetUndoable(
        this, transformLocks_, next,
        [this](DWORD v) {
            transformLocks_ = v;
            if (inScene_) SceneState::Get().Changed();
        },
        L"Transform Lock");
}

// ---- Visibility and motion blur ---------------------------------------------------------------

float SceneNode::GetVisibility(TimeValue t, Interval* valid) {
    if (!visControl_) return visibility_;
    // v is seeded with the stored value in case the controller leaves it unwritten.
    float v = visibility_;
    Interval iv = FOREVER;
    visControl_->GetValue(t, &v, iv, CTRL_ABSOLUTE);
    // The caller's interval is intersected with the controller's, so it can only narrow.
    if (valid) *valid &= iv;
    return v;
}

void SceneNode::SetVisibility(TimeValue t, float vis) {
    if (visControl_) {
        // With a controller the value goes to the controller at time t. The stored field is
        // untouched and no undo record is made here.
        visControl_->SetValue(t, &vis, 1, CTRL_ABSOLUTE);
        return;
    }
    if (vis == visibility_) return;
    SetUndoable(
        this, visibility_, vis,
        [this](float v) {
            visibility_ = v;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_RENDER_SWITCH_CHANGED);
        },
        L"Visibility");
}

float SceneNode::GetImageBlurMultiplier(TimeValue t) {
    if (!imageBlurControl_) return imageBlurMultiplier_;
    float v = imageBlurMultiplier_;
    Interval iv = FOREVER;
    // The controller's validity interval is discarded; callers get only the value.
    imageBlurControl_->GetValue(t, &v, iv, CTRL_ABSOLUTE);
    return v;
}

void SceneNode::SetImageBlurMultiplier(TimeValue t, float m) {
    if (imageBlurControl_) {
        imageBlurControl_->SetValue(t, &m, 1, CTRL_ABSOLUTE);
        return;
    }
    if (m == imageBlurMultiplier_) return;
    SetUndoable(
        this, imageBlurMultiplier_, m,
        [this](float v) {
            imageBlurMultiplier_ = v;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_RENDER_VALUE_CHANGED);
        },
        L"Image Motion Blur");
}

BOOL SceneNode::GetMotBlurOnOff(TimeValue t) {
    if (!motionBlurControl_) return motionBlurOn_;
    // The controller is read as a float and thresholded: 0.5 gives off, 0.6 gives on.
    float v = motionBlurOn_ ? 1.0f : 0.0f;
    Interval iv = FOREVER;
    motionBlurControl_->GetValue(t, &v, iv, CTRL_ABSOLUTE);
    return v > 0.5f;
}

void SceneNode::SetMotBlurOnOff(TimeValue t, BOOL on) {
    if (motionBlurControl_) {
        // The switch is written to the controller as 1 or 0 at time t.
        float v = on ? 1.0f : 0.0f;
        motionBlurControl_->SetValue(t, &v, 1, CTRL_ABSOLUTE);
        return;
    }
    bool next = on != 0;
    // Without a controller the stored switch changes through undo, like the other stored values.
    if (next == motionBlurOn_) return;
    SetUndoable(
        this, motionBlurOn_, next,
        [this](bool v) {
            motionBlurOn_ = v;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_RENDER_SWITCH_CHANGED);
        },
        L"Motion Blur");
}

} // namespace host
