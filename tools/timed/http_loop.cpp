#include "tools/timed/http_loop.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/log.h"

namespace pelmora {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kLoggedBytes = 256;             // of a path or of a refused request
constexpr size_t kMaxPendingOutput = 16 * 1024;  // answers queued before reading stops
constexpr size_t kMaxDrainedBytes = 64 * 1024;   // read and dropped after a refusal
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// epoll user data of the two descriptors that are not connections.
constexpr uint64_t kListenTag = 0;
constexpr uint64_t kWakeTag = 1;

// Bytes a client chose, fit for one log line: control bytes escaped, long text cut.
std::string logged(std::string_view text) {
    if (text.size() <= kLoggedBytes) return eng::printable(text);
    return eng::printable(text.substr(0, kLoggedBytes)) + "... (" + std::to_string(text.size()) +
           " bytes)";
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

std::string response(int status, std::string_view body, bool sendBody, bool close) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (!body.empty()) out += "Content-Type: text/plain\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    if (sendBody) out.append(body);
    return out;
}

// True when `buffered` holds more than the empty lines allowed between requests.
bool holdsPartOfARequest(const std::string& buffered) {
    return buffered.find_first_not_of("\r\n") != std::string::npos;
}

std::string peerName(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                  sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                  sizeof text);
    }
    return text;
}

}  // namespace

struct HttpLoop::Connection {
    enum class Phase {
        Reading,   // waiting for (the rest of) a request, answers may be queued
        Closing,   // the last answer is queued; then the sending side is shut
        Draining,  // shut; what the client still sends is dropped until it closes
    };
    int fd = -1;
    std::string peer;
    std::string in;   // received, not yet consumed
    std::string out;  // queued answers, not yet sent
    RequestParser parser;
    Phase phase = Phase::Reading;
    bool continueSent = false;  // "100 Continue" sent for the request being read
    size_t drained = 0;
    bool inEpollSet = false;
    uint32_t watched = 0;  // the epoll events asked for
    SteadyClock::time_point deadline;
    Connections::iterator self;
};

HttpLoop::HttpLoop(std::string logName, Handler handler)
    : m_logName(std::move(logName)), m_handler(std::move(handler)) {
    m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epollFd >= 0 && m_wakeFd >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kWakeTag;
        epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &event);
    }
    // Keep a margin of descriptors for the log and the listening socket.
    rlimit files{};
    const rlim_t limit = getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
    m_maxConnections = static_cast<size_t>(std::clamp<rlim_t>(limit, 96, 65536) - 64);
}

HttpLoop::~HttpLoop() {
    while (!m_connections.empty()) close(m_connections.front());
    for (const int fd : {m_listenFd, m_epollFd, m_wakeFd})
        if (fd >= 0) ::close(fd);
}

// --- Listening ---

bool HttpLoop::listen(const std::string& address, int port, std::string* error) {
    if (m_epollFd < 0 || m_wakeFd < 0) {
        *error = std::string("cannot make the event set: ") + std::strerror(errno);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int looked = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (looked != 0) {
        *error = gai_strerror(looked);
        return false;
    }
    *error = "no address";
    for (addrinfo* candidate = found; candidate; candidate = candidate->ai_next) {
        const int fd =
            socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // SO_REUSEADDR only: without SO_REUSEPORT a second service on the same port fails
        // instead of sharing the port and answering every other request with its own offset.
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) != 0 ||
            ::listen(fd, SOMAXCONN) != 0) {
            *error = std::strerror(errno);
            ::close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        m_port =
            ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                              : reinterpret_cast<sockaddr_in&>(bound).sin_port);
        m_listenFd = fd;
        break;
    }
    freeaddrinfo(found);
    if (m_listenFd < 0) return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenTag;
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &event);
    return true;
}

// --- The loop ---

bool HttpLoop::run() {
    if (m_listenFd < 0) return false;
    epoll_event events[256];
    while (!m_stopping.load()) {
        const int ready = epoll_wait(m_epollFd, events, 256, msUntilNextDeadline());
        if (ready < 0) {
            if (errno == EINTR) continue;
            log(std::string("event wait failed: ") + std::strerror(errno));
            return false;
        }
        for (int i = 0; i < ready && !m_stopping.load(); ++i) {
            if (events[i].data.u64 == kListenTag) {
                acceptAll();
            } else if (events[i].data.u64 == kWakeTag) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = read(m_wakeFd, &count, sizeof count);
            } else {
                handle(*static_cast<Connection*>(events[i].data.ptr), events[i].events);
            }
        }
        closeExpired();
        if (m_acceptPaused && SteadyClock::now() >= m_acceptResume) {
            m_acceptPaused = false;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = kListenTag;
            epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFd, &event);
        }
    }
    while (!m_connections.empty()) close(m_connections.front());
    return true;
}

