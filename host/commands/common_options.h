// The options that several commands share, and the session they name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "command_line.h"
#include "host_session.h"

// RACK.json (or --installed-driver in its place), --store and --module.
struct SessionOptions {
    std::string rack;
    bool installedDriver = false;
    std::optional<std::string> store;
    std::optional<std::string> module;

    SessionFiles Files() const;
};

// --json, and --trace where the command takes it.
struct OutputOptions {
    bool json = false;
    bool trace = false;
};

// RACK.json, or --installed-driver: a line that names the flag takes no
// rack argument, so that the command's other arguments keep their places.
void DeclareRack(CommandLine& line, SessionOptions& options);
void DeclareModule(CommandLine& line, std::optional<std::string>& module);
void DeclareJson(CommandLine& line, OutputOptions& options);

// The rack, --store, --json, --trace and --module: what a command that
// runs the module on the rack with a store takes. `ownArguments` declares
// the command's own arguments, which come after the rack.
void DeclareStoreSession(CommandLine& line, SessionOptions& session, OutputOptions& output,
                         const std::function<void(CommandLine&)>& ownArguments = {});
