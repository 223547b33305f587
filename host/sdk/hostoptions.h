#pragma once
// The host application's start-up options: maxhost fills them from its command line; the rest of
// the host reads them (quiet mode, network-render-server mode, the work folder).

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    std::filesystem::path pluginDir;
    std::filesystem::path iniFile;      // empty: the interpreter's default
    std::filesystem::path answersFile;  // dialog answers; empty: every dialog takes its default
    std::filesystem::path workDir;      // scene and work folder; empty: the current folder
    std::filesystem::path freshWorkDir; // emptied (or made) at start-up
    bool quiet = false;
    bool networkServer = false;
    bool help = false;
    bool gui = false;                           // Qt on a real display; the seams call Qt itself
    std::filesystem::path windowImagesDir;      // where the visible Qt windows are saved at the end
    std::vector<std::filesystem::path> scripts; // none: read the listener from standard input
};

// The options of this process (defaults until the host application sets them).
HostOptions& Options();

// Reads maxhost's command line (without the program name). Throws std::invalid_argument with a
// message naming the bad argument.
HostOptions ParseCommandLine(const std::vector<std::string>& args,
                             const std::filesystem::path& defaultPluginDir);

// The usage text of maxhost.
const char* CommandLineUsage();

} // namespace host
