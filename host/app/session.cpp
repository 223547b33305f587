#include "app/session.h"

#include "maxscript/ini_file.h"
#include "maxscript/maxscript.h"
#include "qt/qtbridge.h"
#include "qt/windowimage.h"
#include "sdk/fpscript.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/plugin.h"
#include "sdk/sceneevents.h"
#include "sdk/scenehost.h"
#include "sdk/scriptwrap.h"
#include "sdk/slateeditor.h"
#include "sdk/textconv.h"
#include "sdk/uirecorder.h"
#include "sdk/wstr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

namespace maxhost {
namespace {

// The options with every path made absolute: the host then works in the work folder.
host::HostOptions Absolute(host::HostOptions options) {
    auto fix = [](std::filesystem::path& p) {
        if (!p.empty()) p = std::filesystem::absolute(p);
    };
    fix(options.pluginDir);
    fix(options.iniFile);
    fix(options.answersFile);
    fix(options.workDir);
    fix(options.freshWorkDir);
    fix(options.windowImagesDir);
    for (auto& script : options.scripts)
        fix(script);
    return options;
}

// Marks a folder that maxhost made for work, so that only such folders are ever emptied.
constexpr const char* kWorkMarker = ".maxhost-work";

// Makes `dir` an empty work folder. A folder that holds anything but was not made by maxhost is
// left alone: a mistyped path must not empty someone's folder.
bool PrepareFreshWork(const std::filesystem::path& dir) {
    std::error_code error;
    const bool exists = std::filesystem::exists(dir, error);
    if (exists && !std::filesystem::is_empty(dir, error) &&
        !std::filesystem::exists(dir / kWorkMarker, error)) {
        std::fprintf(stderr,
                     "maxhost: %s is not empty and was not made by --fresh-work; not emptying it\n",
                     dir.c_str());
        return false;
    }
    std::filesystem::create_directories(dir, error);
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error))
        std::filesystem::remove_all(it->path(), error);
    if (!error) std::ofstream(dir / kWorkMarker).close();
    if (error) {
        std::fprintf(stderr, "maxhost: cannot prepare the work folder %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

// The "Undo levels" preference, where the host's INI file keeps it ([Scene Undo] Levels).
void ReadUndoLevels() {
    const std::optional<std::wstring> levels =
        maxscript::detail::ReadIniValue(maxscript::GetMaxIniFile(), L"Scene Undo", L"Levels");
    if (!levels) return;
    try {
        host::SetUndoLevels(std::stoi(*levels));
    } catch (const std::exception&) {
        // Not a number: the default stays.
    }
}

bool StartUp(const host::HostOptions& options) {
    if (!options.freshWorkDir.empty() && !PrepareFreshWork(options.freshWorkDir)) return false;
    if (!options.workDir.empty()) {
        std::error_code error;
        std::filesystem::current_path(options.workDir, error);
        if (error) {
            std::fprintf(stderr, "maxhost: cannot enter the work folder %s: %s\n",
                         options.workDir.c_str(), error.message().c_str());
            return false;
        }
    }
    if (!options.iniFile.empty()) maxscript::SetMaxIniFile(options.iniFile);
    ReadUndoLevels();
    // Every dialog and message box is printed where the listener prints, as it closes.
    host::ui::SetPrinter(
        [](const std::wstring& text) { maxscript::Listener().puts(text + L"\n"); });
    if (!options.answersFile.empty()) {
        try {
            host::ui::LoadAnswers(options.answersFile.string());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "maxhost: %s\n", e.what());
            return false;
        }
    }
    host::InstallScriptBridge();
    // The host's own editors that plug-ins reach by interface id.
    host::InstallNodeMaterialEditor();
    // The scene starts in the modes and folder the command line asks for.
    GetCOREInterface()->SetQuietMode(options.quiet ? TRUE : FALSE);
    GetCOREInterface()->SetNetworkRenderServer(options.networkServer ? TRUE : FALSE);
    // The working folder is the project folder and its scenes folder alike.
    const WStr working(host::FromUtf8(std::filesystem::current_path().string()));
    host::SetProjectFolder(working);
    host::SetDir(APP_SCENE_DIR, working);
    for (const host::PluginLoadResult& r : host::LoadPluginFolder(options.pluginDir.string())) {
        if (!r.loaded)
            std::fprintf(stderr, "maxhost: plug-in %s not loaded: %s\n", r.name.c_str(),
                         r.reason.c_str());
    }
    return true;
}

// The host is idle again after a script or listener input, as after any user action: what
// waits for the idle point is delivered. A failure there is reported like a script's.
void Idle() {
    try {
        host::ProcessEvents();
    } catch (const MAXException& e) {
        maxscript::ReportError(
            maxscript::ScriptError(maxscript::ErrorKind::Runtime, e.message.str()));
    } catch (const std::exception& e) {
        maxscript::ReportError(
            maxscript::ScriptError(maxscript::ErrorKind::Runtime, host::FromUtf8(e.what())));
    }
}

// Runs one script file; answers false after an uncaught error (already reported).
bool RunScript(const std::filesystem::path& path) {
    try {
        return maxscript::RunFile(path);
    } catch (const MAXException& e) {
        maxscript::ReportError(
            maxscript::ScriptError(maxscript::ErrorKind::Runtime, e.message.str()));
    } catch (const std::exception& e) {
        maxscript::ReportError(
            maxscript::ScriptError(maxscript::ErrorKind::Runtime, host::FromUtf8(e.what())));
    }
    return false;
}

// Whether the error only says that the text stopped before its end (an open block or an
// unfinished expression): the listener then reads on.
bool EndsTooEarly(const maxscript::ScriptError& e) {
    return e.Kind() == maxscript::ErrorKind::Syntax &&
           e.Message().rfind(L"at end of script", 0) == 0;
}

// Runs listener input; answers false when it needs more lines.
bool RunListenerInput(const std::wstring& text, bool atEnd) {
    try {
        maxscript::Value v = maxscript::Execute(text);
        maxscript::Listener().puts(v.Print() + L"\n");
    } catch (const maxscript::ScriptError& e) {
        if (!atEnd && EndsTooEarly(e)) return false;
        maxscript::ReportError(e);
    } catch (const std::exception& e) {
        maxscript::ReportError(
            maxscript::ScriptError(maxscript::ErrorKind::Runtime, host::FromUtf8(e.what())));
    }
    Idle();
    return true;
}

// The listener: each line of standard input is run and its value printed; a line that leaves a
// block or an expression open is run together with the lines that complete it.
void RunListener() {
    std::wstring pending;
    std::string line;
    while (std::getline(std::cin, line)) {
        pending += host::FromUtf8(line) + L"\n";
        if (RunListenerInput(pending, false)) pending.clear();
    }
    if (!pending.empty()) RunListenerInput(pending, true);
}

// The end of the host, in its order: the shut-down notification and the plug-ins' shut-down
// while their windows still exist, then the main window with every window parented to it, then
// Qt itself.
void ShutDownHost() {
    host::Shutdown();
    host::qt::Shutdown();
}

} // namespace

int RunSession(const host::HostOptions& given) {
    const host::HostOptions options = Absolute(given);
    host::Options() = options;
    host::qt::SetGuiMode(options.gui);
    if (!StartUp(options)) {
        ShutDownHost();
        return 2;
    }
    int status = 0;
    try {
        if (options.scripts.empty()) {
            RunListener();
        } else {
            for (const auto& script : options.scripts) {
                const bool ran = RunScript(script);
                Idle();
                if (!ran) {
                    status = 1;
                    break;
                }
            }
        }
    } catch (const maxscript::QuitRequest& quit) {
        // quitMax: the remaining scripts do not run.
        status = quit.exitCode;
    }
    if (!options.windowImagesDir.empty())
        host::qt::SaveAllWindowImages(QString::fromStdString(options.windowImagesDir.string()));
    if (options.gui) host::qt::RunUntilNoWindowIsVisible();
    maxscript::Listener().flush();
    ShutDownHost();
    return status;
}

} // namespace maxhost
