/*
 * Holds what the random tests share. ParseOptions fills RunOptions from the command line and hands
 * other options to the caller. Fail ends the run under the name given to SetProgramName.
 * RunMaxhost forks and runs maxhost in the work folder, writing its output to a file.
 * ReportDifference prints a step whose result differs. Number and Names read option values, and
 * ReadFile and WriteFile move whole texts.
 */
#include "run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace model {
namespace {

// A function-local static, so SetProgramName can replace the name that every later Fail prints.
std::string& ProgramName() {
    static std::string name = "model_test";
    return name;
}

} // namespace

void SetProgramName(const std::string& name) {
    ProgramName() = name;
}

void Fail(const std::string& what) {
    std::cerr << ProgramName() << ": " << what << "\n";
    std::exit(2);
}

void ParseOptions(int argc, char** argv, RunOptions& o,
                  const std::function<bool(const std::string&, const OptionValue&)>& other,
                  const std::string& usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Reads the argument after the option and moves i past it, so the loop does not treat the
        // value as an option. With "--seed 7", value() answers "7". An option given last, with
        // nothing after it, ends the run.
        const OptionValue value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(arg + " needs a value");
            return argv[++i];
        };
        // Paths are made absolute here because the child process changes into the work folder
        // before it runs maxhost. A relative path would then point inside that folder.
        if (arg == "--maxhost")
            o.maxhost = std::filesystem::absolute(value()).string();
        else if (arg == "--plugins")
            o.plugins = std::filesystem::absolute(value()).string();
        else if (arg == "--work")
            o.work = std::filesystem::absolute(value());
        else if (arg == "--seed")
            o.seed = static_cast<unsigned>(Number(value()));
        else if (arg == "--steps")
            o.steps = static_cast<int>(Number(value()));
        else if (arg == "--without")
            o.without = Names(value());
        else if (!other(arg, value))
            Fail(usage);
    }
    // Checked only after every argument is read, so the options may come in any order.
    if (o.maxhost.empty() || o.plugins.empty() || o.work.empty())
        Fail("--maxhost, --plugins and --work are needed");
}

void ReportDifference(unsigned seed, int step, const std::string& script, int status,
                      const std::vector<std::string>& history, const std::vector<std::string>& diff,
                      const std::vector<std::string>& listener) {
    std::cout << ProgramName() << ": seed " << seed << ", step " << step
              << " differs from what the user expects (" << script << ".ms, status " << status
              << ")\nsteps so far:\n";
    // The steps are numbered from 1 in the report.
    for (size_t i = 0; i < history.size(); ++i)
        std::cout << "  " << i + 1 << " " << history[i] << "\n";
    std::cout << "difference:\n";
    for (const std::string& d : diff)
        std::cout << "  " << d << "\n";
    if (!listener.empty()) std::cout << "listener lines of the step:\n";
    for (const std::string& line : listener)
        std::cout << "  " << line << "\n";
}

int RunMaxhost(const Host& host, const std::vector<std::string>& args,
               const std::filesystem::path& out) {
    // The maxhost path is argv[0], then the plug-ins option, then the caller's arguments.
    std::vector<std::string> all = {host.maxhost, "--plugins", host.plugins};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into `all`, which must stay unchanged until execv.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) Fail("cannot start maxhost");
    // In the child, standard input comes from /dev/null, and standard output and error both go to
    // `out`. If the output file, /dev/null or the work folder cannot be opened, the child exits
    // with 127, which the parent answers as the status.
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (fd < 0 || in < 0 || chdir(host.work.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        // execv does not search PATH, so maxhost must be a path, which ParseOptions makes
        // absolute. A failed exec also gives 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // A wait cut short by a signal is retried; any other error ends the run.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) Fail("lost maxhost");
    // A child killed by signal 9 answers 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) Fail("cannot write " + path.string());
}

// For example, "a,b" gives {"a", "b"}, "" gives an empty list, "a,,b" keeps the empty middle name,
// and a trailing comma adds no empty name.
std::vector<std::string> Names(const std::string& commaSeparated) {
    std::vector<std::string> out;
    std::istringstream list(commaSeparated);
    for (std::string name; std::getline(list, name, ',');)
        out.push_back(name);
    return out;
}

unsigned long Number(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text.c_str(), &end, 10);
    // This rejects empty text, trailing characters and overflow. The bound 0x7fffffff keeps the
    // casts to int and unsigned in range. strtoul turns "-1" into a huge number, which the bound
    // then refuses.
    if (text.empty() || *end || errno || n > 0x7fffffffUL) Fail("not a number: " + text);
    return n;
}

} // namespace model
