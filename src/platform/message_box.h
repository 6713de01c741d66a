#pragma once
#include <functional>
#include <string>

namespace platform {

// Shows a message with an OK button and no owner window. The text always goes
// to standard error as one line ("caption: text", or just the text for an
// empty caption); a real dialog is shown as well when a display exists,
// titled "ostrel: caption" ("ostrel" for an empty caption), and Return or
// Escape closes it.
void MessageBox(const char* text, const char* caption);

// Tests capture messages instead of showing them. Pass an empty function to
// go back to the real behaviour.
using MessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;
void setMessageBoxSink(MessageBoxSink sink);

}  // namespace platform