void HttpLoop::stop() {
    m_stopping.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
}

int HttpLoop::msUntilNextDeadline() const {
    SteadyClock::time_point next = SteadyClock::time_point::max();
    if (!m_connections.empty()) next = m_connections.front().deadline;
    if (m_acceptPaused) next = std::min(next, m_acceptResume);
    if (next == SteadyClock::time_point::max()) return -1;
    const auto left = next - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) return 0;
    // Rounded up: waking a little early would only spin until the deadline.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void HttpLoop::acceptAll() {
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The listening socket stays readable while the queue holds a connection:
                // stop looking at it for a moment instead of spinning.
                log(std::string("cannot accept: ") + std::strerror(errno));
                m_acceptPaused = true;
                m_acceptResume = SteadyClock::now() + kAcceptPause;
                epoll_event event{};
                event.data.u64 = kListenTag;
                epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFd, &event);
            }
            return;
        }
        // Full: the newcomer is turned away; the deadline frees places within seconds.
        if (m_connections.size() >= m_maxConnections) {
            ::close(fd);
            continue;
        }
        // Each answer is one write; nothing is gained by holding it back.
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        Connection& connection = m_connections.emplace_back();
        connection.self = std::prev(m_connections.end());
        connection.fd = fd;
        connection.peer = peerName(address);
        connection.deadline = SteadyClock::now() + kRequestDeadline;
        watch(connection);
    }
}

void HttpLoop::handle(Connection& connection, uint32_t events) {
    if (events & EPOLLERR) {
        close(connection);
        return;
    }
    if (events & EPOLLOUT) {
        if (!flush(connection)) return;
        // Requests held back while answers waited can go on now.
        if (connection.phase == Connection::Phase::Reading && connection.out.empty() &&
            !connection.in.empty()) {
            answerWhatIsIn(connection);
            return;
        }
    }
    if (events & (EPOLLIN | EPOLLHUP)) {
        if (connection.phase == Connection::Phase::Draining) {
            drain(connection);
        } else if (connection.phase == Connection::Phase::Reading) {
            readRequest(connection);
        } else if (events & EPOLLHUP) {
            close(connection);
        }
        return;
    }
    watch(connection);
}

// --- Connections ---

void HttpLoop::readRequest(Connection& connection) {
    char buffer[16 * 1024];
    const size_t room = RequestParser::kMaxRequestBytes + 1 - connection.in.size();
    if (room == 0) {  // full until the answers waiting for it have gone out
        watch(connection);
        return;
    }
    const ssize_t n = recv(connection.fd, buffer, std::min(room, sizeof buffer), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        if (holdsPartOfARequest(connection.in))
            log(connection.peer + " closed in the middle of a request: " + logged(connection.in));
        close(connection);
        return;
    }
    connection.in.append(buffer, static_cast<size_t>(n));
    answerWhatIsIn(connection);
}

void HttpLoop::drain(Connection& connection) {
    char buffer[16 * 1024];
    const ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    connection.drained += n > 0 ? static_cast<size_t>(n) : 0;
    if (n <= 0 || connection.drained >= kMaxDrainedBytes) close(connection);
}

