/*
 * Carries text between the command line, the file calls and the console. Under Windows the words
 * are taken from the wide command line as UTF-8, paths are turned into the ANSI code page just
 * before a file call, and the console's code page is switched for the lifetime of a ProcessText.
 * Elsewhere words and paths pass through unchanged and ProcessText only takes the user's locale.
 */
#include "command_words.h"

#include <clocale>

#if defined(_WIN32)
#include <memory>

#include "win32.h"
// After the Windows headers, which it builds on.
#include <shellapi.h>
#endif

#if defined(_WIN32)

namespace {

std::string Utf8FromWide(const wchar_t* wide) {
    // A length of -1 makes the size include the terminator, so 0 is a failure and 1 an empty text;
    // both give an empty string. A word of three ASCII letters gives 4, and the terminator is
    // dropped again below.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminator
    return text;
}

std::wstring WideFromUtf8(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    wide.pop_back();
    return wide;
}

struct LocalFreeDeleter {
    void operator()(wchar_t** words) const { LocalFree(words); }
};

}  // namespace

std::vector<std::string> CommandWords(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> words;
    // The fallback words stay in the ANSI code page, as argv has them.
    if (!wide) {
        // Without the wide line the C runtime's split is all there is.
        for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
        return words;
    }
    // Word 0 is the program's name and is skipped.
    for (int i = 1; i < count; ++i) words.push_back(Utf8FromWide(wide.get()[i]));
    return words;
}

std::string FileCallPath(const std::string& utf8Path) {
    const std::wstring wide = WideFromUtf8(utf8Path);
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // When the conversion yields nothing, the path is handed on as it was given.
    if (size <= 1) return utf8Path;
    std::string path(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, path.data(), size, nullptr, nullptr);
    path.pop_back();
    return path;
}

ProcessText::ProcessText() {
    // Without a console the saved page stays 0, which tells the destructor that there is nothing
    // to restore.
    if (GetConsoleWindow() == nullptr) return;
    consoleOutputPage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
}

ProcessText::~ProcessText() {
    if (consoleOutputPage_ != 0) SetConsoleOutputCP(consoleOutputPage_);
}

#else

// Needs argc to be at least 1, since the range starts after the program's name.
std::vector<std::string> CommandWords(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

std::string FileCallPath(const std::string& utf8Path) { return utf8Path; }

ProcessText::ProcessText() { std::setlocale(LC_ALL, ""); }

ProcessText::~ProcessText() = default;

#endif
