#include "tools/timed/time_server.h"

#include <httplib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/socket.h>

namespace pelmora {

namespace {

bool parseInteger(const std::string& text, long long min, long long max, long long* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    *out = value;
    return true;
}

}  // namespace

std::string TimeServer::usage() {
    return "usage: pelmora-timed [--bind ADDR] [--port N] [--offset SECONDS]\n"
           "Answers GET /time.php with the current seconds since the epoch as decimal text,\n"
           "404 for anything else; one log line per request on stderr. Stops on SIGINT or\n"
           "SIGTERM.\n"
           "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
           "  --port N          port to listen on, 0 for any free one (default 8086)\n"
           "  --offset SECONDS  added to every answer, to try days ahead (default 0)\n"
           "  --help            this text\n";
}

bool TimeServer::parseArgs(int argc, const char* const* argv, TimeServerOptions* out,
                           std::string* error) {
    TimeServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            options.help = true;
            continue;
        }
        if (flag != "--bind" && flag != "--port" && flag != "--offset") {
            *error = "unknown flag '" + flag + "'";
            return false;
        }
        if (i + 1 >= argc) {
            *error = flag + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        long long number = 0;
        if (flag == "--bind") {
            if (value.empty()) {
                *error = "--bind needs an address";
                return false;
            }
            options.bind = value;
        } else if (flag == "--port") {
            if (!parseInteger(value, 0, 65535, &number)) {
                *error = "--port '" + value + "' is not a port (0 to 65535)";
                return false;
            }
            options.port = static_cast<int>(number);
        } else {
            // Ten years either way is plenty for trying days; more is a typing slip.
            constexpr long long kMaxOffset = 10LL * 366 * 24 * 3600;
            if (!parseInteger(value, -kMaxOffset, kMaxOffset, &number)) {
                *error = "--offset '" + value + "' is not a whole number of seconds within " +
                         "ten years";
                return false;
            }
            options.offset = number;
        }
    }
    *out = options;
    return true;
}

TimeServer::TimeServer(TimeServerOptions options, Clock clock)
    : m_options(std::move(options)),
      m_clock(clock ? std::move(clock) : [] { return static_cast<int64_t>(std::time(nullptr)); }),
      m_server(std::make_unique<httplib::Server>()) {
    m_server->Get("/time.php", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(m_clock() + m_options.offset), "text/plain");
    });
    // Without the library's default SO_REUSEPORT: a second service started on the same port
    // must fail, not share the port and answer every other request with its own offset.
    m_server->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    m_server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "pelmora-timed: %s %s %s -> %d %s\n", req.remote_addr.c_str(),
                     req.method.c_str(), req.path.c_str(), res.status,
                     res.status == 200 ? res.body.c_str() : "");
        std::fflush(stderr);
    });
}

TimeServer::~TimeServer() = default;

bool TimeServer::bind() {
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port(m_options.bind);
    } else {
        m_port = m_server->bind_to_port(m_options.bind, m_options.port) ? m_options.port : -1;
    }
    if (m_port <= 0) {
        std::fprintf(stderr, "pelmora-timed: cannot listen on %s:%d\n", m_options.bind.c_str(),
                     m_options.port);
        return false;
    }
    return true;
}

bool TimeServer::serve() {
    std::fprintf(stderr, "pelmora-timed: listening on %s:%d (offset %lld s)\n",
                 m_options.bind.c_str(), m_port, static_cast<long long>(m_options.offset));
    std::fflush(stderr);
    return m_server->listen_after_bind();
}

void TimeServer::stop() {
    m_server->stop();
}

}  // namespace pelmora
