// One run of the reference host: the rack in the simulated driver, the
// store (from its file when there is one), the driver at its fixed path,
// the module loaded from its file, and the trace of what the module does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memory_store.h"
#include "module_loader.h"
#include "store_file.h"
#include "trace_recorder.h"

struct SessionFiles {
    std::optional<std::string> rack;  // none: the driver installed at the fixed path, as it is
    std::optional<std::string> store;  // none: an empty store, not saved
    std::string module;
};

class HostSession {
public:
    // In this order, so that a bad file stops the run before anything is
    // changed: the rack, the store's lock (held until the session ends), a
    // store that may not be written (see fileio::CheckOutputFile),
    // the store file when it exists, the driver (put in place for a rack;
    // left as it is without one), the module. Throws
    // HostError (and the loaders' own errors) naming the file.
    explicit HostSession(const SessionFiles& files);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    memstore::MemoryStore& Store() { return store_; }
    const ModuleExports& Module() const { return module_->exports(); }
    const TraceRecorder& Trace() const { return trace_; }
    const std::optional<std::string>& StorePath() const { return files_.store; }
    const SessionFiles& Files() const { return files_; }

    // The object the boards hang under: the store's first object of the
    // parent class, made when there is none.
    ObjectId Parent();

    struct Detection {
        HRESULT status;
        bool boardsChanged;
    };
    Detection Detect();

    // Writes the store back to its file with the safe writer, when there is
    // one: never over one of Inputs().
    void SaveStore() const;

    // The files the run reads besides the store: the module, and the rack
    // or the installed driver with its rack.
    std::vector<std::string> Inputs() const;

private:
    SessionFiles files_;
    std::optional<memstore::StoreFileLock> storeLock_;
    memstore::MemoryStore store_;
    TraceRecorder trace_;
    std::unique_ptr<LoadedModule> module_;
};
