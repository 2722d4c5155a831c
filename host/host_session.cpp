#include "host_session.h"

#include <cstdio>
#include <filesystem>

#include "driver_placement.h"
#include "host_error.h"
#include "store_file.h"
#include "store_names.h"

HostSession::HostSession(const SessionFiles& files) : files_(files), trace_(store_) {
    if (files_.rack) LoadRackIntoSimulator(*files_.rack);
    if (files_.store) {
        try {
            storeLock_.emplace(*files_.store);
            if (std::filesystem::exists(*files_.store)) memstore::LoadStoreFile(store_, *files_.store);
        } catch (const memstore::StoreFileError& bad) {
            throw FileError(bad.what());
        }
    }
    if (files_.rack) {
        PlaceSimulatedDriverAndNote();
    } else if (const std::string installed = InstalledDriverPath(); !std::filesystem::exists(installed)) {
        std::fprintf(stderr, "serialkiv-host: no serial driver is installed at %s\n", installed.c_str());
    }
    try {
        module_ = std::make_unique<LoadedModule>(files_.module);
    } catch (const ModuleLoadError& error) {
        throw FailureError(error.what());
    }
    store_.SetHooks(&trace_);
}

// trace_ is declared after store_ and so destroyed before it; the store has to let go of the
// pointer first.
HostSession::~HostSession() { store_.SetHooks(nullptr); }

ObjectId HostSession::Parent() {
    for (const ObjectId& id : store_.ObjectIds())
        if (SameObjectId(store_.ClassOf(id), kParentClassId)) return id;
    return store_.AddObject(kParentClassId);
}

HostSession::Detection HostSession::Detect() {
    // Starts at 0, so a call that fails before writing it counts as no change.
    std::uint8_t changed = 0;
    const HRESULT status = Module().detectBoards(store_.Storage(), store_.Object(Parent()), &changed);
    return {status, changed != 0};
}

void HostSession::SaveStore() const {
    if (!files_.store) return;
    try {
        memstore::SaveStoreFile(store_, *files_.store);
    } catch (const memstore::StoreFileError& failed) {
        throw FileError(failed.what());
    }
}
