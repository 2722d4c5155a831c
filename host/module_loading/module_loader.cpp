#include "module_loader.h"

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include "system_reason.h"
#else
#include <unistd.h>

#include "dos_paths.h"
#endif

namespace {

// The system's reason why the module file did not load, without the path
// that the loader puts before it natively.
std::string LoadFailureReason(const std::string& path) {
#if defined(_WIN32)
    (void)path;
    // Some of the system's texts hold the place of the file name as "%1".
    std::string reason = fileio::LastSystemReason();
    if (const std::size_t place = reason.find("%1"); place != std::string::npos) reason.replace(place, 2, "the file");
    return reason;
#else
    const std::string text = platform::LastLoaderMessage();
    if (text.empty()) return "the path names no file that can be opened";
    return text.starts_with(path + ": ") ? text.substr(path.size() + 2) : text;
#endif
}

template <typename Fn>
void Resolve(HMODULE module, const std::string& path, const char* name, Fn& slot) {
    FARPROC proc = GetProcAddress(module, name);
    if (proc == nullptr) throw ModuleLoadError(path + ": the module does not export " + name);
    slot = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

std::string ProgramDirectory() {
    std::array<char, 4096> buffer{};
#if defined(_WIN32)
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::string path(buffer.data(), length);
    const auto slash = path.find_last_of("\\/");
#else
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string path(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
    const auto slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

LoadedModule::LoadedModule(const std::string& path) : path_(path) {
    handle_ = LoadLibraryA(path.c_str());
    if (handle_ == nullptr) throw ModuleLoadError(path + ": the module cannot be loaded: " + LoadFailureReason(path));
    try {
        Resolve(handle_, path, "cwzGetResourceExpertsAsComponents", exports_.getComponents);
        Resolve(handle_, path, "cwzCreateResourceExpert", exports_.createExpert);
        Resolve(handle_, path, "SerialKiv_DetectBoards", exports_.detectBoards);
        Resolve(handle_, path, "SerialKiv_PortFindBoard", exports_.portFindBoard);
        Resolve(handle_, path, "SerialKiv_PortGetInfo", exports_.portGetInfo);
        Resolve(handle_, path, "SerialKiv_IsSecondBoardGreater", exports_.isSecondBoardGreater);
        Resolve(handle_, path, "SerialKiv_IsSecondPortGreater", exports_.isSecondPortGreater);
        Resolve(handle_, path, "SerialKiv_ImportAdvancedSettings", exports_.importAdvancedSettings);
    } catch (...) {
        FreeLibrary(handle_);
        throw;
    }
}

LoadedModule::~LoadedModule() { FreeLibrary(handle_); }

std::string LoadedModule::componentText() const {
#if defined(_WIN32)
    HRSRC resource = FindResourceExA(handle_, "COMPONENT_INFO", "BINDING_CLASSES", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (resource == nullptr) throw ModuleLoadError(path_ + ": the module has no COMPONENT_INFO resource BINDING_CLASSES");
    HGLOBAL loaded = LoadResource(handle_, resource);
    const DWORD size = SizeofResource(handle_, resource);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    if (bytes == nullptr) throw ModuleLoadError(path_ + ": the component resource cannot be read");
    return std::string(bytes, size);
#else
    decltype(&SerialKiv_GetComponentInfo) getInfo = nullptr;
    Resolve(handle_, path_, "SerialKiv_GetComponentInfo", getInfo);
    const char* text = nullptr;
    U32 size = 0;
    if (Failed(getInfo(&text, &size))) throw ModuleLoadError(path_ + ": the component text cannot be read");
    return std::string(text, size);
#endif
}

namespace {

#if defined(_WIN32)
constexpr const char* kModuleFile = "serialkiv.dll";
constexpr char kSeparator = '\\';
#else
constexpr const char* kModuleFile = "libserialkiv.so";
constexpr char kSeparator = '/';
#endif

bool IsFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

std::string DefaultModulePath() {
    const std::string folder = ProgramDirectory();
    const std::string beside = folder + kSeparator + kModuleFile;
    const auto slash = folder.find_last_of("\\/");
    if (IsFile(beside) || slash == std::string::npos) return beside;
    const std::string above = folder.substr(0, slash) + kSeparator + kModuleFile;
    return IsFile(above) ? above : beside;
}

std::string ModuleVersion(const std::string& path) {
    if (!IsFile(path)) return "not found";
#if defined(_WIN32)
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_RESOURCE_DATA_NOT_FOUND || error == ERROR_RESOURCE_TYPE_NOT_FOUND) return "no version resource";
        return "no version resource (error " + std::to_string(error) + ")";
    }
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed)
        return "the version resource cannot be read";
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
#else
    return std::string(access(path.c_str(), R_OK) == 0 ? "no version resource (a native build carries none)"
                                                        : "the module file cannot be read");
#endif
}
