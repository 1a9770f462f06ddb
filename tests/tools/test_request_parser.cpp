// The time service's request reader: what it takes as a whole request, what it waits for, and
// what it refuses with which status, as soon as the bytes in hand show it.
#include <gtest/gtest.h>

#include <string>

#include "tools/timed/request_parser.h"

namespace {

using pelmora::RequestParser;
using State = RequestParser::State;

// One row of the table: the bytes handed to the reader and the outcome they must give. The rows
// fill the fields by position and leave the tail to the defaults, so a new field belongs at the
// end; put in the middle, it would shift the values of the rows that reach past it. Which fields
// are compared depends on `state`, as noted beside each.
struct ParseCase {
    const char* name;
    std::string bytes;
    State state;
    // Rows for the other states write 0 here only to reach the fields behind it; it is compared
    // for refusals alone.
    int status = 0;                // Refused
    std::string method = {};       // Complete
    std::string path = {};         // Complete
    bool keepAlive = true;         // Complete
    // 0 can stand for "all" because a complete request takes at least one byte, so no row needs a
    // real 0.
    size_t consumed = 0;           // Complete; 0: all of `bytes`
    bool headersComplete = false;  // Incomplete
};

std::string repeated(char c, size_t n) {
    // The constructor takes the count first, the reverse of this helper. Both arguments convert
    // silently, so swapping them would still compile: for ('b', 4096) it would give 98 NUL bytes.
    return std::string(n, c);
}

// Stands above the table because the table's initialisers read it, and objects of one source file
// are constructed in the order they are defined. It is 44 bytes long: 39 of headers with their
// empty line, then the 5 that Content-Length announces.
const std::string kPostWithBody = "POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello";

// Grouped by expected state: complete, incomplete, refused. The size limits are tested from both
// sides: a body of 4096 bytes is taken and a length of 4097 refused; in hex chunk sizes 1000 is
// 4096 and 1001 is 4097, and 800 plus 801 also makes 4097. Strings with a NUL inside are built
// with an explicit length, since a plain literal would end at the NUL; that number has to be
// recounted when the text changes.
const ParseCase kCases[] = {
    {"plain GET", "GET /time.php HTTP/1.1\r\nHost: x\r\n\r\n", State::Complete, 0, "GET",
     "/time.php"},
    {"bare LF lines", "GET /time.php HTTP/1.1\nHost: x\n\n", State::Complete, 0, "GET",
     "/time.php"},
    {"empty lines before it", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", State::Complete, 0, "GET", "/"},
    {"query dropped, path decoded", "GET /time%2ephp?x=%0a HTTP/1.1\r\n\r\n", State::Complete, 0,
     "GET", "/time.php"},
    {"NUL and LF decoded, not cut", "GET /a%00b%0ac HTTP/1.1\r\n\r\n", State::Complete, 0, "GET",
     std::string("/a\0b\nc", 6)},
    {"broken escape kept", "GET /a%zz%4 HTTP/1.1\r\n\r\n", State::Complete, 0, "GET", "/a%zz%4"},
    {"1.0 closes by default", "GET / HTTP/1.0\r\n\r\n", State::Complete, 0, "GET", "/", false},
    {"1.0 keep-alive asked", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", State::Complete, 0,
     "GET", "/", true},
    {"1.1 close asked", "GET / HTTP/1.1\r\nConnection: foo, close\r\n\r\n", State::Complete, 0,
     "GET", "/", false},
    {"body by length, next request left", kPostWithBody + "GET / HTTP/1.1\r\n\r\n", State::Complete,
     0, "POST", "/p", true, kPostWithBody.size()},
    {"body of the largest size",
     "POST /p HTTP/1.1\r\nContent-Length: 4096\r\n\r\n" + repeated('b', 4096), State::Complete, 0,
     "POST", "/p"},
    {"chunked with a trailer",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n0\r\nT: 1\r\n\r\n",
     State::Complete, 0, "POST", "/p"},
    {"chunked, all 4 KiB in bare LF",
     "POST /p HTTP/1.1\nTransfer-Encoding: chunked\n\n1000\n" + repeated('b', 4096) + "\n0\n\n",
     State::Complete, 0, "POST", "/p"},

    {"headers not ended", "GET / HTTP/1.1\r\nHost: x\r\n", State::Incomplete},
    {"body short", "POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nhel", State::Incomplete, 0, "", "",
     true, 0, true},
    {"chunk short", "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
     State::Incomplete, 0, "", "", true, 0, true},
    {"last chunk without its empty line",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n", State::Incomplete, 0, "", "",
     true, 0, true},

    {"length over 4 KiB, no body yet", "POST /p HTTP/1.1\r\nContent-Length: 4097\r\n\r\n",
     State::Refused, 413},
    {"length past any integer",
     "POST /p HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", State::Refused, 413},
    {"chunk size over 4 KiB before its data",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1001\r\n", State::Refused, 413},
    {"chunks adding up past 4 KiB",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n" + repeated('b', 2048) +
         "\r\n801\r\n",
     State::Refused, 413},
    {"chunk size with nine hex digits",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n000000001\r\n", State::Refused, 413},
    {"endless chunk extension",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + repeated('e', 300),
     State::Refused, 400},
    {"long chunk extension, ended",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + repeated('e', 300) +
         "\r\nb\r\n0\r\n\r\n",
     State::Refused, 400},
    {"whole chunked body of small chunks framed past 4 KiB",
     [] {
         std::string request = "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
         // Each round adds 107 bytes (102 of size line, its CRLF, then "b" and CRLF) for one byte
         // of body. A hundred rounds make 10700 bytes that carry only 100, so it is the framing
         // that passes 4 KiB, not the body. The extensions stay well below the 300 letters of the
         // rows above, which expect 400 instead.
         for (int i = 0; i < 100; ++i) request += "1;" + repeated('e', 100) + "\r\nb\r\n";
         return request + "0\r\n\r\n";
     }(),
     State::Refused, 413},
    {"endless empty chunks' trailers",
     "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" + repeated('t', 9000),
     State::Refused, 413},
    {"headers over 8 KiB, not ended", "GET / HTTP/1.1\r\nX: " + repeated('a', 8200), State::Refused,
     431},
    {"headers over 8 KiB, ended", "GET / HTTP/1.1\r\nX: " + repeated('a', 8200) + "\r\n\r\n",
     State::Refused, 431},
    {"length with a sign", "POST /p HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello", State::Refused,
     400},
    {"two lengths", "POST /p HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
     State::Refused, 400},
    {"length and chunked",
     "POST /p HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", State::Refused,
     400},
    {"coding other than chunked", "POST /p HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
     State::Refused, 501},
    {"folded header", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", State::Refused, 400},
    {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", State::Refused, 400},
    {"space before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", State::Refused, 400},
    {"control byte in a value", std::string("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 26),
     State::Refused, 400},
    {"garbage line", "BLAH\r\n\r\n", State::Refused, 400},
    {"bad method", "G(T / HTTP/1.1\r\n\r\n", State::Refused, 400},
    {"control byte in the target", "GET /a\x01 HTTP/1.1\r\n\r\n", State::Refused, 400},
    {"two spaces", "GET  / HTTP/1.1\r\n\r\n", State::Refused, 400},
    {"no version", "GET / \r\n\r\n", State::Refused, 400},
    {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", State::Refused, 505},
};

class RequestParserCases : public testing::TestWithParam<ParseCase> {};

// Each row runs with a parser of its own and gets its bytes in a single call, so no row depends on
// another.
TEST_P(RequestParserCases, TakesWaitsOrRefuses) {
    const ParseCase& c = GetParam();
    RequestParser parser;
    const RequestParser::Outcome outcome = parser.parse(c.bytes);
    // Stops the row on a wrong state, since the fields compared below mean something only for the
    // expected one; the message shows why the reader refused.
    ASSERT_EQ(outcome.state, c.state) << outcome.status << " " << outcome.reason;
    switch (c.state) {
        case State::Complete:
            EXPECT_EQ(outcome.request.method, c.method);
            EXPECT_EQ(outcome.request.path, c.path);
            EXPECT_EQ(outcome.request.keepAlive, c.keepAlive);
            // In the row with a second request behind the body, 44 of the 62 bytes must be
            // consumed, leaving the next request's 18 to the caller.
            EXPECT_EQ(outcome.consumed, c.consumed ? c.consumed : c.bytes.size());
            break;
        case State::Incomplete:
            // Tells waiting for the rest of the headers (false) from waiting for the rest of a
            // body (true).
            EXPECT_EQ(outcome.headersComplete, c.headersComplete);
            break;
        case State::Refused:
            EXPECT_EQ(outcome.status, c.status) << outcome.reason;
            EXPECT_FALSE(outcome.reason.empty());
            break;
    }
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique, so
// "HTTP/2.0" becomes "HTTP_2_0". Two rows whose names differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Requests, RequestParserCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             // The cast above keeps isalnum defined for bytes over 127, which may
                             // be negative as plain char.
                             return name;
                         });

// Bytes arrive in any cut: a request fed one byte at a time is complete at its last byte and
// not before, whichever line end the cut falls in, and the reader then goes on to the next.
TEST(RequestParser, FindsTheRequestEndWhereverTheBytesAreCut) {
    const std::string first =
        "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
    // Bare LF here and CRLF in the first request, so the cuts fall around both line ends.
    const std::string second = "GET /time.php HTTP/1.1\n\n";
    RequestParser parser;
    std::string buffered;
    size_t completedAt = 0;
    for (const char c : first + second) {
        buffered.push_back(c);
        // The parser gets everything buffered since the last complete request, not just the new
        // byte.
        const RequestParser::Outcome outcome = parser.parse(buffered);
        ASSERT_NE(outcome.state, State::Refused) << outcome.reason << " at " << buffered.size();
        if (outcome.state == State::Complete) {
            // With one byte added per call, a smaller count would mean that the end was noticed
            // late.
            EXPECT_EQ(outcome.consumed, buffered.size());
            completedAt += outcome.consumed;
            buffered.erase(0, outcome.consumed);
            // The caller drops the consumed bytes itself, then readies the parser for a request
            // starting at the front of the buffer.
            parser.next();
        }
    }
    // 61 and 24 bytes, 85 in all; a second request that never completed would leave the sum at 61.
    EXPECT_EQ(completedAt, first.size() + second.size());
    EXPECT_TRUE(buffered.empty());
}

TEST(RequestParser, SaysWhenTheHeadersAskForContinue) {
    RequestParser parser;
    const auto outcome =
        parser.parse("POST /p HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    // The four announced bytes have not come, yet the header fields must already be readable: a
    // client that sends this header may hold its body back until it is told to continue.
    EXPECT_EQ(outcome.state, State::Incomplete);
    EXPECT_TRUE(outcome.headersComplete);
    EXPECT_TRUE(outcome.request.expectsContinue);
}

}  // namespace
