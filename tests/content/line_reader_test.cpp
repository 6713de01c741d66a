/*
 * Runs short texts through LineReader and compares the numbered words, the line left once its
 * comment is cut, and the fault messages. Reading is driven by next(), which stops at a line that
 * has words; lineNumber(), words() and line() then describe that line. Faults reported to the
 * reader stay in it until takeErrors() hands them over as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "line_reader.h"

namespace {

using Lines = std::vector<std::pair<int, std::vector<std::string>>>;

// Every line with words, by number, as the reader gives them.
Lines readAll(const std::string& text, CommentStart comments) {
    LineReader reader(text, "f.txt", comments);
    Lines lines;
    while (reader.next()) lines.emplace_back(reader.lineNumber(), reader.words());
    return lines;
}

TEST(LineReader, GivesTheWordsOfEachLineWithItsNumber) {
    struct Case {
        const char* name;
        std::string text;
        CommentStart comments;
        Lines expected;
    };
    // The two comment modes differ on a hash inside a word: anyHash cuts "on a#b c" down to "on"
    // and "a", while hashOpeningWord keeps "C#4" whole and cuts at a hash that starts a word.
    const Case cases[] = {
        {"EmptyLinesAreCountedAndSkipped", "a b\n\n  c\td  \n", CommentStart::anyHash, {{1, {"a", "b"}}, {3, {"c", "d"}}}},
        {"LastLineWithoutNewline", "a\nb", CommentStart::anyHash, {{1, {"a"}}, {2, {"b"}}}},
        {"CarriageReturnsAreSpace", "a\r\n\r\nb c\r\n", CommentStart::anyHash, {{1, {"a"}}, {3, {"b", "c"}}}},
        {"CommentLinesAreSkipped", "# one\n  # two\nx # three\n", CommentStart::hashOpeningWord, {{3, {"x"}}}},
        {"ScriptHashInAWordBeginsAComment", "on a#b c\n", CommentStart::anyHash, {{1, {"on", "a"}}}},
        {"SongHashInAWordIsText", "C#4 lead#2 # c\n", CommentStart::hashOpeningWord, {{1, {"C#4", "lead#2"}}}},
        {"SongHashAfterATabBeginsAComment", "x\t#c\n", CommentStart::hashOpeningWord, {{1, {"x"}}}},
        {"NothingToRead", "", CommentStart::anyHash, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readAll(c.text, c.comments), c.expected) << c.name;
}

TEST(LineReader, GivesTheLineWithoutItsCommentAndEndsOnTheLastLineNumber) {
    // The spaces at both ends must survive in line(), unlike in words().
    LineReader reader("  01 | C#4 lead | # the rest\n\n\n", "f.txt", CommentStart::hashOpeningWord);
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.line(), "  01 | C#4 lead | ");
    EXPECT_FALSE(reader.next());
    // A fault found at the end (a block without its end) is named there.
    EXPECT_EQ(reader.lineNumber(), 3);
}

TEST(LineReader, NamesTheFileAndLineOfEachFault) {
    LineReader reader("a\nb\n", "f.txt", CommentStart::anyHash);
    reader.next();
    reader.next();
    reader.error("on b");
    reader.error(1, "on a, found later");
    reader.textError("of the whole text");
    EXPECT_EQ(reader.takeErrors(), (std::vector<std::string>{"f.txt:2: on b", "f.txt:1: on a, found later",
                                                              "f.txt: of the whole text"}));
}

TEST(LineReader, KeepsTwentyFaultsAndCountsTheRest) {
    struct Case {
        int faults;
        size_t kept;
        std::string last;
    };
    // Past twenty, one closing line stands for the rest, so 3000 faults give 20 + 1 entries and
    // 3000 - 20 = 2980 in the last.
    const Case cases[] = {
        {0, 0, ""},
        {20, 20, "f.txt:20: fault 20"},
        {21, 21, "… and 1 more"},
        {3000, 21, "… and 2980 more"},
    };
    for (const Case& c : cases) {
        LineReader reader("", "f.txt", CommentStart::anyHash);
        for (int k = 1; k <= c.faults; ++k) reader.error(k, "fault " + std::to_string(k));
        const std::vector<std::string> errors = reader.takeErrors();
        ASSERT_EQ(errors.size(), c.kept) << c.faults;
        // front() and back() must not be called on an empty vector.
        if (c.kept == 0) continue;
        EXPECT_EQ(errors.front(), "f.txt:1: fault 1") << c.faults;
        EXPECT_EQ(errors.back(), c.last) << c.faults;
        if (c.kept > 20) {
            EXPECT_EQ(errors[19], "f.txt:20: fault 20") << c.faults;
        }
    }
}

}  // namespace
