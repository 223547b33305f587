#pragma once
// A plug-in of the tests' own that holds nothing but dialog templates, loaded for the length of
// one test so that dialogs can be made from its module's templates.

#include "sdk/hostversion.h"
#include "sdk/plugin.h"
#include "sdk/resources.h"

namespace uitest {

// Template 700: a dialog of 100 x 50 dialog units with an edit 1023, a button 1 and a static
// text without id. Template 115: the open-file history template as the plug-in has it.
HINSTANCE LoadResourceModule();
// Forgets the module (host::Shutdown).
void UnloadResourceModule();

} // namespace uitest
