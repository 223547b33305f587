#pragma once
// The standard cameras, free (FREE_CAMERA_CLASS_ID, object.h) and target (0x1002, 0), through
// the GenCamera interface of numbered slots: six on/off settings, each addressed by its bit.
// A slot's setter sends REFMSG_CHANGE with part PART_CAMERA_SETTINGS and is undoable (undo sends
// it again). Slot 0x02 is an integer that scripts and plug-ins compare with 1; slot 0x10's
// setter takes a second argument (the host's "notify" switch, 1 as plug-ins pass it). The
// field of view is parameter "fov" of the camera's block. kGenCameraSlots maps the slots to the
// script properties (the host's names where they are known, otherwise the stand-in's).

#include "sdk/object.h"

inline constexpr Class_ID TARGET_CAMERA_CLASS_ID{0x1002, 0};
constexpr PartID PART_CAMERA_SETTINGS = 3;

struct GenCameraSlot {
    int bit;
    const wchar_t* scriptName;
};

inline constexpr GenCameraSlot kGenCameraSlots[] = {
    {0x01, L"showCone"},        {0x02, L"showHorizon"}, {0x04, L"clipManually"},
    {0x08, L"orthoProjection"}, {0x10, L"showRanges"},  {0x20, L"mpassEnabled"},
};

class GenCamera : public CameraObject {
public:
    // The slot's value; 0 for an unknown slot.
    virtual int GetCameraSetting(int slot) = 0;
    // Unknown slots are ignored; an unchanged value sends nothing.
    virtual void SetCameraSetting(int slot, int value, int second = 0) = 0;
};

// The camera's GenCamera interface, or null for other objects.
inline GenCamera* AsGenCamera(Animatable* anim) {
    return anim && anim->SuperClassID() == SCLASS_CAMERA &&
                   (anim->ClassID() == FREE_CAMERA_CLASS_ID ||
                    anim->ClassID() == TARGET_CAMERA_CLASS_ID)
               ? dynamic_cast<GenCamera*>(anim)
               : nullptr;
}
