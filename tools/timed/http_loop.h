// HttpLoop: a small HTTP/1.1 server on one thread and one epoll set, for answers that take no
// time to make. Every connection waits its turn for nothing: a connection that is idle, trickles
// its headers or sends a body too big costs a few kilobytes and a place in a list, never a
// thread. The rules it holds for everyone:
//   - a request (line, headers and body) must arrive whole within kRequestDeadline of the
//     connection opening or of the previous answer, else the connection is closed;
//   - headers over RequestParser::kMaxHeaderBytes get 431, a body over kMaxBodyBytes 413, as
//     soon as the headers say so and without reading the body;
//   - HEAD is answered as GET would be, without the body;
//   - one log line per answer or refusal on stderr, every byte a client chose escaped.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <string>

#include "tools/timed/request_parser.h"

namespace pelmora {

struct HttpAnswer {
    int status = 404;
    std::string body;  // sent as text/plain
};

class HttpLoop {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;
    static constexpr std::chrono::milliseconds kRequestDeadline{2000};

    // `logName` starts every log line ("pelmora-timed").
    HttpLoop(std::string logName, Handler handler);
    ~HttpLoop();
    HttpLoop(const HttpLoop&) = delete;
    HttpLoop& operator=(const HttpLoop&) = delete;

    // Binds and listens on `address` (a name or a numeric address) and `port` (0: any free
    // one); false with the reason in *error.
    bool listen(const std::string& address, int port, std::string* error);
    // The port listened on.
    int port() const { return m_port; }
    // Serves until stop(); false when the loop itself failed.
    bool run();
    // Makes run() return, at once, whatever the connections are doing. Safe from any thread
    // (not from a signal handler), also before run().
    void stop();

private:
    struct Connection;
    using Connections = std::list<Connection>;

    void acceptAll();
    void handle(Connection& connection, uint32_t events);
    void readRequest(Connection& connection);
    void drain(Connection& connection);
    void answerWhatIsIn(Connection& connection);
    bool flush(Connection& connection);
    void closeExpired();
    void close(Connection& connection);
    void watch(Connection& connection);
    void restartDeadline(Connection& connection);
    int msUntilNextDeadline() const;
    void log(const std::string& line) const;

    std::string m_logName;
    Handler m_handler;
    int m_listenFd = -1;
    int m_epollFd = -1;
    int m_wakeFd = -1;  // eventfd written by stop()
    int m_port = 0;
    size_t m_maxConnections = 0;  // below the process's file limit; more are turned away
    bool m_acceptPaused = false;  // out of file descriptors; tried again at m_acceptResume
    std::chrono::steady_clock::time_point m_acceptResume;
    std::atomic<bool> m_stopping{false};
    // Oldest deadline first: every deadline is set to now + the same span, so moving a
    // connection to the back on each restart keeps the list sorted.
    Connections m_connections;
};

}  // namespace pelmora
