#pragma once
// The plug-in as the host loads it, for the tests that link its code: loaded once per test
// program through the host's static-link entry, in the host's order, with start-up broadcast.

#include "sdk/maxtypes.h"

// Loads the plug-in on the first call (a failure fails the calling test); answers its module
// handle.
HINSTANCE LoadTorvanes();
