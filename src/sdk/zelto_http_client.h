#pragma once
// The SDK layer's small HTTP client: GET and POST with ordered headers and a
// time-out, each request a routine on this component that waits for the
// engine's HTTP service. The routine's first step runs inside the call, so a
// refused address reaches `fail` before Get or Post returns.
#include <string>

#include "engine/net/http_client.h"
#include "engine/object.h"
#include "sdk/sdk_records.h"
#include "sdk/sdk_types.h"

namespace game {

class ZeltoHttpClient : public engine::Component {
  public:
    // A new object "ZeltoHttpClient" carrying one; the caller keeps it across scene loads.
    static ZeltoHttpClient* CreateInstance();

    // `timeOut` of 1 or more is the request's limit in seconds; less leaves none of its own.
    void Get(const std::string& url, ActionOf<const HttpGetSuccessResult&> success,
             ActionOf<std::string> fail, const engine::HttpHeaders& header, int timeOut);
    // The body is the UTF-8 bytes of `postData` as they are; a content type comes from `header`.
    void Post(const std::string& url, const std::string& postData,
              ActionOf<const HttpPostSuccessResult&> success, ActionOf<std::string> fail,
              const engine::HttpHeaders& header, int timeOut);

  private:
    engine::Routine Request(engine::HttpRequest request,
                            ActionOf<const engine::HttpResponse&> done);
};

// The response headers as the SDK's results hold them (the first of a name wins).
std::map<std::string, std::string> HeaderMap(const engine::HttpHeaders& headers);

}  // namespace game
