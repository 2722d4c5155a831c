/*
 * Declares the options that several commands share by binding each one to a field of the caller's
 * option structs. The structs must therefore outlive the parsing, which fills them. Afterwards
 * SessionOptions::Files turns the filled fields into what a HostSession is built from.
 */
#include "common_options.h"

#include "module_loader.h"

namespace {

void DeclareStore(CommandLine& line, SessionOptions& options) {
    line.Value("-s,--store", options.store, "FILE", "load the store from FILE when it exists and save it back after a successful run");
}

void DeclareTrace(CommandLine& line, OutputOptions& options) {
    line.Flag("-t,--trace", options.trace,
              "list every driver request with its answer and every store call of the module, in order");
}

}  // namespace

SessionFiles SessionOptions::Files() const {
    // The flag decides, not whether the rack is empty: with it the session gets no rack at all.
    // The default module path is used only when --module was not given.
    return {installedDriver ? std::nullopt : std::optional<std::string>(rack), store, module.value_or(DefaultModulePath())};
}

void DeclareRack(CommandLine& line, SessionOptions& options) {
    // Asks the line itself, because options.installedDriver is bound only below. With the flag, a
    // PORT declared after the rack becomes the first positional argument instead of the second.
    if (!line.InstalledDriverNamed())
        line.Argument("RACK.json", options.rack, "the rack description that the simulated serial driver answers for");
    line.Flag(kInstalledDriverFlag, options.installedDriver,
              "use the driver installed at the fixed path as it is, as a host would (no RACK.json then)");
}

void DeclareModule(CommandLine& line, std::optional<std::string>& module) {
    line.Value("--module", module, "PATH",
               "the module file (default: the one beside this program, else the one in the folder above it)");
}

void DeclareJson(CommandLine& line, OutputOptions& options) {
    line.Flag("-j,--json", options.json, "print the result as one JSON object");
}

void DeclareStoreSession(CommandLine& line, SessionOptions& session, OutputOptions& output,
                         const std::function<void(CommandLine&)>& ownArguments) {
    DeclareRack(line, session);
    // The default is an empty function, and calling one would throw. The position after the rack
    // fixes the order of the positional arguments.
    if (ownArguments) ownArguments(line);
    DeclareStore(line, session);
    DeclareJson(line, output);
    DeclareTrace(line, output);
    DeclareModule(line, session.module);
}
