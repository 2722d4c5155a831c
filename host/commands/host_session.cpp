/*
 * Sets up one run and tears it down. The constructor reads the rack, locks and loads the store,
 * settles the driver and loads the module, in that order, and turns loader errors into host
 * errors. Detect then runs the module on the store, and SaveStore writes the store back only when
 * the caller asks for it, so a run that ends early leaves the file alone.
 */
#include "host_session.h"

#include <filesystem>

#include <fmt/format.h>

#include "command_words.h"
#include "driver_placement.h"
#include "host_error.h"
#include "safe_output.h"
#include "store_file.h"
#include "store_names.h"

namespace {

// The store is made in its folder but the folder is not: a store in a folder
// that is not there is a mistyped path.
void RequireStoreFolder(const std::string& store) {
    const std::filesystem::path folder = std::filesystem::path(store).parent_path();
    // A bare file name such as "store.json" has no folder part and means the current folder.
    if (folder.empty()) return;
    std::error_code unknown;
    // The overload with an error code reports trouble through the status instead of throwing a
    // filesystem exception, so the user gets the messages below.
    const std::filesystem::file_status status = std::filesystem::status(folder, unknown);
    if (!std::filesystem::exists(status)) throw FileError(fmt::format("{}: the store's folder does not exist", folder.string()));
    if (!std::filesystem::is_directory(status)) throw FileError(fmt::format("{}: the store's folder is not a folder", folder.string()));
}

}  // namespace

// Both checking the store path and saving use this list, so the two refuse the same files.
std::vector<std::string> HostSession::Inputs() const {
    std::vector<std::string> read{FileCallPath(files_.module)};
    if (files_.rack) {
        read.push_back(FileCallPath(*files_.rack));
    } else {
        read.push_back(InstalledDriverPath());
        read.push_back(InstalledRackPath());
    }
    return read;
}

HostSession::HostSession(const SessionFiles& files) : files_(files), trace_(store_) {
    if (files_.rack) LoadRackIntoSimulator(FileCallPath(*files_.rack));
    if (files_.store) {
        const std::string store = FileCallPath(*files_.store);
        RequireStoreFolder(store);
        try {
            // Checked while the lock is held: under Windows a look at the file
            // while another run renames over it would make that rename fail.
            storeLock_.emplace(store);
            fileio::CheckOutputFile(store, Inputs());
            // A store file that does not exist yet is no error: the session starts empty and the
            // first save creates it.
            if (std::filesystem::exists(store)) memstore::LoadStoreFile(store_, store);
        } catch (const memstore::StoreFileError& bad) {
            throw FileError(bad.what());
        }
    }
    if (files_.rack) {
        PlaceSimulatedDriverAndNote();
    } else {
        NoteInstalledDriver();
    }
    try {
        module_ = std::make_unique<LoadedModule>(FileCallPath(files_.module));
    } catch (const ModuleLoadError& error) {
        throw FailureError(error.what());
    }
    // Attached last, so filling the store from its file is not traced. Nothing after this line can
    // throw, which matters because the destructor would not run to detach the hooks.
    store_.SetHooks(&trace_);
}

// Members are destroyed in reverse order, so trace_ goes before store_. Detaching first keeps the
// store from holding a pointer to a recorder that is gone.
HostSession::~HostSession() { store_.SetHooks(nullptr); }

ObjectId HostSession::Parent() {
    for (const ObjectId& id : store_.ObjectIds())
        if (SameObjectId(store_.ClassOf(id), kParentClassId)) return id;
    return store_.AddObject(kParentClassId);
}

HostSession::Detection HostSession::Detect() {
    std::uint8_t changed = 0;
    // Parent() may add an object to the store, so even a detection that fails can leave the store
    // in memory changed.
    const HRESULT status = Module().detectBoards(store_.Storage(), store_.Object(Parent()), &changed);
    return {status, changed != 0};
}

void HostSession::SaveStore() const {
    if (!files_.store) return;
    try {
        memstore::SaveStoreFile(store_, FileCallPath(*files_.store), Inputs());
    } catch (const memstore::StoreFileError& failed) {
        throw FileError(failed.what());
    }
}
