/*
 * Finds linked-in data by a linear walk of the table up to its null type. A handle is the table
 * entry itself, so loading has nothing to do and locking returns the entry's first byte.
 */
#include "platform/resources.h"

#include <cstring>

#include "platform/resource_table.h"

namespace platform {

ResourceHandle FindResource(int id, const char* type) {
    for (const EmbeddedResource* r = kEmbeddedResources; r->type != nullptr; ++r) {
        if (r->id == id && std::strcmp(r->type, type) == 0) return r;
    }
    return nullptr;
}

uint32_t SizeofResource(ResourceHandle resource) {
    return resource ? static_cast<uint32_t>(resource->end - resource->begin) : 0;
}

ResourceHandle LoadResource(ResourceHandle resource) { return resource; }

const void* LockResource(ResourceHandle loaded) { return loaded ? loaded->begin : nullptr; }

}  // namespace platform
