#pragma once
// The look-at transform controller (superclass 0x9008, Class_ID (0x2006, 0)), the transform
// controller of target cameras and lights: it places its node at its position sub-controller's
// point and turns one of the node's axes towards a target node.
//
// Reference 0 is the target node (null: no target, the node keeps its roll only); references
// 1, 2 and 3 are its position, roll (float, radians) and scale sub-controllers, shown as the
// sub-animatables 0, 1 and 2 ("Position", "Roll Angle", "Scale"). Its own data are the aiming
// axis (0 X, 1 Y, 2 Z; by default Z) and the flip switch (off: the negative axis points at the
// target, as cameras look down their negative Z). Setting the target, the axis or the flip
// sends REFMSG_CHANGE and is undoable; a change of the target node reaches the controller's
// dependents through the controller. Scripts: `$a.lookat = $b` gives `$a` a look-at controller
// when its transform controller is none and aims it at `$b`; `.axis` and `.flip` of the
// controller.

#include "sdk/control.h"
#include "sdk/fp.h"

class INode;

inline constexpr Class_ID LOOKAT_CONTROL_CLASS_ID{0x2006, 0};
constexpr int LOOKAT_TARGET_REF = 0;

// The look-at controller's own operations, answered by GetInterface(LOOKAT_CONTROL_INTERFACE).
inline constexpr Interface_ID LOOKAT_CONTROL_INTERFACE{0x4c4f4f4b, 0x41542020};

class ILookAtControl : public BaseInterface {
public:
    Interface_ID GetID() override { return LOOKAT_CONTROL_INTERFACE; }
    virtual INode* GetTarget() = 0;
    // Null clears the target. Refused (FALSE) for the controller's own node and for a node
    // whose transform depends on it (a child of it), which would aim the node at itself.
    virtual BOOL SetTarget(INode* target) = 0;
    virtual int GetAxis() = 0;
    // FALSE for an axis outside 0..2 (nothing changes).
    virtual BOOL SetAxis(int axis) = 0;
    virtual BOOL GetFlip() = 0;
    virtual void SetFlip(BOOL flip) = 0;
};

// The look-at interface of an animatable, or null when it is no look-at controller.
inline ILookAtControl* GetLookAtInterface(Animatable* anim) {
    return anim ? static_cast<ILookAtControl*>(anim->GetInterface(LOOKAT_CONTROL_INTERFACE))
                : nullptr;
}
