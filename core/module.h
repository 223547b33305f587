#pragma once
// The plug-in's module handle.

#include "sdk/maxtypes.h"

// Null until the library entry stores it. Every string and dialog is loaded through it, and
// every class descriptor answers it.
extern HINSTANCE hInstance;
