#pragma once
// The log of Interface::ActivateTexture and DeActivateTexture: every call, in call order, so
// tests see what the plug-in asked the viewports to show. A scene reset empties it.

#include <string>
#include <vector>

class Mtl;
class Texmap;

namespace host {

struct TextureDisplayCall {
    bool activate;    // ActivateTexture (else DeActivateTexture)
    std::wstring map; // the map's name, "" for a null map
    std::wstring mtl; // the material's name, "" for a null material
    int subNum;       // the sub-number passed
    bool applied;     // the call changed what the material shows
};

const std::vector<TextureDisplayCall>& TextureDisplayLog();
void ClearTextureDisplayLog();

} // namespace host
