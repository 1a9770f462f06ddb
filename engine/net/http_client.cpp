// The parts of HttpClient every build shares; the exchanges themselves run over libcurl on
// worker threads (curl_http_client.cpp) or over the browser's fetch (fetch_http_client.cpp).
#include "engine/net/http_client.h"

namespace eng {

namespace {

HttpClient* s_client = nullptr;

}  // namespace

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

HttpClient* HttpClient::getInstance() {
    if (!s_client) s_client = new HttpClient();
    return s_client;
}

void HttpClient::destroyInstance() {
    delete s_client;
    s_client = nullptr;
}

void HttpClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    m_connectTimeout = connect;
    m_totalTimeout = total;
}

}  // namespace eng
