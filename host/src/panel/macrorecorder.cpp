// The macro recorder: an on/off switch and the lines it recorded.

#include "sdk/interface.h"
#include "sdk/macrorec.h"

namespace host {
namespace {

class Recorder final : public MacroRecorder {
public:
    BOOL Enabled() override { return enabled ? TRUE : FALSE; }
    void Enable() override { enabled = true; }
    void Disable() override { enabled = false; }
    void EmitScript(const wchar_t* line) override {
        if (enabled && line) lines.emplace_back(line);
    }

    bool enabled = false;
    std::vector<std::wstring> lines;
};

Recorder& TheRecorder() {
    static Recorder* recorder = new Recorder();
    return *recorder;
}

} // namespace

namespace test {
const std::vector<std::wstring>& MacroRecorderLog() {
    return TheRecorder().lines;
}
void ResetMacroRecorder() {
    TheRecorder().lines.clear();
    TheRecorder().enabled = false;
}
} // namespace test

} // namespace host

MacroRecorder* Interface::GetMacroRecorder() {
    return &host::TheRecorder();
}
