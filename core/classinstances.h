#pragma once
// Every live animatable of a class, in the host's enumeration order.

#include "sdk/animatable.h"
#include "sdk/tab.h"

using AnimatableTab = Tab<Animatable*>;

// Animatables whose superclass is sc.
AnimatableTab GetClassInstances(SClass_ID sc);
// Animatables whose superclass is sc and whose Class_ID is cls.
AnimatableTab GetClassInstances(SClass_ID sc, Class_ID cls);
