#pragma once
// The macro recorder: while enabled, the host writes a line of script for each user action it
// performs (`max modify mode`, object creation in the viewports, ...). Disabled at start-up.

#include <string>
#include <vector>

#include "sdk/maxtypes.h"

class MacroRecorder {
public:
    virtual ~MacroRecorder() = default;
    virtual BOOL Enabled() = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    // Records one line of script for a user action; nothing while disabled.
    virtual void EmitScript(const wchar_t* line) = 0;
};

namespace host::test {
// The lines recorded since the last clear, oldest first.
const std::vector<std::wstring>& MacroRecorderLog();
// Forgets the lines and disables the recorder.
void ResetMacroRecorder();
} // namespace host::test
