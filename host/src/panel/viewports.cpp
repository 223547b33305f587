// The viewports: the stand-in draws nothing, it notes every request to draw.

#include "sdk/interface.h"

namespace host::test {
namespace {
std::vector<ViewRedraw>& Redraws() {
    static auto* redraws = new std::vector<ViewRedraw>();
    return *redraws;
}
} // namespace

const std::vector<ViewRedraw>& ViewRedraws() {
    return Redraws();
}

void ClearViewRedraws() {
    Redraws().clear();
}
} // namespace host::test

void Interface::RedrawViews(TimeValue t, DWORD vpFlags, ReferenceTarget*) {
    host::test::Redraws().push_back({t, vpFlags});
}
