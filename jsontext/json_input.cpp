#include "json_input.h"

#include "shown_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_set>
#include <vector>

namespace jsontext {
namespace {

using nlohmann::json;

// "line L, column C" of the byte at `offset`.
std::string LineAndColumn(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the first byte that is not part of well-formed UTF-8.
std::optional<std::size_t> FirstInvalidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(std::string_view(text).substr(i));
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

// What the parser found wrong, without its own code and position.
std::string ParserFault(const std::string& what) {
    std::string fault = what;
    if (fault.rfind("[json.exception.", 0) == 0) fault.erase(0, fault.find("] ") + 2);
    if (fault.rfind("parse error", 0) == 0) fault.erase(0, fault.find(": ") + 2);
    // The token it quotes ("last read: '...'", "number overflow parsing
    // '...'") can be a whole long text or number.
    const std::size_t open = fault.find('\'');
    const std::size_t close = fault.rfind('\'');
    if (open != std::string::npos && close > open)
        fault = fault.substr(0, open + 1) + ShownPrefix(std::string_view(fault).substr(open + 1, close - open - 1)) + fault.substr(close);
    return fault;
}

// Builds the document as the parser reports it, refusing what the parser
// lets through: a key given twice, and nesting beyond kMaxDepth.
template <class Json>
class StrictBuilder final : public nlohmann::json_sax<Json> {
public:
    using json = Json;
    using typename nlohmann::json_sax<Json>::number_integer_t;
    using typename nlohmann::json_sax<Json>::number_unsigned_t;
    using typename nlohmann::json_sax<Json>::number_float_t;
    using typename nlohmann::json_sax<Json>::string_t;
    using typename nlohmann::json_sax<Json>::binary_t;

    // Only a reference to the text is kept, so the text must outlive the builder.
    StrictBuilder(const std::string& text, std::string source) : text_(text), source_(std::move(source)) {}

    json Take() { return std::move(root_); }

    // Called when the parse stopped early: throws the fault.
    [[noreturn]] void Fail() const { FailAt(source_, faultPlace_, fault_); }

    // Put never returns null, so the value handlers always let the parse go on.
    bool null() override { return Put(nullptr) != nullptr; }
    bool boolean(bool value) override { return Put(value) != nullptr; }
    bool number_integer(number_integer_t value) override { return Put(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return Put(value) != nullptr; }
    bool number_float(number_float_t value, const string_t&) override { return Put(value) != nullptr; }
    bool string(string_t& value) override { return Put(value) != nullptr; }
    bool binary(binary_t& value) override { return Put(json::binary(value)) != nullptr; }

    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& key) override {
        if (!open_.back().keys.insert(key).second)
            return Refuse(PlaceText(place_ / key), "the key \"" + ShownPrefix(key) + "\" is given twice");
        key_ = key;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        // `position` counts the characters read, the failing one included.
        return Refuse(LineAndColumn(text_, position == 0 ? 0 : position - 1), "not valid JSON: " + ParserFault(error.what()));
    }

private:
    // Where the next value goes: the root, the end of the open array, or
    // the open object under the key just read.
    json* Put(json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& container = *open_.back().value;
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        return &Insert(container.template get_ref<typename json::object_t&>(), std::move(value));
    }

    // The key is new to the object (see key()): it goes in without the
    // search that operator[] makes, which in an object that keeps its keys'
    // order runs through all of them.
    json& Insert(typename json::object_t& members, json value) {
        if constexpr (requires { typename json::object_t::Container; }) {
            auto& inOrder = static_cast<typename json::object_t::Container&>(members);
            inOrder.emplace_back(key_, std::move(value));
            return inOrder.back().second;
        } else {
            return members.emplace(key_, std::move(value)).first->second;
        }
    }

    bool Open(json empty) {
        if (open_.size() >= kMaxDepth)
            return Refuse(PlaceText(place_), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!open_.empty()) place_ /= open_.back().value->is_array() ? std::to_string(open_.back().value->size()) : key_;
        open_.push_back({Put(std::move(empty)), {}});
        return true;
    }

    bool Close() {
        open_.pop_back();
        // The root container added no token, so closing it removes none.
        if (!open_.empty()) place_.pop_back();
        return true;
    }

    // Returns false so that a handler can pass it straight on and stop the parser; Fail throws the
    // stored fault later.
    bool Refuse(std::string place, std::string fault) {
        faultPlace_ = std::move(place);
        fault_ = std::move(fault);
        return false;
    }

    const std::string& text_;
    std::string source_;
    json root_;
    // A container being filled, and the keys it has when it is an object.
    struct Filling {
        json* value;
        std::unordered_set<std::string> keys;
    };
    std::vector<Filling> open_;  // innermost last
    typename json::json_pointer place_;  // of the innermost open container
    std::string key_;
    std::string faultPlace_ = "top level";
    std::string fault_ = "not valid JSON";
};

template <class Json>
Json ParseStrict(const std::string& text, const std::string& source, bool comments) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        FailAt(source, LineAndColumn(text, nul), "a NUL byte; JSON text has none");
    if (const std::optional<std::size_t> invalid = FirstInvalidUtf8(text))
        FailAt(source, LineAndColumn(text, *invalid), "not valid UTF-8");
    StrictBuilder<Json> builder(text, source);
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true, comments)) builder.Fail();
    return builder.Take();
}

}  // namespace

std::string ReadInputFile(const std::string& path) {
    std::error_code error;
    // With the error_code overload, a path that cannot be examined does not throw here but goes on
    // to the open below.
    if (std::filesystem::is_directory(path, error)) FailAt(path, "top level", "is a directory, not a file");
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file) throw JsonInputError(path + ": cannot be read: " + std::strerror(errno));
    std::string bytes;
    std::vector<char> chunk(1 << 16);
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually falls short and sets the fail state, yet gcount still tells how
        // many bytes arrived.
        bytes.append(chunk.data(), static_cast<std::size_t>(file.gcount()));
        // Checked after each chunk, so an oversized input is dropped at most one chunk past the
        // limit, without asking for its size beforehand.
        if (bytes.size() > kMaxInputBytes)
            throw JsonInputError(path + ": larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB; refused");
    }
    // The loop ends at end of file and on a read error alike; only bad() tells them apart.
    if (file.bad()) throw JsonInputError(path + ": cannot be read: " + std::strerror(errno));
    return bytes;
}

nlohmann::json ParseStrictJson(const std::string& text, const std::string& source, bool comments) {
    return ParseStrict<nlohmann::json>(text, source, comments);
}

nlohmann::ordered_json ParseStrictOrderedJson(const std::string& text, const std::string& source, bool comments) {
    return ParseStrict<nlohmann::ordered_json>(text, source, comments);
}

std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    return length;
}

bool IsUtf8(const std::string& text) { return !FirstInvalidUtf8(text).has_value(); }

std::string PlaceText(const nlohmann::json::json_pointer& place) { return place.empty() ? "top level" : place.to_string(); }

std::string ShortJson(const nlohmann::json& value) { return ShownPrefix(value.dump()); }
std::string ShortJson(const nlohmann::ordered_json& value) { return ShownPrefix(value.dump()); }

void FailAt(const std::string& source, const std::string& place, const std::string& fault) {
    // A pointer quotes the keys on its way, each as long as the file has it.
    throw JsonInputError(source + ": " + ShownPrefix(place, kShownPlaceCharacters) + ": " + fault);
}

}  // namespace jsontext
