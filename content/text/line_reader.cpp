/*
 * Steps through a text line by line, cutting comments, splitting the rest into words and
 * collecting faults along the way. A caller loops on next(), reads words() and reports through
 * error(), then fetches the list once with takeErrors().
 */
#include "line_reader.h"

#include <cctype>
#include <utility>

namespace {
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The line up to its comment.
std::string withoutComment(const std::string& line, CommentStart comments) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        // With hashOpeningWord "C#4 # note" becomes "C#4 ", as the first '#' follows a letter;
        // with anyHash it becomes "C".
        if (comments == CommentStart::anyHash || i == 0 || isSpace(line[i - 1])) return line.substr(0, i);
    }
    return line;
}
}  // namespace

LineReader::LineReader(const std::string& text, std::string fileName, CommentStart comments)
    : text_(text), fileName_(std::move(fileName)), comments_(comments) {}

bool LineReader::next() {
    std::string line;
    while (std::getline(text_, line)) {
        ++lineNumber_;
        line_ = withoutComment(line, comments_);
        words_ = wordsOf(line_);
        if (!words_.empty()) return true;
    }
    // Cleared so that no stale words remain at the end; lineNumber_ stays, so a late error() still
    // names the last line.
    line_.clear();
    words_.clear();
    return false;
}

void LineReader::error(int lineNumber, const std::string& what) {
    keep(fileName_ + ":" + std::to_string(lineNumber) + ": " + what);
}

void LineReader::textError(const std::string& what) { keep(fileName_ + ": " + what); }

void LineReader::keep(std::string error) {
    // Counts the dropped faults too: after 23, the first 20 are kept and takeErrors() adds "… and
    // 3 more".
    if (errorCount_++ < kErrorsKept) errors_.push_back(std::move(error));
}

std::vector<std::string> LineReader::takeErrors() {
    std::vector<std::string> errors = std::move(errors_);
    if (errorCount_ > kErrorsKept) errors.push_back("… and " + std::to_string(errorCount_ - kErrorsKept) + " more");
    errors_.clear();
    errorCount_ = 0;
    return errors;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}
