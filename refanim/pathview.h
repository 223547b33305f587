#pragma once
// The record framework's view of an animatable's children (the path sub-animatables), in which
// record paths are written and resolved.

#include "sdk/animatable.h"
#include "sdk/wstr.h"

int NumPathSubAnims(Animatable* a, Animatable* p, int e);
Animatable* GetPathSubAnim(Animatable* a, Animatable* p, int i, WStr& name, int e);
int FindPathSubAnim(Animatable** x, Animatable* a, Animatable* p, int hint, const WStr& name,
                    int e);
WStr GetSubAnimName(Animatable* a, int i);
BOOL IsListController(Animatable* a);
