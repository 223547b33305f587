#pragma once
// Reading the plug-in's string table.

#include "resources/resource.h"

// The text of string id, loaded through the module handle into one shared buffer of 512 wide
// characters that the next call (and LibDescription) overwrites: callers copy the text at once.
// Null before the library entry stored the module handle, and for an id without text.
const wchar_t* LoadResourceString(UINT id);
