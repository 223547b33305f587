#pragma once
// The placeholder geometry object: stands in for a referenced node's object while the referenced
// content is out of the scene (saving, unloading).

#include "core/classids.h"
#include "sdk/object.h"

class ClassDesc2;

class EmptyBaseObject : public GeomObject {
public:
    Class_ID ClassID() override { return EMPTYBASEOBJECT_CLASS_ID; }
};

ClassDesc2* GetEmptyBaseObjectDesc();
