// Index: exchanges / workers / the client.
// HttpClient's exchanges over libcurl (opened on the first one: curl_library.h), on up to four
// worker threads.
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread_queue.h"
#include "engine/net/curl_library.h"

namespace eng {

namespace {

// --- Exchanges ---

// What a worker needs and hands back. Plain data only: reference counts are not thread-safe, so
// the request object itself never leaves the main thread's hands.
struct Exchange {
    std::string url;
    long connectMs = 5000;
    long totalMs = 10000;
    HttpRequest* request = nullptr;  // retained by send(); released only on the main thread
    // The total limit counts from send(): time spent waiting for a free worker is part of it.
    std::chrono::steady_clock::time_point sent = std::chrono::steady_clock::now();
    uint64_t cancelEpoch = 0;  // HttpWorkers' epoch at send(); a later cancelAll() ends it

    bool succeed = false;
    int responseCode = 0;
    std::string body;
    std::string error;
    bool bodyTooLarge = false;
};

// Holds the reference that send() took on the request until the completion has run on the main
// thread, or until a completion that never ran is destroyed (the queue dies at process exit).
// Shared between the copies std::function makes; the last copy always dies on the main thread.
class RequestHold {
public:
    explicit RequestHold(HttpRequest* request) : m_request(request) {}
    ~RequestHold() { releaseNow(); }
    RequestHold(const RequestHold&) = delete;
    RequestHold& operator=(const RequestHold&) = delete;
    HttpRequest* get() const { return m_request; }
    void releaseNow() {
        if (m_request) m_request->release();
        m_request = nullptr;
    }

private:
    HttpRequest* m_request;
};

std::string bodyLimitMessage() {
    return "response body over " + std::to_string(HttpClient::kMaxBodyBytes) + " bytes";
}

// --- Workers ---

// The worker threads, shared by every HttpClient instance (the game drops its client after each
// answer). Built on the first send and torn down at process exit: transfers still running are
// aborted, queued ones dropped, and every thread is joined before libcurl is cleaned up.
class HttpWorkers {
public:
    static HttpWorkers& getInstance() {
        static HttpWorkers workers;
        return workers;
    }
    // Whether the first send has built them: before it there is nothing to cancel, and
    // building them only to cancel nothing would set up libcurl and its TLS at every exit.
    static bool built() { return s_built.load(); }

    void submit(Exchange exchange) {
        std::lock_guard lock(m_mutex);
        exchange.cancelEpoch = m_cancelEpoch;
        m_pending.push_back(std::move(exchange));
        // Idle threads woken by earlier submits may not have taken their exchange yet: a new
        // thread is due whenever more exchanges wait than threads are idle.
        if (m_pending.size() > m_idle && m_threads.size() < kMaxThreads) {
            m_threads.emplace_back([this] { run(); });
        } else {
            m_wake.notify_one();
        }
    }

    // Ends every exchange submitted so far: transfers on the wire stop at once (their wait is
    // woken), queued ones fail as soon as a worker takes them.
    void cancelAll() {
        std::lock_guard lock(m_mutex);
        ++m_cancelEpoch;
        for (CURLM* multi : m_active) m_curl->multi_wakeup(multi);
    }

private:
    static constexpr size_t kMaxThreads = 4;
    static inline std::atomic<bool> s_built{false};

    HttpWorkers() {
        // The queue must outlive the workers, so it is built first (statics die in reverse).
        MainThreadQueue::getInstance();
        s_built = true;
        m_curl = CurlLibrary::get(&m_curlError);
        if (!m_curl) {
            ENG_ERROR("http: %s; every request fails", m_curlError.c_str());
            return;
        }
        m_curl->global_init(CURL_GLOBAL_DEFAULT);
        const curl_version_info_data* version = m_curl->version_info(CURLVERSION_NOW);
        if (!version || !(version->features & CURL_VERSION_ASYNCHDNS))
            ENG_WARN(
                "libcurl %s looks names up on the worker itself: a name server that does "
                "not answer holds a request past its limits, and the exit with it",
                version ? version->version : "(unknown)");
    }

    // Runs at process exit, on the main thread.
    ~HttpWorkers() {
        std::vector<std::thread> threads;
        std::deque<Exchange> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            dropped.swap(m_pending);
            threads.swap(m_threads);
            for (CURLM* multi : m_active) m_curl->multi_wakeup(multi);
        }
        m_wake.notify_all();
        for (std::thread& thread : threads) thread.join();
        for (Exchange& exchange : dropped) {
            exchange.request->release();
            MainThreadQueue::getInstance().endJob();
        }
        if (m_curl) m_curl->global_cleanup();
    }

    void run() {
        std::unique_lock lock(m_mutex);
        while (true) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            --m_idle;
            if (m_stopping) return;
            Exchange exchange = std::move(m_pending.front());
            m_pending.pop_front();
            lock.unlock();
            perform(exchange);
            // Also when aborted at exit: the undrained completion then releases the request.
            complete(std::move(exchange));
            MainThreadQueue::getInstance().endJob();
            lock.lock();
        }
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* exchange = static_cast<Exchange*>(user);
        size_t bytes = size * count;
        if (exchange->body.size() + bytes > HttpClient::kMaxBodyBytes) {
            exchange->bodyTooLarge = true;
            return 0;  // anything but `bytes` makes libcurl abort the transfer
        }
        exchange->body.append(data, bytes);
        return bytes;
    }

