#pragma once
// The user guide: an HTML page installed beside the plug-in's library, which the manager
// window's Help and the About box's link open. The guide ships with the plug-in; no page of it
// is on line.

#include "sdk/wstr.h"

// The page's file name, the same in the sources (docs/) and beside the library.
inline constexpr const wchar_t* kUserGuideFileName = L"TorvanesGuide.html";

// The page's path: the folder of the plug-in's library file, as the host reports it for the
// plug-in's module handle, joined with the page's file name. Empty when the host knows no file
// for the module.
WStr UserGuidePath();
// The page's file:// address (FileUrl of the path); empty when the path is.
WStr UserGuideAddress();
