// Runs the reference host as a process of its own, as a person or a script
// would, and collects its exit status and output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#if !defined(_WIN32)
#include <sys/types.h>
#endif

struct ToolRun {
    int exitCode = -1;
    std::string out;  // standard output, line ends as "\n"
    std::string err;  // standard error, likewise

    nlohmann::json Json() const { return nlohmann::json::parse(out); }
};

// Runs serialkiv-host from beside this program with `arguments`; its
// output goes through the files `name`.out and `name`.err in `scratch`, so
// that runs at once name theirs apart.
// Arguments are UTF-8, as the tool takes them.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
                const std::string& name = "tool");

// The serialkiv-host beside this program, and a run of a copy of it placed
// elsewhere, likewise.
std::string ToolProgram();
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& scratch, const std::string& name = "tool");

#if !defined(_WIN32)
// The two halves of a run, for a test that acts on the process in
// between: starts serialkiv-host from beside this program with its output
// into `out` and `err`, and this program's environment with `settings`
// ("LC_ALL=C.UTF-8") in place of those of the same names; then waits for it
// and gives its exit status (128 and the signal's number when a signal
// ended it).
pid_t StartTool(const std::vector<std::string>& arguments, const std::filesystem::path& out,
                const std::filesystem::path& err, const std::vector<std::string>& settings = {});
int WaitForTool(pid_t child);

// RunTool with environment settings as StartTool takes them.
ToolRun RunToolWith(const std::vector<std::string>& settings, const std::vector<std::string>& arguments,
                    const std::filesystem::path& scratch);
#endif
