#pragma once
// The class table: the 53 classes the plug-in registers with the host, by fixed index (the
// argument of LibClassDesc). Each class's descriptor is a static instance beside the class,
// reached through its Get<Class>Desc function.

#include "sdk/wstr.h"

class Animatable;
class ClassDesc2;

constexpr int NumTorvanesClasses = 53;

// The descriptor of row i; null outside 0..52.
ClassDesc2* GetTorvanesClassDesc(int i);

// Descriptors of the placeholder objects and of the reference holder.
ClassDesc2* GetEmptyBaseObjectDesc();
ClassDesc2* GetEmptyControllerDesc();
ClassDesc2* GetRefHolderDesc();
ClassDesc2* GetEmptyShapeDesc();

// The class name of one of the plug-in's own objects: the text of its row in the class table
// (its descriptor's ClassName); empty for a class the table does not hold. The plug-in's
// classes answer it from GetClassName, so that host diagnostics and default node names name
// the class.
WStr TorvanesClassName(const Animatable* anim);
