#pragma once
// List controllers: a controller that combines a list of sub-controllers of its own kind, with
// one active entry and a name per entry.

#include "sdk/control.h"
#include "sdk/fp.h"

inline constexpr Interface_ID LIST_CONTROL_INTERFACE{0x444e7687, 0x722e6e36};

// The host's position, rotation and scale list controllers (superclasses 0x900B, 0x900C, 0x900D).
inline constexpr Class_ID POSITION_LIST_CLASS_ID{0x4b4b1002, 0};
inline constexpr Class_ID ROTATION_LIST_CLASS_ID{0x4b4b1003, 0};
inline constexpr Class_ID SCALE_LIST_CLASS_ID{0x4b4b1004, 0};

// Answered by GetInterface(LIST_CONTROL_INTERFACE) of a list controller. Entry indices are
// 0-based; out-of-range indices are ignored (null and "" when read).
class IListControl : public FPMixinInterface {
public:
    virtual int GetListCount() = 0;
    virtual int GetActive() = 0;
    virtual void SetActive(int index) = 0;
    virtual WStr GetName(int index) = 0;
    virtual void SetName(int index, const WStr& name) = 0;
    virtual Control* GetSubCtrl(int index) = 0;
    virtual void DeleteItem(int index) = 0;
    // Takes entry index out of the list and keeps it (with its name) for PasteItem; a
    // controller cut earlier and not pasted is released.
    virtual void CutItem(int index) = 0;
    // Inserts the entry cut last at index (clamped to the list); nothing when none is kept.
    virtual void PasteItem(int index) = 0;
};
