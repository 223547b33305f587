#pragma once
// The holder object: keeps a resizable list of references (the referenced content that a saved
// scene must not lose while placeholders stand in for it).

#include "core/classids.h"
#include "sdk/object.h"

class ClassDesc2;

class RefHolder : public GeomObject {
public:
    Class_ID ClassID() override { return REFHOLDER_CLASS_ID; }
};

ClassDesc2* GetRefHolderDesc();
