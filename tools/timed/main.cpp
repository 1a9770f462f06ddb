// pelmora-timed: the time service of the daily reward (see time_server.h).
//
// Exit status: 0 after SIGINT or SIGTERM; 1 when the address cannot be bound; 2 for a bad flag.
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <pthread.h>

#include "tools/timed/time_server.h"

int main(int argc, char** argv) {
    pelmora::TimeServerOptions options;
    std::string error;
    if (!pelmora::TimeServer::parseArgs(argc, argv, &options, &error)) {
        std::fprintf(stderr, "pelmora-timed: %s\n%s", error.c_str(),
                     pelmora::TimeServer::usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(pelmora::TimeServer::usage().c_str(), stdout);
        return 0;
    }

    // The stop signals are taken by one thread with sigwait, never by a handler: stopping the
    // server is not something a signal handler may do. Blocked before any thread starts, so
    // every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    pelmora::TimeServer server(options);
    if (!server.bind()) return 1;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "pelmora-timed: %s, stopping\n",
                     signal == SIGINT ? "SIGINT" : "SIGTERM");
        server.stop();
    });
    const bool served = server.serve();
    // serve() also ends when the server fails; wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::fprintf(stderr, "pelmora-timed: stopped\n");
    return served ? 0 : 1;
}
