// The host's user-interface scale and colours, fixed unless a test sets them.

#include "recorder.h"
#include "sdk/ui.h"

#include <map>

namespace host::ui::detail {

namespace {

struct Appearance {
    float scale = 1.0f;
    std::map<int, Point3> colours;
};

Appearance& TheAppearance() {
    static Appearance* appearance = new Appearance;
    return *appearance;
}

// Every colour not set by a test; distinct channels show a mixed-up red and blue.
constexpr Point3 kDefaultColour{0.25f, 0.5f, 0.75f};

} // namespace

void ResetAppearance() {
    TheAppearance() = {};
}

} // namespace host::ui::detail

using host::ui::detail::TheAppearance;

Point3 GetUIColor(int which) {
    const auto& colours = TheAppearance().colours;
    auto found = colours.find(which);
    return found == colours.end() ? host::ui::detail::kDefaultColour : found->second;
}

float MaxSDK::GetUIScaleFactor(int) {
    return TheAppearance().scale;
}

namespace host::test {

void SetUIScaleFactor(float factor) {
    TheAppearance().scale = factor;
}

void SetUIColor(int which, float r, float g, float b) {
    TheAppearance().colours[which] = Point3(r, g, b);
}

} // namespace host::test
