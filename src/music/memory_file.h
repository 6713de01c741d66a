#pragma once
#include <cstdint>

#include "archive/data_cursor.h"

// The module and its sample streams are constant data read through cursors.
// A MemoryFile is a heap-allocated DataCursor owned by whoever closes it;
// its position is taken as signed, so a seek before the start stays there
// (and reads nothing).
using MemoryFile = DataCursor;

// The file's position as the signed value the readers compare with 0.
inline int32_t PositionOf(const MemoryFile& file) { return static_cast<int32_t>(file.position); }

// The module block the module callbacks open.
void SetModuleBlock(const uint8_t* data, uint32_t length);

// The five module file callbacks, for RegisterFileCallbacks.
void* ModuleOpen(const char* name);
void ModuleClose(void* file);
int32_t ModuleRead(void* buffer, int32_t count, void* file);
void ModuleSeek(void* file, int32_t offset, int mode);
int32_t ModuleTell(void* file);

MemoryFile* OpenMemoryFile(const uint8_t* data, uint32_t length);
