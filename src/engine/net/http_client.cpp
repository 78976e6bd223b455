/*
 * Runs HTTP requests on one worker thread through libcurl's multi interface and reports the
 * results on the main thread. Start checks the address, reads the settings and submits a Transfer;
 * the worker begins it, drives it and puts it on the finished list, from which OnInput fills in
 * the operation and runs its callbacks. A Transfer has one owner at a time, passed along by
 * unique_ptr, and the mutex guards just the two handover queues. The operation's shared state is
 * written on the main thread alone, so it needs no lock.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "engine/settings.h"

namespace engine {
namespace {

constexpr int kDefaultConnectTimeout = 30;
constexpr long kDefaultMaxBody = 8L * 1024 * 1024;
constexpr long kStallSeconds = 60;

void GlobalInit() {
    static std::once_flag once;
    // Both the address check and the worker's constructor may get here first; call_once makes the
    // global set-up run a single time before either uses curl.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters because tolower is undefined for negative char values, which
               // bytes above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsLoopbackHost(const std::string& host) {
    std::string h = Lower(host);
    // libcurl reports an IPv6 host with its brackets, hence the bracketed form.
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    // An IPv4 literal in 127.0.0.0/8: four dotted decimal parts, the first 127.
    if (h.rfind("127.", 0) != 0) return false;
    // Counting starts at 2 because the digits after the prefix already belong to the second part.
    // Each dot must close a part with at least one digit, and the last part must have one too.
    int parts = 2, digits = 0;  // "127." already read
    for (size_t i = 4; i < h.size(); ++i) {
        if (h[i] == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(h[i])) && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// The lower-case scheme and the host of an address, as libcurl reads it;
// nothing when it is not an address.
std::optional<std::pair<std::string, std::string>> SchemeAndHost(std::string_view url) {
    GlobalInit();
    CURLU* u = curl_url();
    std::string text(url);
    // With no flags set, curl does not guess a missing scheme, so a bare host name is rejected
    // here.
    if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        curl_url_cleanup(u);
        return std::nullopt;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    // The strings are copied before curl_free releases curl's own; a part that could not be read
    // becomes empty.
    std::pair<std::string, std::string> out{scheme ? Lower(scheme) : "", host ? host : ""};
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    return out;
}

std::string SchemeOf(std::string_view url) {
    auto parts = SchemeAndHost(url);
    return parts ? parts->first : std::string();
}

}  // namespace

const std::string* HttpResponse::FindHeader(std::string_view name) const {
    // Returns the first match when a header is repeated. The pointer refers into this response and
    // lasts only as long as its header list is unchanged.
    for (auto& [key, value] : headers)
        if (EqualsNoCase(key, name)) return &value;
    return nullptr;
}

void HttpOperation::OnCompleted(std::function<void(const HttpResponse&)> fn) const {
    if (!fn) return;
    // A finished operation runs fn before returning, so callers must be ready for the callback to
    // come during this call.
    if (state_->done)
        fn(state_->response);
    else
        state_->completed.push_back(std::move(fn));
}

// One request while the worker carries it.
struct Transfer {
    std::shared_ptr<HttpOperation::State> op;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // curl writes here while the transfer runs. The Transfer lives on the heap, so this address
    // stays valid when its unique_ptr moves between containers.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    HttpResponse response;
    size_t maxBody = 0;
    long connectTimeout = 0;
    // Set by OnBody so that Complete can tell a deliberate stop from a genuine write error.
    bool tooLarge = false;
    bool plainHttp = false;
};

struct HttpClient::Worker {
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::deque<std::unique_ptr<Transfer>> finished;
    std::atomic<bool> stop{false};
    CURLM* multi = nullptr;
    std::thread thread;
    // Used by the worker thread alone, and by the destructor once that thread has been joined.
    std::vector<std::unique_ptr<Transfer>> active;

    Worker() {
        GlobalInit();
        multi = curl_multi_init();
        // Started last, because Run uses the multi handle at once.
        thread = std::thread([this] { Run(); });
    }
    ~Worker() {
        // The flag must be set before the wake-up, or the worker could go round once more and
        // sleep again. Only after the join may the active transfers be taken down; requests cut
        // off here get no callback.
        stop = true;
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& t : active) {
            curl_multi_remove_handle(multi, t->easy);
            Release(*t);
        }
        curl_multi_cleanup(multi);
    }

    void Submit(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(t));
        }
        // Interrupts the worker's poll so that the request starts now instead of up to a second
        // later. curl allows this call from another thread.
        curl_multi_wakeup(multi);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // Checked before appending, so the body never grows past the cap: with a cap of 10 and 8
        // bytes held, a chunk of 3 ends the transfer, while a chunk of 2 still fits.
        if (t->response.body.size() + n > t->maxBody) {
            t->tooLarge = true;
            return 0;  // aborts the transfer
        }
        t->response.body.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or an interim 100): start over.
            t->statusLine = Trim(line);
            t->response.headers.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            // Splits at the first colon only, so values that contain colons stay whole. The blank
            // line that ends the headers has none and is skipped.
            t->response.headers.emplace_back(Trim(line.substr(0, colon)),
                                             Trim(line.substr(colon + 1)));
        }
        return n;
    }

    void Begin(std::unique_ptr<Transfer> t) {
        CURL* e = curl_easy_init();
        if (!e) {
            t->response.error = "cannot start the request";
            // Goes straight to the finished list without ever being active, so the caller still
            // gets its callback.
            Finish(std::move(t));
            return;
        }
        t->easy = e;
        const HttpRequest& r = t->request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // Lets Run get from a finished curl handle back to its Transfer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // Keeps curl from using signals for time-outs, which is not safe in a program with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https,http");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        // A redirect may lead only to https, even when the request itself began as plain http.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Plain http goes only to this machine, so a proxy from the
        // environment would carry it off the machine: never use one. An https
        // request may take the user's proxy; the tunnel still ends in the real
        // host's verified certificate.
        if (t->plainHttp) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        // Refuses early when the server announces a size over the cap; OnBody covers responses
        // that announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody));
        if (t->connectTimeout > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, t->connectTimeout);
        if (r.timeoutSeconds >= 1)
            curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(r.timeoutSeconds));
        // Without a time-out of its own a request still ends when it stalls.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Together with the limit above: ends the transfer after 60 seconds at less than one byte
        // per second.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);

        bool hasContentType = false;
        for (auto& [name, value] : r.headers) {
            if (EqualsNoCase(name, "Content-Type")) hasContentType = true;
            // In curl's header syntax a name followed by a bare colon removes the header, while a
            // semicolon sends it with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            if (r.method == "POST") {
                curl_easy_setopt(e, CURLOPT_POST, 1L);
            } else {
                // Replaces only the method word; the post fields set below are what make curl send
                // a body.
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            }
            // The size must come before the copy. Without it curl would measure the body as a C
            // string and cut it at the first zero byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
            // The body goes as it is: no form type of curl's own, no 100-continue.
            if (!hasContentType) t->headerList = curl_slist_append(t->headerList, "Content-Type:");
            t->headerList = curl_slist_append(t->headerList, "Expect:");
        }
        // curl does not copy this list, so the Transfer keeps it until Release.
        if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
        curl_multi_add_handle(multi, e);
        active.push_back(std::move(t));
    }

    static void Release(Transfer& t) {
        // The handle goes first because it still refers to the header list. Nulling both pointers
        // makes a second call harmless.
        if (t.easy) curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        if (t.headerList) curl_slist_free_all(t.headerList);
        t.headerList = nullptr;
    }

    void Complete(Transfer* raw, CURLcode code) {
        auto it = std::find_if(active.begin(), active.end(),
                               [raw](const auto& p) { return p.get() == raw; });
        if (it == active.end()) return;
        std::unique_ptr<Transfer> t = std::move(*it);
        active.erase(it);
        curl_multi_remove_handle(multi, t->easy);
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->response.status = status;
        // Comes first because stopping in OnBody also surfaces as a curl error, which would hide
        // the real reason.
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            t->response.error = "response larger than " + std::to_string(t->maxBody) + " bytes";
        } else if (code != CURLE_OK) {
            // The buffer holds the more precise message when curl wrote one; otherwise the general
            // text for the code is used.
            t->response.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
        } else if (status >= 400) {
            // To curl a 404 is a completed transfer, so it is turned into an error here, with the
            // server's status line as the text. Status, headers and body remain readable.
            t->response.error =
                t->statusLine.empty() ? "HTTP error " + std::to_string(status) : t->statusLine;
        } else {
            t->response.ok = true;
        }
        // Frees the curl objects on the worker thread, before the main thread can take the
        // Transfer.
        Release(*t);
        Finish(std::move(t));
    }

    void Finish(std::unique_ptr<Transfer> t) {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(t));
    }

    void Run() {
        while (!stop) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex);
                // Takes the whole queue and lets go of the lock. Begin may call Finish, which
                // locks the same mutex and would deadlock if it were still held.
                fresh.swap(incoming);
            }
            for (auto& t : fresh) Begin(std::move(t));
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                // The result code is passed by value because the message becomes invalid once
                // Complete removes the handle.
                Complete(raw, msg->data.result);
            }
            // Sleeps until there is socket activity, a wake-up or one second has passed. A wake-up
            // sent just before this call is not lost; it makes the poll return at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

HttpOperation HttpClient::Send(HttpRequest request) {
    return Engine::Current().GetSystem<HttpClient>().Start(std::move(request));
}

HttpOperation HttpClient::Start(HttpRequest request) {
    HttpOperation op;
    if (auto refused = CheckAddress(request.url)) {
        // A refused request is already done when it is returned, so a callback added afterwards
        // runs immediately and the worker never sees the request.
        op.state()->done = true;
        op.state()->response.error = *refused;
        return op;
    }
    auto t = std::make_unique<Transfer>();
    t->op = op.state();
    // Has to be read before the next line moves the request away.
    t->plainHttp = SchemeOf(request.url) == "http";
    t->request = std::move(request);
    long cap = Settings::GetInt("net.httpMaxBodyBytes", kDefaultMaxBody);
    // Zero or a negative setting falls back to the default cap and does not mean unlimited.
    t->maxBody = static_cast<size_t>(cap > 0 ? cap : kDefaultMaxBody);
    // Settings are read here, on the main thread, never by the worker.
    t->connectTimeout = Settings::GetInt("net.httpConnectTimeoutSeconds", kDefaultConnectTimeout);
    // Counts accepted requests only; OnInput takes one off for each finished Transfer.
    ++inFlight_;
    worker_->Submit(std::move(t));
    return op;
}

void HttpClient::OnInput() {
    std::deque<std::unique_ptr<Transfer>> done;
    {
        std::lock_guard lock(worker_->mutex);
        // Swapping keeps the lock short and leaves it free during the callbacks, which may call
        // Send and so need this same mutex.
        done.swap(worker_->finished);
    }
    for (auto& t : done) {
        --inFlight_;
        auto& state = *t->op;
        state.response = std::move(t->response);
        // Set before the callbacks run, so one that registers a further callback on this operation
        // has it called at once.
        state.done = true;
        // Moving the list out also frees the callbacks after this loop; one that captured its own
        // operation would otherwise keep the state alive through itself.
        auto actions = std::move(state.completed);
        state.completed.clear();
        for (auto& fn : actions) fn(state.response);
    }
}

// Returns the reason for a refusal, or nothing when the address may be used. The host comes
// without its port, so a local server on any port passes.
std::optional<std::string> HttpClient::CheckAddress(std::string_view url) {
    if (url.empty()) return std::string("no address given");
    std::string text(url);
    auto parts = SchemeAndHost(url);
    if (!parts) return "not a valid address: " + text;
    const std::string& s = parts->first;
    const std::string& h = parts->second;
    if (h.empty()) return "no host in address: " + text;
    if (s == "https") return std::nullopt;
    if (s == "http") {
        if (IsLoopbackHost(h)) return std::nullopt;
        return "plain http is allowed only to this machine, not " + h;
    }
    return "only https addresses are allowed: " + text;
}

std::string HttpClient::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte on unsigned values, which keeps both hex indices within 0 to 15: a space
    // becomes %20 and a two-byte UTF-8 letter becomes two groups. Slashes are escaped too, so pass
    // single parts, not a whole address.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::optional<int64_t> HttpClient::ParseDate(std::string_view text) {
    std::string s(text);
    time_t t = curl_getdate(s.c_str(), nullptr);
    // curl signals failure with -1, so the one second before the Unix epoch also comes back as
    // nothing.
    if (t == -1) return std::nullopt;
    return static_cast<int64_t>(t);
}

}  // namespace engine
