// The words of the tool's command line as UTF-8, and the few settings of
// the process that decide how text goes in and out of it.
#pragma once

#include <string>
#include <vector>

// The words after the program's name. Under Windows they come from the wide
// command line, so that a word in any script reaches the tool whole rather
// than through the ANSI code page; natively they are `argv` as it is.
std::vector<std::string> CommandWords(int argc, char** argv);

// A path given as UTF-8, in the form that the file calls of the tools take:
// under Windows those are the ANSI ones, so it goes through the ANSI code
// page, as it would have come from an ANSI command line; natively as it is.
std::string FileCallPath(const std::string& utf8Path);

// Natively the tool takes the user's locale, as a host process does, so
// that the module converts text by it; under Windows the module keeps the C
// runtime's default locale, as in a host. Text printed to a Windows console
// is shown as UTF-8 while the tool runs.
class ProcessText {
public:
    ProcessText();
    ~ProcessText();
    ProcessText(const ProcessText&) = delete;
    ProcessText& operator=(const ProcessText&) = delete;

#if defined(_WIN32)
private:
    unsigned consoleOutputPage_ = 0;  // the console's code page before the run, or 0
#endif
};
