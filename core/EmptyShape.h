#pragma once
// The placeholder shape: stands in for a referenced node's shape object while the referenced
// content is out of the scene (saving, unloading).

#include "core/classids.h"
#include "sdk/object.h"

class ClassDesc2;

// Derives from GeomObject with the shape superclass until the host's ShapeObject is built.
class EmptyShape : public GeomObject {
public:
    SClass_ID SuperClassID() override { return SCLASS_SHAPE; }
    Class_ID ClassID() override { return EMPTYSHAPE_CLASS_ID; }
};

ClassDesc2* GetEmptyShapeDesc();
