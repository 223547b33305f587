#pragma once
// The axis-order interface of the Euler rotation controller, asked with GetInterface (ULONG
// I_EULERCTRL). Orders are the EulerType values (0 = XYZ ... 5 = ZYX); scripts see them 1-based
// as `axisOrder`.

#include "sdk/euler.h"
#include "sdk/maxtypes.h"

constexpr ULONG I_EULERCTRL = 0x1380;

class IEulerControl {
public:
    virtual ~IEulerControl() = default;
    // The axis order the angles apply in.
    virtual int GetOrder() = 0;
    // A new order keeps the three angles (the rotation changes), is undoable, and tells the
    // dependents that the controller's structure changed (258). Unknown orders are refused.
    virtual bool SetOrder(int order) = 0;
};
