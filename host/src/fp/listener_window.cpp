#include "sdk/mxs.h"

namespace {
// Constant-initialised, so that plug-ins may write to the listener from static constructors.
maxscript::ListenerStream theEditStream;
ListenerWindow theListenerWindow{&theEditStream};
} // namespace

ListenerWindow* const the_listener = &theListenerWindow;
