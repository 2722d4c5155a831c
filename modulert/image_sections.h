// Where this image's own parts lie in memory, from its section table.
#pragma once

#include <cstddef>
#include <cstdint>

struct ImageSection {
    const std::uint8_t* begin;
    std::size_t size;  // as loaded, without the padding to the section alignment
};

// The call frame tables of the code linked into this image; empty if the
// image has none, which a lookup then answers as no record found.
ImageSection UnwindTableSection();
