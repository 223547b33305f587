// Showing a material's map in the viewports: the material's active map, and the log of the
// calls that set it.

#include "sdk/texturedisplay.h"

#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "src/events/nodeevents.h"

namespace host {
namespace {

std::vector<TextureDisplayCall>& Log() {
    static std::vector<TextureDisplayCall> log;
    return log;
}

void Record(bool activate, Texmap* map, Mtl* mtl, int subNum, bool applied) {
    Log().push_back({activate, map ? std::wstring(map->GetName().data()) : std::wstring(),
                     mtl ? std::wstring(mtl->GetName().data()) : std::wstring(), subNum, applied});
}

const bool hookAdded = (detail::AddSceneClearingHook(ClearTextureDisplayLog), true);

} // namespace

const std::vector<TextureDisplayCall>& TextureDisplayLog() {
    return Log();
}

void ClearTextureDisplayLog() {
    Log().clear();
}

} // namespace host

void Interface::ActivateTexture(Texmap* map, Mtl* mtl, int subNum) {
    const bool apply = map && mtl;
    if (apply) mtl->SetActiveTexmap(map);
    host::Record(true, map, mtl, subNum, apply);
}

void Interface::DeActivateTexture(Texmap* map, Mtl* mtl, int subNum) {
    // Only the map the material shows is taken away.
    const bool apply = map && mtl && mtl->GetActiveTexmap() == map;
    if (apply) mtl->SetActiveTexmap(nullptr);
    host::Record(false, map, mtl, subNum, apply);
}
