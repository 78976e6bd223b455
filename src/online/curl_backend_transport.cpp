/*
 * Sends HTTP requests through libcurl from one background thread. Send checks the address, puts
 * the request with a new exchange in queue_ and returns at once; Run takes jobs in order, Perform
 * does the blocking transfer and writes status, body or error into the exchange, and Finish then
 * marks it done. The mutex guards the queue, while stopping_ is atomic because the progress
 * callback reads it without the lock during a transfer. Each exchange handed out gets its Finish
 * call, from Send, Run or the destructor.
 */
#include "online/curl_backend_transport.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/log.h"

namespace game {
namespace {

// curl_global_init has to come before any transfer and is not thread-safe in every libcurl build,
// so call_once keeps it to a single run however many transports exist.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Download {
    std::string* body;
    size_t cap;
    bool overflow = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    size_t n = size * count;
    // An answer of exactly `cap` bytes still passes; one byte more stops the transfer, and
    // `overflow` lets Perform tell this from other write errors.
    if (d->body->size() + n > d->cap) {
        d->overflow = true;
        return 0;  // makes libcurl stop with a write error
    }
    d->body->append(data, n);
    return n;
}

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which is how the destructor
// cuts a running transfer short.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool IsLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

}  // namespace

bool CurlBackendTransport::IsAllowedAddress(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool allowed = false;
    // With no flags given, an address without a scheme fails to parse and is refused.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string_view s(scheme);
            allowed = s == "https" || (s == "http" && IsLoopbackHost(host));
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return allowed;
}

CurlBackendTransport::CurlBackendTransport(Limits limits) : limits_(limits) {
    GlobalInit();
    worker_ = std::thread([this] { Run(); });
}

CurlBackendTransport::~CurlBackendTransport() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // The worker is gone, so the queue needs no lock. These jobs were never started; finishing
    // them keeps their pollers from waiting for ever.
    for (auto& job : queue_) {
        job.exchange->error = "cancelled";
        job.exchange->Finish();
    }
}

std::shared_ptr<BackendExchange> CurlBackendTransport::Send(BackendHttpRequest request) {
    auto exchange = std::make_shared<BackendExchange>();
    if (!IsAllowedAddress(request.url)) {
        // Never the address itself: it may carry credentials.
        engine::Log::Error("backend: refused to send: the server address must be https");
        exchange->error = "address not allowed";
        exchange->Finish();
        return exchange;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(request), exchange});
    }
    wake_.notify_one();
    return exchange;
}

void CurlBackendTransport::Run() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Perform(job);
        job.exchange->Finish();
    }
}

void CurlBackendTransport::Perform(Job& job) {
    auto& ex = *job.exchange;
    CURL* curl = curl_easy_init();
    if (!curl) {
        ex.error = "cannot start a transfer";
        return;
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : job.request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip; the server gets exactly our headers.
    headers = curl_slist_append(headers, "Expect:");

    Download download{&ex.body, limits_.maxResponseBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, job.request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, job.request.method.c_str());
    // libcurl does not copy the body, so it must outlive the transfer, as `job` does. The explicit
    // size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(job.request.body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits_.totalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping_);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode rc = curl_easy_perform(curl);
    // Any HTTP status counts as a finished transfer here: a 404 gives statusCode 404 and no error
    // text.
    if (rc == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &ex.statusCode);
    } else if (download.overflow) {
        ex.error = "answer too large";
        ex.body.clear();
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        ex.error = "cancelled";
    } else {
        ex.error = errorText[0] ? errorText : curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

}  // namespace game
