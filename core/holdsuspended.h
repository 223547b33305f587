#pragma once
// Suspends the host's undo holding for one scope: what happens inside lands in no undo step,
// whether the scope is left normally or by an exception.

#include "sdk/hold.h"

class HoldSuspended {
public:
    HoldSuspended() { theHold.Suspend(); }
    ~HoldSuspended() { theHold.Resume(); }
    HoldSuspended(const HoldSuspended&) = delete;
    HoldSuspended& operator=(const HoldSuspended&) = delete;
};
