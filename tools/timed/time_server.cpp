/*
 * Answers GET /time.php with a clock reading plus a fixed offset, and leaves sockets and HTTP to
 * HttpLoop. parseArgs() turns the command line into options, the constructor gives the loop a
 * handler that reads them, then bind() must succeed before serve(). serve() blocks until stop() is
 * called from another thread or the loop fails.
 */
#include "tools/timed/time_server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/base/log.h"
#include "tools/timed/http_loop.h"

namespace pelmora {

namespace {

bool parseInteger(const std::string& text, long long min, long long max, long long* out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old value has to be
    // removed first. Text such as "12x" is caught by *end.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    *out = value;
    return true;
}

// Digits and nothing else: strtol would also take " 80", "+80" and "-0".
bool parsePort(const std::string& text, long long* out) {
    // Five digits at most keep std::stoll from throwing; 99999 still gets through to the range
    // check.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long value = std::stoll(text);
    if (value > 65535) return false;
    *out = value;
    return true;
}

}  // namespace

std::string TimeServer::usage() {
    // The 2 s and 4 KiB are written by hand: change them together with HttpLoop::kRequestDeadline
    // and RequestParser::kMaxBodyBytes.
    return "usage: pelmora-timed [--bind ADDR] [--port N] [--offset SECONDS]\n"
           "Answers GET /time.php with the current seconds since the epoch as decimal text\n"
           "(HEAD likewise, without the text), 404 for anything else; one log line per\n"
           "request on stderr. A request must arrive whole within 2 s, with a body of at\n"
           "most 4 KiB. Stops on SIGINT or SIGTERM.\n"
           "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
           "  --port N          port to listen on, 0 for any free one (default 8086)\n"
           "  --offset SECONDS  added to every answer, to try days ahead (default 0)\n"
           "  --help            this text\n";
}

bool TimeServer::parseArgs(int argc, const char* const* argv, TimeServerOptions* out,
                           std::string* error) {
    // Filled locally and copied to *out only at the end, so a failed parse leaves the caller's
    // options untouched. A repeated flag keeps its last value, and --help does not stop the parse,
    // so a bad flag after it still fails.
    TimeServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            options.help = true;
            continue;
        }
        if (flag != "--bind" && flag != "--port" && flag != "--offset") {
            *error = "unknown flag '" + eng::printable(flag) + "'";
            return false;
        }
        if (i + 1 >= argc) {
            *error = eng::printable(flag) + " needs a value";
            return false;
        }
        // The next argument is taken as the value even if it starts with a dash, which is what
        // lets "--offset -86400" work.
        const std::string value = argv[++i];
        long long number = 0;
        if (flag == "--bind") {
            if (value.empty()) {
                *error = "--bind needs an address";
                return false;
            }
            options.bind = value;
        } else if (flag == "--port") {
            if (!parsePort(value, &number)) {
                *error = "--port '" + eng::printable(value) +
                         "' is not a port (digits only, 0 to 65535)";
                return false;
            }
            options.port = static_cast<int>(number);
        } else {
            // Ten years either way is plenty for trying days; more is a typing slip.
            constexpr long long kMaxOffset = 10LL * 366 * 24 * 3600;
            if (!parseInteger(value, -kMaxOffset, kMaxOffset, &number)) {
                *error = "--offset '" + eng::printable(value) +
                         "' is not a whole number of seconds within " + "ten years";
                return false;
            }
            options.offset = number;
        }
    }
    *out = options;
    return true;
}

// An empty clock means the system time. The handler captures this, so the object must stay at its
// address while the loop can call it.
TimeServer::TimeServer(TimeServerOptions options, Clock clock)
    : m_options(std::move(options)),
      m_clock(clock ? std::move(clock) : [] { return static_cast<int64_t>(std::time(nullptr)); }) {
    m_loop = std::make_unique<HttpLoop>("pelmora-timed", [this](const HttpRequest& request) {
        HttpAnswer answer;
        // Other requests keep HttpAnswer's default, a 404 with an empty body. The parser has
        // already cut the query, so "/time.php?x=1" matches too. A clock at 1700000000 with an
        // offset of 86400 gives "1700086400".
        if (request.method == "GET" && request.path == "/time.php") {
            answer.status = 200;
            answer.body = std::to_string(m_clock() + m_options.offset);
        }
        return answer;
    });
}

// Defined here, where HttpLoop is a complete type, as deleting it through the unique_ptr requires.
TimeServer::~TimeServer() = default;

bool TimeServer::bind() {
    std::string error;
    if (!m_loop->listen(m_options.bind, m_options.port, &error)) {
        std::fprintf(stderr, "pelmora-timed: cannot listen on %s:%d (%s)\n",
                     eng::printable(m_options.bind).c_str(), m_options.port, error.c_str());
        return false;
    }
    // With port 0 the system picks the port, so the real one is read back for the line serve()
    // prints.
    m_port = m_loop->port();
    return true;
}

bool TimeServer::serve() {
    std::fprintf(stderr, "pelmora-timed: listening on %s:%d (offset %lld s)\n",
                 eng::printable(m_options.bind).c_str(), m_port,
                 static_cast<long long>(m_options.offset));
    std::fflush(stderr);
    return m_loop->run();
}

void TimeServer::stop() {
    // main() calls this from its waiting thread while serve() runs; HttpLoop::stop() allows that,
    // and also a call before run().
    m_loop->stop();
}

}  // namespace pelmora
