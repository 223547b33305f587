#include "core/animprops.h"

void AddAnimProperty(Animatable* anim, AnimProperty* prop) {
    anim->aprops.Append(1, &prop);
}

AnimProperty* FindAnimProperty(Animatable* anim, DWORD id) {
    const int i = anim->aprops.FindProperty(id);
    return i < 0 ? nullptr : anim->aprops[i];
}

bool RemoveAnimProperty(Animatable* anim, AnimProperty* prop) {
    AnimPropertyList& list = anim->aprops;
    bool removed = false;
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (list[i] != prop) continue;
        list.Delete(i, 1);
        removed = true;
    }
    // The same property may have been listed more than once: it is deleted only once.
    if (removed && !prop->DontDelete()) delete prop;
    return removed;
}
