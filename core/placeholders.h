#pragma once
// Choosing the placeholder object for an object and the default controller for a controller
// superclass.

#include "sdk/control.h"
#include "sdk/object.h"

// A new EmptyShape for a shape object, a new EmptyBaseObject for anything else (null
// included). The caller owns it until a node or a reference takes it.
Object* CreatePlaceholderObject(Object* obj);

// A new controller of the host's default class for the superclass; an unknown superclass asks
// the host for a point4-superclass controller of classID. Null when the host has no such
// class.
Control* CreateDefaultController(SClass_ID superClassID, Class_ID classID);
