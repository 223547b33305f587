#pragma once
// List controllers: a controller that combines a list of sub-controllers of its own kind, with
// one active entry and a name per entry.

#include "sdk/control.h"
#include "sdk/fp.h"

inline constexpr Interface_ID LIST_CONTROL_INTERFACE{0x444e7687, 0x722e6e36};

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
};
