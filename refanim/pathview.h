#pragma once
// The path view: the system's own view of an animatable's children, in which every record path
// is written and resolved.
//
// Index 0 of every level is the custom-attribute container ("CAC"); a host sub-animatable i is
// path index i + 1. Beyond the host's sub-animatables the view adds pseudo levels (a node's
// controllers and objects, the modifiers of a stack counted from the bottom, the parameter
// blocks after the sub-animatables, the items of a parameter-block table) and hides some host
// sub-animatables. tabIndex is -1 except on the item level of a second-generation block's table
// parameter, where it is that parameter's index and the path index is the item index.

#include "sdk/animatable.h"
#include "sdk/wstr.h"

// How many path sub-animatables a (under parent) has.
int NumPathSubAnims(Animatable* a, Animatable* parent, int tabIndex);
// Path sub-animatable index of a and its path name (may be null, with a name or the empty
// name). One case leaves name as it was: callers that compare names keep one buffer.
Animatable* GetPathSubAnim(Animatable* a, Animatable* parent, int index, WStr& name, int tabIndex);
// The same sub-animatable without its name, which costs more to make than the place to find.
Animatable* GetPathSubAnim(Animatable* a, Animatable* parent, int index, int tabIndex);
// The index whose path name equals name, trying hint first; -1 (found null) when none.
int FindPathSubAnim(Animatable** found, Animatable* a, Animatable* parent, int hint,
                    const WStr& name, int tabIndex);
// The host's localized name of a's sub-animatable index.
WStr GetSubAnimName(Animatable* a, int index);
// The text before the first ':' of name; the whole name when it has none.
WStr NameBeforeColon(const WStr& name);
// Whether some reference of a is set.
BOOL HasAnyReference(Animatable* a);
// Whether a has neither host sub-animatables nor parameter blocks.
BOOL HasNoSubAnims(Animatable* a);
// Whether a answers the list-controller interface.
BOOL IsListController(Animatable* a);
