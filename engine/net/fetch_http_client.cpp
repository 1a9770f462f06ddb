// HttpClient's exchanges in a browser, over the page's fetch() with an AbortController, without
// threads: the browser runs the transfer and calls back on the main thread.
//
// emscripten's own fetch library is not used: the version we build with cannot abort an
// exchange (closing one in flight frees the record its XMLHttpRequest still writes to later),
// so neither cancelAll() nor the body cap could stop a transfer.
//
// The promises of the desktop client hold: the completion is posted through MainThreadQueue,
// so it runs at the next drain, exactly once, never inside send(); the total limit counts from
// send(); a body over kMaxBodyBytes is refused as it streams in. A browser shows no connection
// step on its own, so the connect limit bounds the wait for the answer's status line and
// headers. Redirects are followed by the browser (at most twenty, its own rule).
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/base/main_thread_queue.h"
#include "engine/net/http_client.h"

// --- The page's side ---
// Outcome kinds, shared with the C++ side below.
//   0 answered (any status)   1 body over the cap   2 no answer in the connect limit
//   3 not done in the total limit   4 the transfer failed (message in `error`)

// clang-format off
EM_JS(void, pelmora_fetch_start, (int id, const char* url, int connectMs, int totalMs, int maxBytes), {
    var http = Module.pelmoraHttp || (Module.pelmoraHttp = { live: new Map() });
    var controller = new AbortController();
    var entry = { controller: controller, kind: -1 };
    http.live.set(id, entry);
    var stop = function(kind) {
        if (entry.kind >= 0) return;
        entry.kind = kind;
        controller.abort();
    };
    var connectTimer = setTimeout(function() { stop(2); }, connectMs);
    var totalTimer = setTimeout(function() { stop(3); }, totalMs);
    var finish = function(kind, status, body, error) {
        clearTimeout(connectTimer);
        clearTimeout(totalTimer);
        if (http.live.get(id) !== entry) return;  // cancelled: its completion is handed over
        http.live.delete(id);
        var length = body ? body.length : 0;
        var data = _malloc(length + 1);
        if (length) HEAPU8.set(body, data);
        var bytes = lengthBytesUTF8(error) + 1;
        var message = _malloc(bytes);
        stringToUTF8(error, message, bytes);
        _pelmora_fetch_done(id, kind, status, data, length, message);
        _free(data);
        _free(message);
    };
    (async function() {
        var status = 0;
        try {
            var response = await fetch(UTF8ToString(url), {
                signal: controller.signal, redirect: "follow", cache: "no-store"
            });
            clearTimeout(connectTimer);
            status = response.status;
            var declared = Number(response.headers.get("Content-Length"));
            if (declared > maxBytes) { stop(1); throw new Error("too large"); }
            var chunks = [];
            var total = 0;
            if (response.body) {
                var reader = response.body.getReader();
                for (;;) {
                    var part = await reader.read();
                    if (part.done) break;
                    total += part.value.length;
                    if (total > maxBytes) { stop(1); reader.cancel().catch(function() {}); throw new Error("too large"); }
                    chunks.push(part.value);
                }
            }
            var body = new Uint8Array(total);
            var at = 0;
            chunks.forEach(function(chunk) { body.set(chunk, at); at += chunk.length; });
            finish(0, status, body, "");
        } catch (e) {
            finish(entry.kind >= 0 ? entry.kind : 4, entry.kind === 1 ? status : 0, null,
                   String(e && e.message || e));
        }
    })();
});

EM_JS(void, pelmora_fetch_abort, (int id), {
    var http = Module.pelmoraHttp;
    var entry = http && http.live.get(id);
    if (!entry) return;
    http.live.delete(id);
    entry.kind = 5;
    entry.controller.abort();
});
// clang-format on

namespace eng {

namespace {

enum Outcome { kAnswered = 0, kTooLarge, kConnectTimeout, kTotalTimeout, kFailed };

struct Result {
    bool succeed = false;
    int responseCode = 0;
    std::string body;
    std::string error;
};

struct Pending {
    HttpRequest* request;  // retained by send(), released after its callback has run
    int connectMs;
    int totalMs;
};

std::unordered_map<int, Pending> s_live;  // exchanges the browser is running, by id
int s_nextId = 1;

// Hands the result to the request's callback at the next drain, then lets the request go.
void complete(const Pending& pending, Result result) {
    HttpRequest* request = pending.request;
    MainThreadQueue::getInstance().post([request, result = std::move(result)]() mutable {
        auto* response = new HttpResponse(request);
        response->setSucceed(result.succeed);
        response->setResponseCode(result.responseCode);
        response->setResponseData(std::move(result.body));
        response->setErrorBuffer(std::move(result.error));
        if (request->getResponseCallback()) request->getResponseCallback()(response);
        response->release();
        request->release();
    });
    MainThreadQueue::getInstance().endJob();
}

Result failed(std::string error) {
    Result result;
    result.error = std::move(error);
    return result;
}

}  // namespace

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        ENG_ERROR("HttpClient::send: no request");
        return;
    }
    request->retain();
    MainThreadQueue::getInstance().beginJob();
    Pending pending{request, int(m_connectTimeout.count()), int(m_totalTimeout.count())};
    const std::string& url = request->getUrl();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        complete(pending, failed("unsupported protocol: only http and https are fetched"));
        return;
    }
    const int id = s_nextId++;
    s_live.emplace(id, pending);
    pelmora_fetch_start(id, url.c_str(), pending.connectMs, pending.totalMs, int(kMaxBodyBytes));
}

void HttpClient::cancelAll() {
    std::unordered_map<int, Pending> live;
    live.swap(s_live);
    for (const auto& [id, pending] : live) {
        pelmora_fetch_abort(id);
        complete(pending, failed("cancelled"));
    }
}

}  // namespace eng

// --- Called by the page, when an exchange has ended ---

extern "C" EMSCRIPTEN_KEEPALIVE void pelmora_fetch_done(int id, int outcome, int status,
                                                        const char* data, int length,
                                                        const char* error) {
    using namespace eng;
    auto found = s_live.find(id);
    if (found == s_live.end()) return;
    const Pending pending = found->second;
    s_live.erase(found);
    Result result;
    result.responseCode = status;
    switch (outcome) {
        case kAnswered:
            result.body.assign(data, size_t(length));
            result.succeed = status >= 200 && status <= 299;
            if (!result.succeed) result.error = "HTTP status " + std::to_string(status);
            break;
        case kTooLarge:
            result.error =
                "response body over " + std::to_string(HttpClient::kMaxBodyBytes) + " bytes";
            break;
        case kConnectTimeout:
            result.responseCode = 0;
            result.error = "no answer within " + std::to_string(pending.connectMs) + " ms";
            break;
        case kTotalTimeout:
            result.responseCode = 0;
            result.error = "timed out after " + std::to_string(pending.totalMs) + " ms";
            break;
        default:
            result.responseCode = 0;
            result.error = error && *error ? error : "the transfer failed";
            break;
    }
    complete(pending, std::move(result));
}
