/*
 * Accepts a section only for a count of zero. The count starts at zero, so a cursor already at its
 * end is accepted too.
 */
#include "archive/empty_section.h"

#include <string>

#include "platform/message_box.h"

bool AcceptEmptySection(DataCursor& cursor, const char* sectionName) {
    uint32_t count = 0;
    ReadU32(cursor, count);
    if (count == 0) return true;
    const std::string text = std::string("The ") + sectionName + " section holds " + std::to_string(count) +
                             " entries, but this build cannot load that section.";
    platform::MessageBox(text.c_str(), "ERROR");
    return false;
}
