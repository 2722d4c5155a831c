// A text in a heap block of exactly its size, so that the sanitizers catch
// a read past its end.
#pragma once

#include <cstring>
#include <memory>
#include <string>

class ExactText {
public:
    // None for a null text.
    explicit ExactText(const char* text) {
        if (text == nullptr) return;
        const std::size_t size = std::strlen(text) + 1;
        block_ = std::make_unique<char[]>(size);
        std::memcpy(block_.get(), text, size);
    }
    const char* get() const { return block_.get(); }

private:
    std::unique_ptr<char[]> block_;
};

// The text in quotes for a test's trace, or (null).
inline std::string Quoted(const char* text) { return text == nullptr ? "(null)" : '"' + std::string(text) + '"'; }
