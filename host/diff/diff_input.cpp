#include "diff_input.h"

#include <memory>

#include "json_input.h"
#include "memory_store.h"
#include "rack.h"
#include "rack_diff.h"
#include "store_diff.h"
#include "store_file.h"

namespace hostdiff {
namespace {

// What a file holds, read the way its kind is read everywhere else.
struct Input {
    InputKind kind = InputKind::Racks;
    simserial::Rack rack;
    std::unique_ptr<memstore::MemoryStore> store;
};

const char* KindName(InputKind kind) { return kind == InputKind::Racks ? "a rack description" : "a store file"; }

// A store file names its format; a rack holds no more than its three parts.
std::optional<InputKind> KindOf(const nlohmann::json& root) {
    if (!root.is_object()) return std::nullopt;
    if (root.contains("format")) return InputKind::Stores;
    for (const auto& item : root.items())
        if (item.key() != "boards" && item.key() != "builtInPorts" && item.key() != "driver") return std::nullopt;
    return InputKind::Racks;
}

Input ReadInput(const std::string& path) {
    try {
        const std::string text = jsontext::ReadInputFile(path);
        // Comments are allowed to find the kind; a store file refuses them when loaded.
        const std::optional<InputKind> kind = KindOf(jsontext::ParseStrictJson(text, path, /*comments=*/true));
        if (!kind)
            throw DiffInputError(path + ": neither a rack description (an object of \"boards\", \"builtInPorts\" and "
                                        "\"driver\") nor a store file (\"format\": \"serialkiv-memstore\")");
        Input input;
        input.kind = *kind;
        if (*kind == InputKind::Racks) {
            input.rack = simserial::ParseRack(text, path);
        } else {
            input.store = std::make_unique<memstore::MemoryStore>();
            memstore::LoadStoreFile(*input.store, path);
        }
        return input;
    } catch (const jsontext::JsonInputError& bad) {
        throw DiffInputError(bad.what());
    } catch (const simserial::RackError& bad) {
        throw DiffInputError(bad.what());
    } catch (const memstore::StoreFileError& bad) {
        throw DiffInputError(bad.what());
    }
}

}  // namespace

Difference DiffFiles(const std::string& before, const std::string& after) {
    const Input from = ReadInput(before);
    const Input to = ReadInput(after);
    if (from.kind != to.kind)
        throw DiffInputError(before + " is " + KindName(from.kind) + " and " + after + " is " + KindName(to.kind) +
                             ": only two of one kind can be compared");
    return from.kind == InputKind::Racks ? DiffRacks(from.rack, to.rack) : DiffStores(*from.store, *to.store);
}

}  // namespace hostdiff
