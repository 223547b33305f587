#pragma once
// Colour values of scripts: `color r g b [a]`, channels 0..255 as properties r, g, b, a.

#include "maxscript/value.h"
#include "sdk/color.h"

namespace host::script {

// A script colour from channels in 0..255.
maxscript::Value MakeColorValue(float r, float g, float b, float a = 255.0f);
// A host colour (0..1) from a script colour or a point [r,g,b] (0..255); a conversion error for
// anything else.
Color ToColor(const maxscript::Value& v);
AColor ToAColor(const maxscript::Value& v);
maxscript::Value FromColor(const Color& c);
maxscript::Value FromAColor(const AColor& c);

void InstallColorConstructor();

} // namespace host::script
