/*
 * Runs a program as a child process with its standard output and error sent to two files, and
 * returns its exit code with both texts. RunProgram names the files, starts the child through
 * Spawn on Windows or StartProgram elsewhere, and leaves the reading to Collect once the child has
 * ended. Outside Windows, StartTool and WaitForTool offer the two halves apart, so that a caller
 * can act on the child while it runs. Runs share nothing but the scratch folder, so runs at once
 * need different names or folders.
 */
#include "tool_process.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <stdexcept>

#include "module_loader.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace {

// Carriage returns go, so that expected texts are the same on every platform. A file that cannot
// be opened reads as empty text, not as an error.
std::string ReadWithoutCarriageReturns(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    std::erase(content, '\r');
    return content;
}

#if defined(_WIN32)

// One argument as the C runtime of the child splits its command line.
std::string Quoted(const std::string& argument) {
    // An empty argument still gets its quotes: bare, it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. One backslash and a quote become three
        // backslashes and a quote (2 * 1 + 1); one backslash before a letter stays one.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled; otherwise the last one
    // would escape it.
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

std::wstring Wide(const std::string& utf8) {
    // With a length of -1 the size counts the terminating null, which pop_back removes below. A
    // failed conversion gives size 0, hence one character, and so an empty result.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    wide.pop_back();
    return wide;
}

HANDLE InheritableFile(const std::filesystem::path& path) {
    // The TRUE makes the handle inheritable; without it the child could not write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file = CreateFileA(path.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + path.string());
    return file;
}

int Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& out,
          const std::filesystem::path& err) {
    std::string commandLine = Quoted(program);
    for (const std::string& argument : arguments) commandLine += " " + Quoted(argument);
    // The wide line, so that every argument reaches the tool whole.
    std::wstring wideLine = Wide(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = InheritableFile(out);
    startup.hStdError = InheritableFile(err);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The TRUE
    // after the two null pointers lets the child inherit the output handles.
    const BOOL started = CreateProcessW(Wide(program).c_str(), wideLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    // The child has its own copies by now. Closing comes before the check so that a failed start
    // releases the files too.
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) throw std::runtime_error("cannot start " + program);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

constexpr const char* kToolFile = "\\serialkiv-host.exe";

#else

constexpr const char* kToolFile = "/serialkiv-host";

#endif

#if !defined(_WIN32)

// The compared prefix includes the equals sign: "A=1" matches "A=2" but not "AB=2". A setting must
// contain one, since npos + 1 is 0 and the empty prefix would match every entry.
bool SetsSameName(const std::string& setting, const char* entry) {
    const std::size_t equals = setting.find('=');
    return std::string_view(entry).starts_with(std::string_view(setting).substr(0, equals + 1));
}

// The argument and environment arrays only borrow the strings' characters, and each ends with a
// null pointer. Inherited entries that a setting replaces are left out, so no name appears twice
// on their account.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& out, const std::filesystem::path& err,
                   const std::vector<std::string>& settings) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::none_of(settings.begin(), settings.end(), [&](const std::string& setting) { return SetsSameName(setting, *entry); }))
            environment.push_back(*entry);
    for (const std::string& setting : settings) environment.push_back(const_cast<char*>(setting.c_str()));
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child, as descriptors 1 and 2; the parent's own output is
    // untouched.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so anything but 0 means that no child was
    // started.
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    return child;
}

#endif

}  // namespace

std::string ToolProgram() { return ProgramDirectory() + kToolFile; }

#if !defined(_WIN32)

// Returns while the child still runs. The caller passes the pid to WaitForTool, which also reaps
// the process.
pid_t StartTool(const std::vector<std::string>& arguments, const std::filesystem::path& out,
                const std::filesystem::path& err, const std::vector<std::string>& settings) {
    return StartProgram(ToolProgram(), arguments, out, err, settings);
}

int WaitForTool(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives 128 plus the signal's number, as shells do: SIGKILL, 9,
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

namespace {

ToolRun Collect(int exitCode, const std::filesystem::path& out, const std::filesystem::path& err) {
    return {exitCode, ReadWithoutCarriageReturns(out), ReadWithoutCarriageReturns(err)};
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& scratch, const std::string& name) {
    return RunProgram(ToolProgram(), arguments, scratch, name);
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& scratch, const std::string& name) {
    const std::filesystem::path out = scratch / (name + ".out");
    const std::filesystem::path err = scratch / (name + ".err");
#if defined(_WIN32)
    return Collect(Spawn(program, arguments, out, err), out, err);
#else
    return Collect(WaitForTool(StartProgram(program, arguments, out, err, {})), out, err);
#endif
}

#if !defined(_WIN32)
// The file names are fixed, so two of these runs at once need separate scratch folders.
ToolRun RunToolWith(const std::vector<std::string>& settings, const std::vector<std::string>& arguments,
                    const std::filesystem::path& scratch) {
    const std::filesystem::path out = scratch / "tool.out";
    const std::filesystem::path err = scratch / "tool.err";
    return Collect(WaitForTool(StartTool(arguments, out, err, settings)), out, err);
}
#endif
