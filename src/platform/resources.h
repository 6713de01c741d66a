#pragma once
#include <cstdint>

// Data linked into the executable, found by type and id the way the program's
// start-up expects: find, then size, load and lock.
namespace platform {

struct EmbeddedResource;
using ResourceHandle = const EmbeddedResource*;

// Null when no resource of that type and id is linked in.
ResourceHandle FindResource(int id, const char* type);
uint32_t SizeofResource(ResourceHandle resource);
// Both return null for a null handle. The bytes live as long as the process.
ResourceHandle LoadResource(ResourceHandle resource);
const void* LockResource(ResourceHandle loaded);

}  // namespace platform
