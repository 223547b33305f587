#pragma once
// The timing lines that loads and unloads write to the MAXScript listener while "PrintTimes"
// is on.

#include "sdk/timer.h"

// A stopwatch on the host's performance counter.
class OperationTimer {
public:
    OperationTimer() { Start(); }
    void Start() { QueryPerformanceCounter(&start_); }
    double Seconds() const {
        LARGE_INTEGER now;
        LARGE_INTEGER frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart
                   ? static_cast<double>(now.QuadPart - start_.QuadPart) / frequency.QuadPart
                   : 0.0;
    }

private:
    LARGE_INTEGER start_{};
};
