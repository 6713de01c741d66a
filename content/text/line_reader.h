#pragma once
#include <sstream>
#include <string>
#include <vector>

// Where a comment begins on a line of one of our text formats; it runs to the
// line's end.
enum class CommentStart {
    anyHash,        // at any '#' (the show's script)
    hashOpeningWord,  // at a '#' that begins a word; one inside a word is text (C#4 in the song)
};

// Reads one of our text formats line by line: the words of each line that has
// any once its comment is left out, with the line's number, and the faults
// found on the way. A fault names its file and line, "file:line: what is
// wrong", or only its file when it is the text's as a whole. The first
// kErrorsKept faults are kept; after them the list ends "… and N more", so
// that a file of garbage does not bury the first fault under thousands.
class LineReader {
public:
    static constexpr size_t kErrorsKept = 20;

    LineReader(const std::string& text, std::string fileName, CommentStart comments);

    // Moves to the next line that has a word; false at the end of the text.
    bool next();
    // The current line's number, from 1; at the end of the text, the last line's.
    int lineNumber() const { return lineNumber_; }
    // The current line without its comment, and its words.
    const std::string& line() const { return line_; }
    const std::vector<std::string>& words() const { return words_; }

    // A fault of the current line, of a line read before, or of the whole text.
    void error(const std::string& what) { error(lineNumber_, what); }
    void error(int lineNumber, const std::string& what);
    void textError(const std::string& what);

    // The faults in the order they were found, cut as said above.
    std::vector<std::string> takeErrors();

private:
    void keep(std::string error);

    std::istringstream text_;
    std::string fileName_;
    CommentStart comments_;
    int lineNumber_ = 0;
    std::string line_;
    std::vector<std::string> words_;
    std::vector<std::string> errors_;
    size_t errorCount_ = 0;
};

// The words of a piece of text, split at white space.
std::vector<std::string> wordsOf(const std::string& text);