void HttpLoop::answerWhatIsIn(Connection& connection) {
    using State = RequestParser::State;
    for (;;) {
        bool answered = false;
        while (connection.phase == Connection::Phase::Reading &&
               connection.out.size() < kMaxPendingOutput) {
            const RequestParser::Outcome outcome = connection.parser.parse(connection.in);
            if (outcome.state == State::Incomplete) {
                // A client that asked leaves its body until it hears the body is welcome.
                if (outcome.headersComplete && outcome.request.expectsContinue &&
                    !connection.continueSent) {
                    connection.out += "HTTP/1.1 100 Continue\r\n\r\n";
                    connection.continueSent = true;
                }
                break;
            }
            if (outcome.state == State::Refused) {
                log(connection.peer + " refused " + std::to_string(outcome.status) + " (" +
                    outcome.reason + "): " + logged(connection.in));
                connection.out += response(outcome.status, {}, true, true);
                connection.in.clear();
                connection.phase = Connection::Phase::Closing;
                break;
            }
            const HttpRequest& request = outcome.request;
            const bool head = request.method == "HEAD";
            HttpAnswer answer;
            if (head) {
                HttpRequest asGet = request;
                asGet.method = "GET";
                answer = m_handler(asGet);
            } else {
                answer = m_handler(request);
            }
            connection.out += response(answer.status, answer.body, !head, !request.keepAlive);
            log(connection.peer + " " + logged(request.method) + " " + logged(request.path) +
                " -> " + std::to_string(answer.status) +
                (answer.status == 200 ? " " + logged(answer.body) : std::string()));
            connection.in.erase(0, outcome.consumed);
            connection.parser.next();
            connection.continueSent = false;
            restartDeadline(connection);
            if (!request.keepAlive) connection.phase = Connection::Phase::Closing;
            answered = true;
        }
        if (!flush(connection)) return;
        // Answers were held back for a slow reader and it has taken them all: go on.
        if (!(answered && connection.phase == Connection::Phase::Reading &&
              connection.out.empty() && !connection.in.empty()))
            break;
    }
    watch(connection);
}

// False when the connection is gone.
bool HttpLoop::flush(Connection& connection) {
    while (!connection.out.empty()) {
        const ssize_t n =
            send(connection.fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(connection);
            return false;
        }
        connection.out.erase(0, static_cast<size_t>(n));
    }
    if (connection.out.empty() && connection.phase == Connection::Phase::Closing) {
        // Closing at once with unread bytes would reset the connection, and the client could
        // lose the answer; a shut sending side and a short drain let it read the answer.
        shutdown(connection.fd, SHUT_WR);
        connection.phase = Connection::Phase::Draining;
        restartDeadline(connection);
    }
    watch(connection);
    return true;
}

void HttpLoop::closeExpired() {
    const auto now = SteadyClock::now();
    while (!m_connections.empty() && m_connections.front().deadline <= now) {
        Connection& connection = m_connections.front();
        if (connection.phase == Connection::Phase::Reading && holdsPartOfARequest(connection.in)) {
            log(connection.peer + " closed, no whole request within " +
                std::to_string(kRequestDeadline.count()) + " ms: " + logged(connection.in));
            // Best effort: a client that is still there learns why.
            if (connection.out.empty()) {
                const std::string timeout = response(408, {}, true, true);
                [[maybe_unused]] const ssize_t n =
                    send(connection.fd, timeout.data(), timeout.size(), MSG_NOSIGNAL);
            }
        }
        close(connection);
    }
}

void HttpLoop::close(Connection& connection) {
    ::close(connection.fd);  // also leaves the epoll set
    m_connections.erase(connection.self);
}

void HttpLoop::watch(Connection& connection) {
    uint32_t wanted = 0;
    switch (connection.phase) {
        case Connection::Phase::Reading:
            // A full buffer is read again once the answers waiting for it have gone out.
            if (connection.in.size() <= RequestParser::kMaxRequestBytes) wanted |= EPOLLIN;
            if (!connection.out.empty()) wanted |= EPOLLOUT;
            break;
        case Connection::Phase::Closing:
            wanted = EPOLLOUT;
            break;
        case Connection::Phase::Draining:
            wanted = EPOLLIN;
            break;
    }
    if (connection.inEpollSet && wanted == connection.watched) return;
    epoll_event event{};
    event.events = wanted;
    event.data.ptr = &connection;
    epoll_ctl(m_epollFd, connection.inEpollSet ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, connection.fd,
              &event);
    connection.inEpollSet = true;
    connection.watched = wanted;
}

void HttpLoop::restartDeadline(Connection& connection) {
    connection.deadline = SteadyClock::now() + kRequestDeadline;
    m_connections.splice(m_connections.end(), m_connections, connection.self);
}

void HttpLoop::log(const std::string& line) const {
    std::fprintf(stderr, "%s: %s\n", m_logName.c_str(), line.c_str());
    std::fflush(stderr);
}

}  // namespace pelmora
