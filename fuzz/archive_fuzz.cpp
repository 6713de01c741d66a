// Archives from outside: every section loader, the JPEG decoding of the
// textures and the video clips, through the program's own start-up of the
// graphics (headless), then the checks of the loaded tables and the release.
// Any input may be refused with a message; none may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/startup.h"
#include "archive/archive_inspection.h"
#include "platform/message_box.h"
#include "platform/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::setMessageBoxSink([](const std::string&, const std::string&) {});
        return initGraphics(platform::SW_SHOWNORMAL);
    }();
    if (!ready) std::abort();
    InspectArchive(data, static_cast<uint32_t>(size));
    ReleaseInspectedArchive();
    return 0;
}
