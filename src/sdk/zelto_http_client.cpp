/*
 * Sends GET and POST requests and sorts each answer into one of two callbacks. Both methods fill
 * in a request, then start the same coroutine, which waits for the operation and calls a small
 * lambda. That lambda reads the ok flag and runs `fail` with the error text or `success` with
 * body, headers and status.
 */
#include "sdk/zelto_http_client.h"

namespace game {

std::map<std::string, std::string> HeaderMap(const engine::HttpHeaders& headers) {
    std::map<std::string, std::string> out;
    // emplace leaves an existing key alone: of two Set-Cookie lines the first is kept. Names
    // differing in case stay separate.
    for (auto& [name, value] : headers) out.emplace(name, value);
    return out;
}

ZeltoHttpClient* ZeltoHttpClient::CreateInstance() {
    return engine::GameObject::Create("ZeltoHttpClient")->AddComponent<ZeltoHttpClient>();
}

// Both parameters are by value because the coroutine can resume after Get or Post has returned.
engine::Routine ZeltoHttpClient::Request(engine::HttpRequest request,
                                         ActionOf<const engine::HttpResponse&> done) {
    engine::HttpOperation op = engine::HttpClient::Send(std::move(request));
    // By reference: the predicate never outlives this frame.
    if (!op.isDone()) co_await engine::WaitUntil([&op] { return op.isDone(); });
    done(op.response());
}

void ZeltoHttpClient::Get(const std::string& url, ActionOf<const HttpGetSuccessResult&> success,
                          ActionOf<std::string> fail, const engine::HttpHeaders& header,
                          int timeOut) {
    engine::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = header;
    request.timeoutSeconds = timeOut >= 1 ? timeOut : 0;
    StartCoroutine(Request(std::move(request), [success, fail](const engine::HttpResponse& r) {
        if (!r.ok) {
            RunAction(fail, r.error);
            return;
        }
        // The result lives only for this callback, so `success` must copy what it wants to keep.
        HttpGetSuccessResult result{r.body, HeaderMap(r.headers), r.status};
        RunAction(success, result);
    }));
}

void ZeltoHttpClient::Post(const std::string& url, const std::string& postData,
                           ActionOf<const HttpPostSuccessResult&> success,
                           ActionOf<std::string> fail, const engine::HttpHeaders& header,
                           int timeOut) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = header;
    request.body = postData;
    request.timeoutSeconds = timeOut >= 1 ? timeOut : 0;
    StartCoroutine(Request(std::move(request), [success, fail](const engine::HttpResponse& r) {
        if (!r.ok) {
            RunAction(fail, r.error);
            return;
        }
        HttpPostSuccessResult result{r.body, HeaderMap(r.headers), r.status};
        RunAction(success, result);
    }));
}

}  // namespace game
