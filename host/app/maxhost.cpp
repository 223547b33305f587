// maxhost: the stand-in host application. Loads the plug-ins of a folder, then runs MAXScript
// files in one scene, or reads MAXScript from standard input as a listener.

#include "app/session.h"
#include "sdk/hostoptions.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifndef TORVANES_DEFAULT_PLUGIN_DIR
#define TORVANES_DEFAULT_PLUGIN_DIR "plugins"
#endif

int main(int argc, char** argv) {
    host::HostOptions options;
    try {
        options = host::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                         TORVANES_DEFAULT_PLUGIN_DIR);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "maxhost: %s\n%s", e.what(), host::CommandLineUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(host::CommandLineUsage(), stdout);
        return 0;
    }
    return maxhost::RunSession(options);
}
