#include "core/classnames.h"

#include "sdk/animatable.h"
#include "sdk/classdesc.h"

namespace {

// Constant-initialised, so a row handed over during static initialisation is never lost.
TorvanesClassRow classRow = nullptr;
int classCount = 0;

} // namespace

void SetTorvanesClassRows(TorvanesClassRow row, int count) {
    classRow = row;
    classCount = row ? count : 0;
}

WStr TorvanesClassName(const Animatable* anim) {
    if (!anim || !classRow) return WStr();
    // The host's identity queries are not const; asking them changes nothing.
    auto* a = const_cast<Animatable*>(anim);
    const SClass_ID sclass = a->SuperClassID();
    const Class_ID cls = a->ClassID();
    for (int i = 0; i < classCount; ++i) {
        ClassDesc2* cd = classRow(i);
        if (cd && cd->SuperClassID() == sclass && cd->ClassID() == cls) {
            const wchar_t* name = cd->ClassName(); // the shared string buffer: copied at once
            return WStr(name ? name : L"");
        }
    }
    return WStr();
}
