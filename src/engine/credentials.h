#pragma once
// Credentials never reach the log in full: a device id, a session token, any
// field named like a token, a key or a password shows at most its first four
// characters. The log applies MaskCredentialsInText to every line; code that
// logs such a value outside JSON masks it with MaskCredential itself.
#include <string>
#include <string_view>

namespace engine {

// The first four characters of `value` followed by "…"; a value of four
// characters or less is shown as it is. Characters, not bytes: a multi-byte
// UTF-8 character is never cut.
std::string MaskCredential(std::string_view value);

// Whether a field of that name holds a credential (compared without regard
// to case): a device id ("deviceId", "device_id", "deviceUniqueIdentifier",
// "roleId", "gaid"), anything with "token", "password", "passwd", "secret"
// or "signature" in it, and any name ending in "key" that is longer than "key" itself
// ("sessionTokenKey", "aesKey").
bool IsCredentialName(std::string_view name);

// `text` with the value of every credential field written as JSON
// ("name":"value" or "name":value) masked as above, also in JSON that is
// itself inside a JSON string (\"name\":\"value\"). Everything else is kept.
std::string MaskCredentialsInText(std::string_view text);

}  // namespace engine
