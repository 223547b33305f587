#pragma once
// The plug-in library's entry points: the library entry and the exports the host calls, in the
// order it calls them, and the one start-up callback they register.

#include "core/module.h"
#include "sdk/plugin.h"

class ClassDesc;
struct NotifyInfo;

// For process attach: stores the module handle (hInstance) and turns off thread calls. Always TRUE.
HOST_PLUGIN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);
// String 1 ("Torvanes Node") in the shared string buffer; null without module handle.
HOST_PLUGIN_EXPORT const wchar_t* LibDescription();
// 53: the number of rows of the class table.
HOST_PLUGIN_EXPORT int LibNumberClasses();
// The descriptor of row i of the class table; null outside 0..52.
HOST_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i);
// The library-version value of the host release the build targets.
HOST_PLUGIN_EXPORT ULONG LibVersion();
// Registers OnSystemStartup for the host's start-up notification; answers 1.
HOST_PLUGIN_EXPORT int LibInitialize();
// Answers 1 and leaves every callback registered.
HOST_PLUGIN_EXPORT int LibShutdown();
// 0: the host loads the library at start-up, never later on demand.
HOST_PLUGIN_EXPORT ULONG CanAutoDefer();

// Registers the file-open callbacks that raise and clear the file-open-in-progress flag; they
// stay registered until the host ends.
void OnSystemStartup(void* param, NotifyInfo* info);
