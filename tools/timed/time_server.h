// TimeServer: the small HTTP time service the daily reward asks. GET (or HEAD) "/time.php" is
// answered with the current seconds since the epoch (plus an offset, for trying days ahead) as
// decimal text; every other request gets 404. One log line per request. The HTTP side, and how
// it holds against clients that are slow or hostile, is HttpLoop's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pelmora {

class HttpLoop;

struct TimeServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8086;     // 0: any free port (listening() says which)
    int64_t offset = 0;  // seconds added to every answer
    bool help = false;
};

class TimeServer {
public:
    using Clock = std::function<int64_t()>;  // seconds since the epoch

    // Parses the flags; false with the reason in *error.
    static bool parseArgs(int argc, const char* const* argv, TimeServerOptions* out,
                          std::string* error);
    static std::string usage();

    explicit TimeServer(TimeServerOptions options, Clock clock = {});
    ~TimeServer();

    // Binds the address; false (and a line on stderr) when it cannot.
    bool bind();
    // The port bound by bind().
    int port() const { return m_port; }
    // Serves until stop(); returns false when serving failed.
    bool serve();
    // Safe from another thread.
    void stop();

private:
    TimeServerOptions m_options;
    Clock m_clock;
    std::unique_ptr<HttpLoop> m_loop;
    int m_port = 0;
};

}  // namespace pelmora
