#include "core/windowutil.h"

#include "sdk/ui.h"

void CloseParticleView() {
    constexpr int kMaxAttempts = 10;
    // Windows of other processes are passed over; the search goes on below the last of them.
    HWND after = nullptr;
    for (int attempts = 0; attempts < kMaxAttempts;) {
        HWND window = FindWindowExW(nullptr, after, nullptr, L"Particle View");
        if (!window) return;
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId()) {
            after = window;
            continue;
        }
        ++attempts;
        DestroyWindow(window);
    }
}
