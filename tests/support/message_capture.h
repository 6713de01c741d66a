/*
 * Installs a sink that appends each message box to a list. The sink captures this object's
 * address, so the destructor must replace it, and copying is deleted.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/message_box.h"

// Collects the message boxes shown while it lives, as "caption|text".
class MessageCapture {
public:
    MessageCapture() {
        platform::setMessageBoxSink([this](const std::string& text, const std::string& caption) {
            messages.push_back(caption + "|" + text);
        });
    }
    ~MessageCapture() { platform::setMessageBoxSink({}); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    std::vector<std::string> messages;
};
