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
// numbers, UTF-8 texts, arrays of identifiers). A reference may name an
// object that is not in the file: it stands for one removed from the store.
#pragma once

#include <stdexcept>
#include <string>

#include "memory_store.h"

namespace memstore {

class StoreFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes into a temporary file beside `path`, then renames it over `path`:
// a save that fails leaves the file as it was. Throws StoreFileError.
void SaveStoreFile(const MemoryStore& store, const std::string& path);

// Loads `path` into `store`, which must hold no objects yet. A bad file
// throws StoreFileError naming the file, the place in it and what is
// wrong; the store is then left as it was.
void LoadStoreFile(MemoryStore& store, const std::string& path);

}  // namespace memstore
