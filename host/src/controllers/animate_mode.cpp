#include "sdk/classdesc.h"
#include "sdk/control.h"

namespace host {

namespace {
bool animating = false;
} // namespace

bool IsAnimating() {
    return animating;
}

void SetAnimating(bool on) {
    animating = on;
}

Control* NewDefaultController(SClass_ID superClassID) {
    Class_ID id;
    switch (superClassID) {
    case SCLASS_CTRL_FLOAT:
        id = FLOAT_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_POINT3:
        id = POINT3_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_MATRIX3:
        id = PRS_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_POSITION:
        id = POSITION_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_ROTATION:
        id = EULER_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_SCALE:
        id = SCALE_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_POINT4:
        id = POINT4_CONTROL_CLASS_ID;
        break;
    default:
        return nullptr;
    }
    auto* anim = static_cast<Animatable*>(CreateInstance(superClassID, id));
    return dynamic_cast<Control*>(anim);
}

} // namespace host
