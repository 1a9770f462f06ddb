/*
 * Reads one HTTP/1.x request from the front of a buffer, or says that more bytes are needed or
 * which status to refuse with. parse() works in order: it finds the empty line that ends the
 * headers, reads the request line and the header lines, picks the body framing, then measures the
 * body. It keeps no partial result between calls, so the same bytes are read again from the start;
 * only the position of the header search is remembered, in m_headerScan. next() clears that
 * position once the caller has dropped the consumed bytes.
 */
#include "tools/timed/request_parser.h"

#include <cctype>
#include <optional>

namespace pelmora {

namespace {

// --- Characters and small text helpers ---

bool isTokenChar(unsigned char c) {
    // The parameter is an unsigned char because std::isalnum is undefined for the negative values
    // a plain char can hold.
    if (std::isalnum(c)) return true;
    for (const char allowed : std::string_view("!#$%&'*+-.^_`|~"))
        if (c == static_cast<unsigned char>(allowed)) return true;
    return false;
}

bool isToken(std::string_view text) {
    // With empty text refused, a header line ": x" fails. "Host : x" fails too, since a space is
    // not a token character.
    if (text.empty()) return false;
    for (const char c : text)
        if (!isTokenChar(static_cast<unsigned char>(c))) return false;
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// True when the comma-separated list `value` holds `token` (case-insensitive).
bool listHas(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const size_t comma = value.find(',');
        // substr(0, npos) takes all that is left, so the last item needs no case of its own: "a,
        // close" compares "a", then " close" trimmed.
        if (equalsIgnoringCase(trimmed(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Decodes in a single pass: "%2E" becomes 2 * 16 + 14 = 46, a '.', while "%2541" becomes
        // "%41" and is not decoded again.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// A line without its LF and an optional CR before it.
std::string_view withoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Where the line starting at `from` ends (after its LF), or npos while it has not.
size_t lineEndAfter(std::string_view data, size_t from) {
    const size_t lf = data.find('\n', from);
    return lf == std::string_view::npos ? lf : lf + 1;
}

RequestParser::Outcome refused(RequestParser::Outcome outcome, int status, std::string reason) {
    // Works on a copy of the outcome so far, so a method and path already read stay in it.
    outcome.state = RequestParser::State::Refused;
    outcome.status = status;
    outcome.reason = std::move(reason);
    return outcome;
}

// --- Chunked bodies ---

struct ChunkedEnd {
    RequestParser::State state = RequestParser::State::Incomplete;
    size_t end = 0;  // Complete: where the body ends
    int status = 0;
    std::string reason;
};

// Walks the chunks from bodyStart on each call and only measures them; the decoded data is not
// kept. Incomplete, the default, is returned wherever the data runs out.
ChunkedEnd findChunkedEnd(std::string_view data, size_t bodyStart) {
    constexpr size_t kMaxSizeLine = 256;
    ChunkedEnd result;
    const auto refuse = [&](int status, std::string reason) {
        result.state = RequestParser::State::Refused;
        result.status = status;
        result.reason = std::move(reason);
        return result;
    };
    size_t decoded = 0;
    size_t at = bodyStart;
    for (;;) {
        const size_t lineEnd = lineEndAfter(data, at);
        if (lineEnd == std::string_view::npos) {
            // A line with no LF yet is held to the same bound as a finished one, so a peer that
            // never ends it is refused after 256 bytes.
            if (data.size() - at > kMaxSizeLine) return refuse(400, "chunk size line too long");
            return result;
        }
        if (lineEnd - at > kMaxSizeLine) return refuse(400, "chunk size line too long");
        const std::string_view line = withoutLineEnd(data.substr(at, lineEnd - 1 - at));
        size_t digits = 0;
        size_t size = 0;
        while (digits < line.size() && hexValue(line[digits]) >= 0) {
            // Checked before the ninth digit is added, so size stays within 32 bits. Leading zeros
            // count as digits too: "000000001" is refused.
            if (digits == 8) return refuse(413, "chunk over 4 GiB");
            size = size * 16 + static_cast<size_t>(hexValue(line[digits]));
            ++digits;
        }
        const std::string_view rest = line.substr(digits);
        if (digits == 0 ||
            (!rest.empty() && rest.front() != ';' && rest.front() != ' ' && rest.front() != '\t'))
            return refuse(400, "bad chunk size line");
        // decoded never exceeds kMaxBodyBytes, so the subtraction cannot wrap. With 4000 bytes
        // decoded 96 are left, and a chunk of 61 hex (97) is refused.
        if (size > RequestParser::kMaxBodyBytes - decoded)
            return refuse(413, "chunked body over " + std::to_string(RequestParser::kMaxBodyBytes) +
                                   " bytes");
        at = lineEnd;
        if (size == 0) break;
        // The data, then its own line end.
        if (data.size() < at + size + 1) return result;
        // For "5\r\nhello\r\n" at bodyStart 0, at is 3 and size 5: data[8] is the CR, data[9] the
        // LF, and the next size line starts at 10.
        if (data[at + size] == '\n') {
            at += size + 1;
        } else if (data[at + size] == '\r') {
            if (data.size() < at + size + 2) return result;
            if (data[at + size + 1] != '\n') return refuse(400, "chunk not followed by a line end");
            at += size + 2;
        } else {
            return refuse(400, "chunk longer than its size");
        }
        decoded += size;
    }
    // Trailer lines up to an empty one.
    for (;;) {
        // Trailers are skipped without being checked, and their length is not bounded here;
        // parse() bounds it by cutting the data it passes in.
        const size_t lineEnd = lineEndAfter(data, at);
        if (lineEnd == std::string_view::npos) return result;
        const std::string_view line = withoutLineEnd(data.substr(at, lineEnd - 1 - at));
        at = lineEnd;
        if (line.empty()) break;
    }
    result.state = RequestParser::State::Complete;
    result.end = at;
    return result;
}

}  // namespace

// --- The request ---

RequestParser::Outcome RequestParser::parse(std::string_view data) {
    Outcome outcome;
    // Empty lines before a request are allowed (some clients send one after a body).
    size_t start = 0;
    while (start < data.size() && (data[start] == '\r' || data[start] == '\n')) ++start;

    // The end of the headers: an empty line (LF or CRLF). Searched only in what is new.
    size_t headerEnd = std::string_view::npos;
    // Starting no earlier than start keeps leading empty lines from being taken for the end of the
    // headers. m_headerScan is not moved when the end is found, so later calls that wait for the
    // body find the same end again.
    for (size_t i = std::max(start, m_headerScan); i < data.size(); ++i) {
        if (data[i] != '\n') continue;
        if (i + 1 < data.size() && data[i + 1] == '\n') {
            headerEnd = i + 2;
            break;
        }
        if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n') {
            headerEnd = i + 3;
            break;
        }
    }
    // Example: "GET / HTTP/1.1\r\n\r" is 17 bytes, so the next search starts at 15, the first LF.
    // When the last LF arrives, the pair is seen from there and headerEnd is 18.
    if (headerEnd == std::string_view::npos) {
        // Back off so an empty line cut between two reads is still found.
        m_headerScan = data.size() > 2 ? data.size() - 2 : 0;
        if (data.size() > kMaxHeaderBytes)
            return refused(outcome, 431,
                           "headers over " + std::to_string(kMaxHeaderBytes) + " bytes");
        return outcome;
    }
    // Needed as well as the check above: when much arrives in one read, the empty line can be
    // found beyond the limit. Leading empty lines count towards the limit in both checks.
    if (headerEnd > kMaxHeaderBytes)
        return refused(outcome, 431, "headers over " + std::to_string(kMaxHeaderBytes) + " bytes");

    // The request line: METHOD SP TARGET SP HTTP/1.x
    size_t at = start;
    size_t lineEnd = lineEndAfter(data, at);
    const std::string_view requestLine = withoutLineEnd(data.substr(at, lineEnd - 1 - at));
    at = lineEnd;
    // In "GET /time.php HTTP/1.1" the spaces are at 3 and 13, so the target is the 9 bytes from 4.
    // A further space ends up in the version, which then matches neither accepted one.
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = firstSpace == std::string_view::npos
                                   ? std::string_view::npos
                                   : requestLine.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) return refused(outcome, 400, "no request line");
    const std::string_view method = requestLine.substr(0, firstSpace);
    const std::string_view target =
        requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = requestLine.substr(secondSpace + 1);
    if (!isToken(method)) return refused(outcome, 400, "bad method");
    outcome.request.method = std::string(method);
    if (target.empty()) return refused(outcome, 400, "no target");
    // This tests the raw target, before decoding, so the path can still hold control bytes: "%0A"
    // passes and becomes an LF.
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return refused(outcome, 400, "bad byte in the target");
    outcome.request.path = percentDecoded(target.substr(0, target.find('?')));
    bool http10 = false;
    if (version == "HTTP/1.0") {
        http10 = true;
    } else if (version != "HTTP/1.1") {
        if (version.size() == 8 && version.substr(0, 5) == "HTTP/")
            return refused(outcome, 505, "unsupported version");
        return refused(outcome, 400, "bad version");
    }

    // The header lines.
    std::optional<size_t> contentLength;
    bool chunked = false;
    bool connectionClose = false;
    bool connectionKeepAlive = false;
    for (;;) {
        // The search above has found an empty line, so lineEndAfter() cannot return npos here, and
        // the loop stops exactly at headerEnd.
        lineEnd = lineEndAfter(data, at);
        const std::string_view line = withoutLineEnd(data.substr(at, lineEnd - 1 - at));
        at = lineEnd;
        if (line.empty()) break;
        if (line.front() == ' ' || line.front() == '\t')
            return refused(outcome, 400, "folded header line");
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return refused(outcome, 400, "bad header line");
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        for (const char c : value) {
            const unsigned char u = static_cast<unsigned char>(c);
            if ((u < 0x20 && u != '\t') || u == 0x7f)
                return refused(outcome, 400, "control byte in a header");
        }
        if (equalsIgnoringCase(name, "Content-Length")) {
            // Only digits pass, and at most nine of them reach std::stoul, so it can neither throw
            // nor overflow. A list such as "5, 5" is refused for its comma.
            if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
                return refused(outcome, 400, "bad Content-Length");
            // Longer than any body we take is as good as infinite.
            const size_t length =
                value.size() > 9 ? kMaxBodyBytes + 1 : std::stoul(std::string(value));
            // Repeated headers with the same number are accepted. The size limit is applied after
            // the loop, so an error in a later header line is reported first.
            if (contentLength && *contentLength != length)
                return refused(outcome, 400, "two Content-Lengths");
            contentLength = length;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            // The value must be exactly "chunked", in either case of letters; "gzip, chunked" gets
            // 501.
            if (!equalsIgnoringCase(value, "chunked"))
                return refused(outcome, 501, "transfer coding other than chunked");
            chunked = true;
        } else if (equalsIgnoringCase(name, "Connection")) {
            // The flags add up over several Connection lines, and below close wins over keep-alive
            // whatever their order.
            connectionClose = connectionClose || listHas(value, "close");
            connectionKeepAlive = connectionKeepAlive || listHas(value, "keep-alive");
        } else if (equalsIgnoringCase(name, "Expect")) {
            outcome.request.expectsContinue = equalsIgnoringCase(value, "100-continue");
        }
    }
    // Both framings at once is how requests are smuggled past a proxy.
    if (chunked && contentLength) return refused(outcome, 400, "Content-Length and chunked");
    outcome.request.keepAlive = http10 ? connectionKeepAlive && !connectionClose : !connectionClose;
    if (contentLength && *contentLength > kMaxBodyBytes)
        return refused(outcome, 413, "body over " + std::to_string(kMaxBodyBytes) + " bytes");
    // From here on, an Incomplete outcome means that only the body is missing.
    outcome.headersComplete = true;

    if (chunked) {
        // Looked at no further than one byte past the bound, so the outcome is the same
        // whether the body is seen in one piece or in many.
        constexpr size_t kMaxFramed = kMaxBodyBytes + kMaxChunkFramingBytes;
        // substr() stops at the end of data, so a short buffer is passed whole. The extra byte is
        // what lets the check below tell a body of exactly kMaxFramed (8192) bytes from a longer
        // one.
        const std::string_view bounded = data.substr(0, headerEnd + kMaxFramed + 1);
        const ChunkedEnd body = findChunkedEnd(bounded, headerEnd);
        if (body.state == State::Refused) return refused(outcome, body.status, body.reason);
        // While the body is incomplete, the bytes seen so far stand for its length: 8193 of them
        // without an end are already refused.
        const size_t framed = body.state == State::Complete ? body.end : bounded.size();
        if (framed - headerEnd > kMaxFramed)
            return refused(outcome, 413, "chunked body framing too long");
        if (body.state == State::Incomplete) return outcome;
        outcome.consumed = body.end;
    } else {
        const size_t length = contentLength.value_or(0);
        // headerEnd is at most data.size(), so this cannot wrap. With neither framing header the
        // length is 0 and the request ends at headerEnd; bytes after consumed are left for the
        // next request.
        if (data.size() - headerEnd < length) return outcome;
        outcome.consumed = headerEnd + length;
    }
    outcome.state = State::Complete;
    return outcome;
}

void RequestParser::next() {
    // The old position belongs to bytes that are gone. Kept, it could start the search beyond the
    // end of a short next request's headers, which would then never be found.
    m_headerScan = 0;
}

}  // namespace pelmora
