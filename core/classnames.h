#pragma once
// The class names of the plug-in's own objects. The lookup reads the plug-in's class table,
// which sits above every layer that asks for a name: the table hands its rows here when the
// library loads (static initialisation, before the host calls the first export), so the classes
// below it never include it.

#include "sdk/wstr.h"

class Animatable;
class ClassDesc2;

// The descriptor of row i of the class table; null outside it.
using TorvanesClassRow = ClassDesc2* (*)(int i);

// Hands the class table's rows to the lookup: rows 0..count-1 of row.
void SetTorvanesClassRows(TorvanesClassRow row, int count);

// The class name of one of the plug-in's own objects: the text of its row in the class table
// (its descriptor's ClassName); empty for a class the table does not hold, and before the table
// has handed its rows over. The plug-in's classes answer it from GetClassName, so that host
// diagnostics and default node names name the class.
WStr TorvanesClassName(const Animatable* anim);
