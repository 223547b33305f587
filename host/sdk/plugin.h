#pragma once
// Plug-in loading. A plug-in is a shared library (*.dlo) exporting these C functions:
//
//   required  const wchar_t* LibDescription();
//             int LibNumberClasses();
//             ClassDesc* LibClassDesc(int i);
//             ULONG LibVersion();               // must equal host::kLibraryVersion
//   optional  BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);  // 1 attach, 0 detach
//             int LibInitialize();              // 0 = failed, the plug-in is not loaded
//             int LibShutdown();
//             ULONG CanAutoDefer();             // 0 = load at start-up
//             const host::ResourceTable* HostResourceTable();  // strings and dialogs
//
// The host calls them in this order: DllMain(attach), LibVersion, CanAutoDefer, LibNumberClasses,
// LibClassDesc(i) for each i (registering each class), LibInitialize; after every plug-in it
// broadcasts system start-up (0x50). At exit: the shut-down notification (73), then each
// LibShutdown.
//
// Test programs link a plug-in statically and hand its functions to host::LoadPlugin:
//
//     host::PluginExports e;
//     e.name = "Torvanes.dlo";
//     e.LibDescription = &LibDescription; ... e.HostResourceTable = &HostResourceTable;
//     host::LoadPlugin(e);
//     host::BroadcastSystemStartup();
//     ...
//     host::Shutdown();

#include "sdk/maxtypes.h"
#include "sdk/resources.h"

#include <string>
#include <vector>

class ClassDesc;

#define HOST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

// The library entry asks not to be called for thread attach and detach (nothing to do here: the
// stand-in starts no threads).
BOOL DisableThreadLibraryCalls(HINSTANCE module);

// The full path of a loaded plug-in's library file, as a plug-in finds the files installed beside
// it. Copies at most size - 1 characters and a terminator into buffer and answers the number of
// characters copied without the terminator; a path that does not fit is cut and size is
// answered. 0 for an unknown module, a module without a file (a statically linked plug-in
// loaded without PluginExports::path), a null buffer or a size of 0.
DWORD GetModuleFileNameW(HINSTANCE module, wchar_t* buffer, DWORD size);

namespace host {

struct PluginExports {
    std::string name; // the file name, used in reports
    // The library file; for a statically linked plug-in, the file it stands for (may be empty).
    // GetModuleFileNameW answers it.
    std::string path;
    BOOL (*DllMain)(HINSTANCE, DWORD, void*) = nullptr;
    const wchar_t* (*LibDescription)() = nullptr;
    int (*LibNumberClasses)() = nullptr;
    ClassDesc* (*LibClassDesc)(int) = nullptr;
    ULONG (*LibVersion)() = nullptr;
    int (*LibInitialize)() = nullptr;
    int (*LibShutdown)() = nullptr;
    ULONG (*CanAutoDefer)() = nullptr;
    ResourceTableProc HostResourceTable = nullptr;
};

struct PluginLoadResult {
    std::string name; // file name
    bool loaded = false;
    std::string reason; // why it was not loaded; empty when loaded
    HINSTANCE module = nullptr;
};

// Loads one statically linked plug-in in the host's order. A failure leaves nothing registered.
PluginLoadResult LoadPlugin(const PluginExports& exports);
// Loads one plug-in file with dlopen.
PluginLoadResult LoadPluginFile(const std::string& path);
// Loads every *.dlo of the folder in name order, then broadcasts system start-up. A plug-in that
// fails is reported in the results and the others still load.
std::vector<PluginLoadResult> LoadPluginFolder(const std::string& dir);
// Broadcasts system start-up (0x50) once after the plug-ins are loaded.
void BroadcastSystemStartup();
// Broadcasts shut-down (73), calls each loaded plug-in's LibShutdown and library exit, and
// forgets the plug-ins and their classes (their libraries stay mapped).
void Shutdown();

struct LoadedPlugin {
    std::string name;
    std::wstring description;
    int numClasses = 0;
    HINSTANCE module = nullptr;
};
std::vector<LoadedPlugin> LoadedPlugins();

} // namespace host
