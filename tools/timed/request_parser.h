// RequestParser: reads one HTTP/1.x request at a time out of the bytes a connection has sent so
// far, with hard limits: the request line and headers fit in kMaxHeaderBytes, a body in
// kMaxBodyBytes (given by Content-Length or chunked). A request over a limit is refused as soon
// as the headers say so, before its body has arrived.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelmora {

struct HttpRequest {
    std::string method;
    std::string path;              // the target up to '?', percent-decoded (may hold any byte)
    bool keepAlive = true;         // HTTP/1.1 unless "Connection: close"; 1.0 only if asked
    bool expectsContinue = false;  // "Expect: 100-continue"
};

class RequestParser {
public:
    static constexpr size_t kMaxHeaderBytes = 8 * 1024;
    static constexpr size_t kMaxBodyBytes = 4 * 1024;
    // Chunk-size lines, extensions and trailers of a chunked body, beyond its data.
    static constexpr size_t kMaxChunkFramingBytes = 4 * 1024;
    // No request that fits the limits is longer; a connection never buffers more than this.
    static constexpr size_t kMaxRequestBytes =
        kMaxHeaderBytes + kMaxBodyBytes + kMaxChunkFramingBytes;

    enum class State {
        Incomplete,  // more bytes needed
        Complete,    // a whole request of `consumed` bytes
        Refused,     // not a request we take: answer `status` and close
    };
    struct Outcome {
        State state = State::Incomplete;
        HttpRequest request;           // Complete; Refused: as far as it was read
        size_t consumed = 0;           // Complete: length of the request
        bool headersComplete = false;  // the headers are in and within the limits
        int status = 0;                // Refused: 400, 413, 431 or 501
        std::string reason;            // Refused: what was wrong, for the log
    };

    // Looks at `buffered`, the bytes not yet consumed; the same bytes (plus whatever arrived
    // since) must be passed until the outcome is Complete or Refused. Then call next().
    Outcome parse(std::string_view buffered);
    // Starts on the next request (the consumed bytes have been dropped from the buffer).
    void next();

private:
    size_t m_headerScan = 0;  // bytes already searched for the end of the headers
};

}  // namespace pelmora
