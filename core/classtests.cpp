#include "core/classtests.h"

bool HasInterface1010(Animatable* anim) {
    return anim->GetInterface(ULONG{0x1010}) != nullptr;
}

bool HasInterface1090(Animatable* anim) {
    return anim->GetInterface(ULONG{0x1090}) != nullptr;
}

bool IsStdLightClass(Animatable* anim) {
    const Class_ID cls = anim->ClassID();
    if (cls.PartB() == 0 && cls.PartA() >= 0x1011 && cls.PartA() <= 0x1015) return true;
    return cls == Class_ID(0x32375fcc, 0x0b025cf0) || cls == Class_ID(0x658d4f97, 0x72cd4259);
}

bool IsListedNodeObjectClass(Animatable* anim) {
    const Class_ID cls = anim->ClassID();
    return cls == Class_ID(0xe11, 0) || cls == Class_ID(0x67c1cd47, 0x7782f878) ||
           cls == Class_ID(0x0ee23de9, 0xfa432946);
}
