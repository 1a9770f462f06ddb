// Text quoted in log lines, messages and the JSON dumps: control bytes and bytes that are not
// UTF-8 are written as \xNN, well-formed characters pass unchanged.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"

// Checks the two escaping functions side by side over one table, then the warning macro from call
// to captured stderr. The functions agree on broken bytes and differ on well-formed control
// characters, which only the terminal form escapes.
TEST(LogText, EscapesControlBytesAndBrokenUtf8ButKeepsCharacters) {
    struct Case {
        const char* name;
        std::string in;
        std::string printable;  // for a terminal
        std::string utf8;       // for JSON
    };
    // U+009B shows the difference: as the pair c2 9b it is valid UTF-8, so only printable escapes
    // it, while a lone 9b is broken and both do. Some literals are split because a \x escape
    // swallows every hex digit after it: unsplit, "\x9b2J" would read the 2 as part of the number.
    const Case cases[] = {
        {"plain", "level 5.png", "level 5.png", "level 5.png"},
        {"C0 and DEL", "a\x1b[2J\x07\x7f\t", "a\\x1b[2J\\x07\\x7f\\x09", "a\x1b[2J\x07\x7f\t"},
        {"two, three and four bytes", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8d\x89",
         "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8d\x89", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8d\x89"},
        {"C1 control CSI as a character",
         "x\xc2\x9b"
         "2J",
         "x\\xc2\\x9b2J",
         "x\xc2\x9b"
         "2J"},
        {"C1 control CSI as a raw byte",
         "x\x9b"
         "2J",
         "x\\x9b2J", "x\\x9b2J"},
        {"a byte never in UTF-8", "\xff\xfe", "\\xff\\xfe", "\\xff\\xfe"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
        {"cut off at the end", "ok\xe2\x9c", "ok\\xe2\\x9c", "ok\\xe2\\x9c"},
        {"lead byte followed by ASCII",
         "\xe2"
         "ab",
         "\\xe2"
         "ab",
         "\\xe2"
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eng::printable(c.in), c.printable);
        EXPECT_EQ(eng::utf8Escaped(c.in), c.utf8);
        // This holds because a backslash is not itself escaped.
        EXPECT_EQ(eng::printable(eng::printable(c.in)), c.printable) << "escaping twice is safe";
    }
}

TEST(LogText, ALogLineNeverCarriesAControlByte) {
    testing::internal::CaptureStderr();
    ENG_WARN("cannot read '%s'", "evil\x1b]0;title\x07\xc2\x9b.png");
    const std::string line = testing::internal::GetCapturedStderr();
    // The final newline is the log line's own and stays raw.
    EXPECT_EQ(line, "[warn] cannot read 'evil\\x1b]0;title\\x07\\xc2\\x9b.png'\n");
}
