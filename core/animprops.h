#pragma once
// Properties attached to animatables: the host's per-animatable list of AnimProperty pointers.

#include "sdk/animatable.h"

// Appends prop to the end of anim's list without looking for one of the same id (callers look
// first with FindAnimProperty).
void AddAnimProperty(Animatable* anim, AnimProperty* prop);
// The first property of anim's list whose id is id, or null.
AnimProperty* FindAnimProperty(Animatable* anim, DWORD id);
// Removes every entry of anim's list that is prop (by address), then deletes prop once unless
// it answers that it must not be deleted. True when at least one entry was removed; a property
// that is not attached is neither removed nor deleted.
bool RemoveAnimProperty(Animatable* anim, AnimProperty* prop);