    bool isCancelled(const Exchange& exchange) {
        std::lock_guard lock(m_mutex);
        return m_stopping || exchange.cancelEpoch != m_cancelEpoch;
    }

    void perform(Exchange& exchange) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - exchange.sent)
                                .count();
        const long remainingMs = exchange.totalMs - static_cast<long>(waited);
        if (remainingMs <= 0) {
            exchange.error = "timed out after " + std::to_string(exchange.totalMs) +
                             " ms before the transfer could start";
            return;
        }
        if (isCancelled(exchange)) {
            exchange.error = "cancelled";
            return;
        }
        if (!m_curl) {
            exchange.error = m_curlError;
            return;
        }
        CURL* curl = m_curl->easy_init();
        CURLM* multi = curl ? m_curl->multi_init() : nullptr;
        if (!multi) {
            if (curl) m_curl->easy_cleanup(curl);
            exchange.error = "cannot start a transfer";
            return;
        }
        char errorBuffer[CURL_ERROR_SIZE] = {};
        m_curl->easy_setopt(curl, CURLOPT_URL, exchange.url.c_str());
        m_curl->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        m_curl->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        m_curl->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        m_curl->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        m_curl->easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
        m_curl->easy_setopt(curl, CURLOPT_TIMEOUT_MS, remainingMs);
        m_curl->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                            std::min(exchange.connectMs, remainingMs));
        m_curl->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM
        // The name lookup runs on libcurl's resolver thread, inside the limits above. Ending a
        // transfer whose lookup is still out (timed out, cancelled, the exit) would otherwise
        // join that thread, and the C library may hold a lookup for a minute: this leaves it to
        // finish and free itself on its own.
        m_curl->easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
        // Bodies that announce their length are refused before any byte is read.
        m_curl->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                            static_cast<curl_off_t>(HttpClient::kMaxBodyBytes));
        m_curl->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpWorkers::onBody);
        m_curl->easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
        m_curl->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        m_curl->easy_setopt(curl, CURLOPT_USERAGENT, "Pelmora");

        // A multi handle of its own, so that cancelAll() and the exit can wake the wait at once
        // instead of at libcurl's next progress call, up to a second later.
        m_curl->multi_add_handle(multi, curl);
        {
            std::lock_guard lock(m_mutex);
            m_active.insert(multi);
        }
        CURLcode result = CURLE_OK;
        bool cancelled = false;
        int running = 1;
        while (running > 0) {
            if (isCancelled(exchange)) {
                cancelled = true;
                break;
            }
            if (m_curl->multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (running > 0) m_curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        int queued = 0;
        while (CURLMsg* message = m_curl->multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE) result = message->data.result;
        {
            std::lock_guard lock(m_mutex);
            m_active.erase(multi);
        }
        long code = 0;
        m_curl->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        exchange.responseCode = static_cast<int>(code);
        m_curl->multi_remove_handle(multi, curl);
        m_curl->easy_cleanup(curl);
        m_curl->multi_cleanup(multi);

        if (cancelled) {
            exchange.error = "cancelled";
            exchange.body.clear();
            exchange.responseCode = 0;
        } else if (exchange.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            exchange.error = bodyLimitMessage();
            exchange.body.clear();
        } else if (result != CURLE_OK) {
            exchange.error = errorBuffer[0] ? errorBuffer : m_curl->easy_strerror(result);
            // A transfer cut off after part of a body hands over none: half an answer is no
            // answer. (A complete error page, status 404 say, is an answer and is kept.)
            exchange.body.clear();
        } else if (code < 200 || code > 299) {
            exchange.error = "HTTP status " + std::to_string(code);
        } else {
            exchange.succeed = true;
        }
    }

    static void complete(Exchange exchange) {
        auto hold = std::make_shared<RequestHold>(exchange.request);
        exchange.request = nullptr;
        MainThreadQueue::getInstance().post(
            [hold = std::move(hold), exchange = std::move(exchange)]() mutable {
                HttpRequest* request = hold->get();
                auto* response = new HttpResponse(request);
                response->setSucceed(exchange.succeed);
                response->setResponseCode(exchange.responseCode);
                response->setResponseData(std::move(exchange.body));
                response->setErrorBuffer(std::move(exchange.error));
                if (request->getResponseCallback()) request->getResponseCallback()(response);
                response->release();
                hold->releaseNow();
            });
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Exchange> m_pending;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;                    // threads waiting for work
    std::atomic<bool> m_stopping{false};  // set at process exit
    uint64_t m_cancelEpoch = 0;           // raised by cancelAll()
    std::set<CURLM*> m_active;            // transfers on the wire, to wake when cancelled
    const CurlLibrary* m_curl = nullptr;  // null when libcurl could not be opened
    std::string m_curlError;              // why, for every exchange then
};

}  // namespace

// --- The client ---

void HttpClient::cancelAll() {
    if (HttpWorkers::built()) HttpWorkers::getInstance().cancelAll();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        ENG_ERROR("HttpClient::send: no request");
        return;
    }
    Exchange exchange;
    exchange.sent = std::chrono::steady_clock::now();
    exchange.url = request->getUrl();
    exchange.connectMs = static_cast<long>(m_connectTimeout.count());
    exchange.totalMs = static_cast<long>(m_totalTimeout.count());
    exchange.request = request;
    request->retain();
    MainThreadQueue::getInstance().beginJob();
    HttpWorkers::getInstance().submit(std::move(exchange));
}

}  // namespace eng
