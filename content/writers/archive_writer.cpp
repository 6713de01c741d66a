/*
 * Writes a default description, whose empty lists leave only zero counts.
 */
#include "archive_writer.h"

#include "archive_spec.h"

std::vector<uint8_t> emptyArchive() { return writeArchive(ArchiveSpec{}); }
