#pragma once
#include "platform/message_box.h"

// What the steps that create the device's objects share.

// Shows the message of a creation step that failed in the program's error
// box and returns false, so that a step reads `created || failCreation(...)`.
inline bool failCreation(const char* message) {
    platform::MessageBox(message, "ERROR");
    return false;
}

// Releases an object the renderer holds (if any) and forgets it.
template <typename Object>
void releaseObject(Object*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}
