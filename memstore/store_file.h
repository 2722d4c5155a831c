// Saving a MemoryStore to a JSON file and loading it back.
//
// The file holds the objects in enumeration order:
//   {
//     "format": "serialkiv-memstore", "version": 1, "nextObjectNumber": 3,
//     "objects": [
//       {"id": "{...}", "class": "{...}",
//        "properties": {"0xB8C00043": "COM1", "0x58C00045": 0,
//                       "0x5AC0000E": -1, "0xEEC0000C": ["{...}"]}}
//     ]
//   }
// Each property's value type is that of its number's top byte (U32 and I32
// numbers, UTF-8 texts, arrays of identifiers). Every object that a
// reference array names is in the file, and a child lists a parent exactly
// when that parent lists the child.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "file_lock.h"
#include "memory_store.h"

namespace memstore {

class StoreFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the file with the tools' safe writer (fileio::ReplaceFileSafely):
// never one of `inputs`, the other files the run read, nor a symbolic link
// or anything but a regular file; a save that fails leaves the file as it
// was. A store whose references the loading would refuse is not saved.
// Throws StoreFileError with the reason.
void SaveStoreFile(const MemoryStore& store, const std::string& path, const std::vector<std::string>& inputs = {});

// Loads `path` into `store`, which must hold no objects yet. A bad file
// (see jsontext::ParseStrictJson, the format above) throws StoreFileError
// naming the file, the place in it and what is wrong; the store is then
// left as it was.
void LoadStoreFile(MemoryStore& store, const std::string& path);

// Runs on one store file one after another: held from loading the file to
// saving it, so that each run sees the store that the one before it left
// and no update is lost. The lock file is the store's path with ".lock"
// added. Taking it waits for the run that
// holds it, then removes temporary files that a killed run left.
class StoreFileLock {
public:
    explicit StoreFileLock(const std::string& path);

private:
    fileio::FileLock lock_;
};

}  // namespace memstore
