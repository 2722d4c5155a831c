// Loads the plug-in module from a file and resolves its exports, as a host
// does.
#pragma once

#include <stdexcept>
#include <string>

#include "serialkiv/serialkiv.h"
#include "win32.h"

class ModuleLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ModuleExports {
    decltype(&cwzGetResourceExpertsAsComponents) getComponents = nullptr;
    decltype(&cwzCreateResourceExpert) createExpert = nullptr;
    decltype(&SerialKiv_DetectBoards) detectBoards = nullptr;
    decltype(&SerialKiv_PortFindBoard) portFindBoard = nullptr;
    decltype(&SerialKiv_PortGetInfo) portGetInfo = nullptr;
    decltype(&SerialKiv_IsSecondBoardGreater) isSecondBoardGreater = nullptr;
    decltype(&SerialKiv_IsSecondPortGreater) isSecondPortGreater = nullptr;
    decltype(&SerialKiv_ImportAdvancedSettings) importAdvancedSettings = nullptr;
};

class LoadedModule {
public:
    // Throws ModuleLoadError naming the file and what is missing.
    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    const ModuleExports& exports() const { return exports_; }
    HMODULE handle() const { return handle_; }
    const std::string& path() const { return path_; }

    // The component text: the module's resource on Windows, its
    // SerialKiv_GetComponentInfo elsewhere.
    std::string componentText() const;

private:
    std::string path_;
    HMODULE handle_ = nullptr;
    ModuleExports exports_;
};

// The folder of the running program.
std::string ProgramDirectory();

// The module file a run uses unless it is named: the one beside the running
// program, else the one in the folder above it (the package keeps the tools
// in a folder of their own beside the module); the one beside when neither
// exists.
std::string DefaultModulePath();

// The file version of a module file, "1.0.0.0", from its version resource;
// or why there is none to tell ("not found", "no version resource").
std::string ModuleVersion(const std::string& path);
