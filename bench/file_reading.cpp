// Reading the files the tools are given, in the shapes that cost the most:
// many keys in one object, many objects, long texts, and files refused as
// too large or malformed. Each case is timed over a range of sizes with the
// complexity fitted, so that a reading that grows faster than the file
// shows as such.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "json_input.h"
#include "memory_store.h"
#include "rack.h"
#include "store_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreHead = R"({"format": "serialkiv-memstore", "version": 1, "nextObjectNumber": 1, "objects": [)";

std::string Identifier(std::size_t number) {
    char text[48];
    std::snprintf(text, sizeof text, "{%08X-0000-0000-0000-000000000000}", static_cast<unsigned>(number));
    return text;
}

// One port whose attributes are `keys` numbers; `repeatLast` gives the
// last key twice, which the reading refuses after reading the others.
std::string RackOfManyAttributes(std::size_t keys, bool repeatLast) {
    std::string text = R"({"builtInPorts": [{"com": 1, "attributes": {)";
    for (std::size_t i = 0; i < keys; ++i) text += "\"A" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    text += "\"A" + std::to_string(repeatLast ? keys - 1 : keys) + "\": 0}}]}";
    return text;
}

std::string RackOfLongText(std::size_t bytes) {
    return R"({"builtInPorts": [{"com": 1, "attributes": {"KIV_Name": ")" + std::string(bytes, 'x') + "\"}}]}";
}

// One object with `keys` U32 properties.
std::string StoreOfManyProperties(std::size_t keys) {
    std::string text = kStoreHead + std::string(R"({"id": ")") + Identifier(1) + R"(", "class": ")" + Identifier(0) +
                       R"(", "properties": {)";
    for (std::size_t i = 0; i < keys; ++i) {
        char property[32];
        std::snprintf(property, sizeof property, "%s\"0x58%06zX\": 1", i == 0 ? "" : ", ", i);
        text += property;
    }
    return text + "}}]}";
}

std::string StoreOfManyObjects(std::size_t objects) {
    std::string text = kStoreHead;
    for (std::size_t i = 0; i < objects; ++i) {
        text += std::string(i == 0 ? "" : ", ") + R"({"id": ")" + Identifier(i + 1) + R"(", "class": ")" + Identifier(0) +
                R"(", "properties": {"0x58C00045": 1}})";
    }
    return text + "]}";
}

// The store file of one benchmark, removed at its end.
class StoreFile {
public:
    explicit StoreFile(const std::string& text)
        : path_(fs::temp_directory_path() / ("serialkiv-bench-store-" + std::to_string(getpid()) + ".json")) {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~StoreFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

void Finish(benchmark::State& state, std::size_t bytes) {
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void RackWithManyKeys(benchmark::State& state) {
    const std::string text = RackOfManyAttributes(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(simserial::ParseRack(text, "bench"));
    Finish(state, text.size());
}

// Reading `text` as a rack, which refuses it.
void TimeRefusal(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        try {
            simserial::ParseRack(text, "bench");
            state.SkipWithError("the rack was not refused");
            return;
        } catch (const simserial::RackError&) {
        }
    }
    Finish(state, text.size());
}

// The same keys with the last given twice: refused once all are read.
void RackWithARepeatedKey(benchmark::State& state) {
    TimeRefusal(state, RackOfManyAttributes(static_cast<std::size_t>(state.range(0)), true));
}

void RackWithALongText(benchmark::State& state) {
    const std::string text = RackOfLongText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(simserial::ParseRack(text, "bench"));
    Finish(state, text.size());
}

// A rack cut short at its end: malformed after all of it is read.
void RackCutShort(benchmark::State& state) {
    std::string text = RackOfManyAttributes(static_cast<std::size_t>(state.range(0)), false);
    text.pop_back();
    TimeRefusal(state, text);
}

void LoadStore(benchmark::State& state, const std::string& text) {
    const StoreFile file(text);
    for (auto _ : state) {
        memstore::MemoryStore store;
        memstore::LoadStoreFile(store, file.Path());
        benchmark::DoNotOptimize(store);
    }
    Finish(state, text.size());
}

void StoreWithManyKeys(benchmark::State& state) { LoadStore(state, StoreOfManyProperties(static_cast<std::size_t>(state.range(0)))); }

void StoreWithManyObjects(benchmark::State& state) { LoadStore(state, StoreOfManyObjects(static_cast<std::size_t>(state.range(0)))); }

// A file one byte past the limit is refused when that byte is read.
void TooLargeFile(benchmark::State& state) {
    const StoreFile file(std::string(jsontext::kMaxInputBytes + 1, ' '));
    for (auto _ : state) {
        try {
            jsontext::ReadInputFile(file.Path());
            state.SkipWithError("the file was not refused");
            return;
        } catch (const jsontext::JsonInputError&) {
        }
    }
}

constexpr std::int64_t kFewest = 1 << 10;
constexpr std::int64_t kMost = 1 << 17;

BENCHMARK(RackWithManyKeys)->Name("read.rack.keys")->RangeMultiplier(4)->Range(kFewest, kMost)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(RackWithARepeatedKey)->Name("read.rack.repeatedKey")->RangeMultiplier(4)->Range(kFewest, kMost)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(RackCutShort)->Name("read.rack.cutShort")->RangeMultiplier(4)->Range(kFewest, kMost)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(RackWithALongText)->Name("read.rack.longText")->RangeMultiplier(8)->Range(1 << 12, 1 << 22)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(StoreWithManyKeys)->Name("read.store.keys")->RangeMultiplier(4)->Range(kFewest, kMost)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(StoreWithManyObjects)->Name("read.store.objects")->RangeMultiplier(4)->Range(kFewest, kMost / 2)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(TooLargeFile)->Name("read.tooLarge")->Unit(benchmark::kMillisecond);

}  // namespace
