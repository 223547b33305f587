// What the random tests share: maxhost run in a work folder with an argument list (no shell),
// files of the work folder, and option values.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace model {

// The programs and the work folder of a run.
struct Host {
    std::string maxhost, plugins;
    std::filesystem::path work;
};

// The options every random test takes.
struct RunOptions : Host {
    unsigned seed = 1;
    int steps = 300;
    std::vector<std::string> without; // kinds of steps left out
};

// Reads --maxhost, --plugins, --work, --seed, --steps and --without into `o`, and hands any other
// option to `other` with a reader of its value; an option `other` does not take (it answers
// false) ends the run with `usage`, as does a run without the programs and the work folder.
using OptionValue = std::function<std::string()>;
void ParseOptions(int argc, char** argv, RunOptions& o,
                  const std::function<bool(const std::string&, const OptionValue&)>& other,
                  const std::string& usage);

// Prints the report of a step that differs from what the user expects: the steps so far, the
// differences and the step's listener lines (the cause and replay lines are the caller's).
void ReportDifference(unsigned seed, int step, const std::string& script, int status,
                      const std::vector<std::string>& history, const std::vector<std::string>& diff,
                      const std::vector<std::string>& listener);

// Prints "<program>: what" and ends the run with status 2.
[[noreturn]] void Fail(const std::string& what);

// Runs maxhost with the plug-ins, in the work folder, with its output in `out`; answers the
// exit status (128 + the signal of a process that was killed).
int RunMaxhost(const Host& host, const std::vector<std::string>& args,
               const std::filesystem::path& out);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// An option's value: a comma-separated list, or a number.
std::vector<std::string> Names(const std::string& commaSeparated);
unsigned long Number(const std::string& text);

// The name failures are printed under (the program's).
void SetProgramName(const std::string& name);

} // namespace model
