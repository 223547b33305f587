#include "sdk/hostoptions.h"

#include <stdexcept>

namespace host {

HostOptions& Options() {
    static auto* options = new HostOptions();
    return *options;
}

const char* CommandLineUsage() {
    return "usage: maxhost [options] [script.ms ...]\n"
           "Loads the plug-ins, then runs the MAXScript files in one scene, or reads MAXScript\n"
           "lines from standard input when no file is given.\n"
           "  --plugins DIR      load the *.dlo plug-ins of DIR (default: the build's folder)\n"
           "  --ini FILE         the host's INI file (getMAXIniFile)\n"
           "  --quiet            quiet mode\n"
           "  --server           network render server mode\n"
           "  --answers FILE     answers for dialogs and message boxes\n"
           "  --fresh-work DIR   make DIR (or empty one an earlier --fresh-work made) and use it\n"
           "                     as the scene and work folder, with DIR/3dsmax.ini as the INI\n"
           "                     file unless --ini is given\n"
           "  --window-images DIR  at the end of the run, save every visible Qt window as\n"
           "                     DIR/<title>.png with DIR/<title>.png.structure.txt beside it\n"
           "  --gui              show the Qt windows on a display (QT_QPA_PLATFORM or X11;\n"
           "                     e.g. under xvfb-run -a); dialogs and menus wait for a user,\n"
           "                     and after its scripts maxhost runs until no window is visible\n"
           "  --help             this text\n"
           "Scripts may call hostSaveWindowImage <title> <file> to save one visible Qt window\n"
           "the same way (true when saved, false when no such window is visible).\n";
}

HostOptions ParseCommandLine(const std::vector<std::string>& args,
                             const std::filesystem::path& defaultPluginDir) {
    HostOptions options;
    options.pluginDir = defaultPluginDir;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::filesystem::path {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw std::invalid_argument("option " + arg + " needs a value");
            return args[++i];
        };
        if (arg == "--plugins")
            options.pluginDir = value();
        else if (arg == "--ini")
            options.iniFile = value();
        else if (arg == "--answers")
            options.answersFile = value();
        else if (arg == "--fresh-work")
            options.freshWorkDir = value();
        else if (arg == "--window-images")
            options.windowImagesDir = value();
        else if (arg == "--gui")
            options.gui = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--server")
            options.networkServer = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg.size() > 1 && arg[0] == '-')
            throw std::invalid_argument("unknown option " + arg);
        else
            options.scripts.emplace_back(arg);
    }
    if (!options.freshWorkDir.empty()) {
        if (options.iniFile.empty()) options.iniFile = options.freshWorkDir / "3dsmax.ini";
        if (options.workDir.empty()) options.workDir = options.freshWorkDir;
    }
    return options;
}

} // namespace host
