// HTTP requests on worker threads (in a browser: on its own fetch, without threads), with the
// completion callback on the main thread.
//
// send() returns at once. A worker thread runs the exchange (http and https only, connect
// timeout 5 s and whole exchange 10 s counted from send(), the name lookup included, at most 3
// redirects, body at most 64 KiB; a transfer that fails hands over an empty body); its
// completion is posted through MainThreadQueue, so the request's callback runs on the main
// thread at the next drain, exactly once, also when the exchange failed. The request and its
// response stay alive until the callback has returned.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engine/base/ref.h"

namespace eng {

class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { Get };
    using Callback = std::function<void(HttpResponse* response)>;

    // A pool-held request; send() keeps it alive until its callback has run.
    static HttpRequest* create();
    HttpRequest() = default;

    void setUrl(std::string url) { m_url = std::move(url); }
    const std::string& getUrl() const { return m_url; }
    // Handed back unchanged in the response, to tell requests apart in one callback.
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& getTag() const { return m_tag; }
    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    void setResponseCallback(Callback callback) { m_callback = std::move(callback); }
    const Callback& getResponseCallback() const { return m_callback; }

private:
    std::string m_url;
    std::string m_tag;
    Type m_type = Type::Get;
    Callback m_callback;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : m_request(request) {}

    HttpRequest* getHttpRequest() const { return m_request.get(); }
    // True for a complete exchange answered with a 2xx status.
    bool isSucceed() const { return m_succeed; }
    // The HTTP status of the last answer; 0 when no answer arrived.
    int getResponseCode() const { return m_responseCode; }
    // The body of a complete answer (also of a non-2xx one); empty when the transfer failed,
    // also after part of a body had arrived.
    const std::string& getResponseData() const { return m_data; }
    // Why the exchange failed; "" when it succeeded.
    const std::string& getErrorBuffer() const { return m_error; }

    // Filled in by the client before the callback runs.
    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setResponseCode(int code) { m_responseCode = code; }
    void setResponseData(std::string data) { m_data = std::move(data); }
    void setErrorBuffer(std::string error) { m_error = std::move(error); }

private:
    RefPtr<HttpRequest> m_request;
    bool m_succeed = false;
    int m_responseCode = 0;
    std::string m_data;
    std::string m_error;
};

class HttpClient {
public:
    static constexpr size_t kMaxBodyBytes = 65536;

    static HttpClient* getInstance();
    // Forgets the shared client; the next getInstance() makes a new one. Requests already sent
    // still complete. Safe inside a completion callback.
    static void destroyInstance();

    // Starts the exchange on a worker thread and returns at once. Main thread only.
    void send(HttpRequest* request);
    // Ends every exchange sent so far, at once: those on the wire or still looking their host
    // up are aborted, those waiting for a worker are not started. Each still completes once,
    // failed with the error "cancelled". Quitting calls it, so that a slow or silent service,
    // or a name server that never answers, never holds the exit.
    static void cancelAll();

    // Defaults 5 s and 10 s; for tests that need a short wait. Applies to later sends.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
    std::chrono::milliseconds getConnectTimeout() const { return m_connectTimeout; }
    std::chrono::milliseconds getTotalTimeout() const { return m_totalTimeout; }

private:
    HttpClient() = default;

    std::chrono::milliseconds m_connectTimeout{5000};
    std::chrono::milliseconds m_totalTimeout{10000};
};

}  // namespace eng
