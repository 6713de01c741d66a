#pragma once

namespace platform {

// One block of data linked into the executable. The table that lists them is
// generated at build time (cmake/Embed.cmake) and ends with a null type.
struct EmbeddedResource {
    const char* type;
    int id;
    const unsigned char* begin;
    const unsigned char* end;
};

extern const EmbeddedResource kEmbeddedResources[];

}  // namespace platform
