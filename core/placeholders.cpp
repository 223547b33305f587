#include "core/placeholders.h"

#include "core/EmptyBaseObject.h"
#include "core/EmptyShape.h"
#include "sdk/interface.h"

Object* CreatePlaceholderObject(Object* obj) {
    if (obj && obj->SuperClassID() == SCLASS_SHAPE) return new EmptyShape();
    return new EmptyBaseObject();
}

Control* CreateDefaultController(SClass_ID superClassID, Class_ID classID) {
    SClass_ID sclass = superClassID;
    switch (superClassID) {
    case SCLASS_CTRL_FLOAT:
        classID = FLOAT_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_POINT3:
        classID = POINT3_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_MATRIX3:
        classID = PRS_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_POSITION:
        classID = POSITION_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_ROTATION:
        classID = ROTATION_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_SCALE:
        classID = SCALE_CONTROL_CLASS_ID;
        break;
    case SCLASS_CTRL_POINT4:
        classID = POINT4_CONTROL_CLASS_ID;
        break;
    default:
        sclass = SCLASS_CTRL_POINT4;
        break;
    }
    return static_cast<Control*>(GetCOREInterface()->CreateInstance(sclass, classID));
}
