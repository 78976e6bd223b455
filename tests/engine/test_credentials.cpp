// Credentials in log lines: which fields count, and that each shows at most
// its first four characters wherever it stands in the line.
#include "engine/credentials.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

// Case and underscores make no difference, as "deviceId" and "DEVICE_ID" both count, and a word
// such as "token" or "password" counts inside a longer name too.
TEST(Credentials, NamesThatHoldACredential) {
    for (const char* name :
         {"deviceId", "DEVICE_ID", "deviceUniqueIdentifier", "roleID", "gaid", "token",
          "sessionToken", "postResultToken", "facebookTokenString", "sessionTokenKey", "aesKey",
          "byteDanceGeAesKey", "password", "userPassword", "passwd", "clientSecret", "signature"})
        EXPECT_TRUE(engine::IsCredentialName(name)) << name;
    // These are the near misses. A bare "key" is no credential although "aesKey" is, and "userId"
    // stays readable although "deviceId" does not.
    for (const char* name : {"Key", "key", "rating", "shortId", "userId", "type", "msg", "salt",
                             "publicKeyUrl", "lastSaved"})
        EXPECT_FALSE(engine::IsCredentialName(name)) << name;
}

TEST(Credentials, EveryCredentialFieldInALineShowsItsFirstFourCharacters) {
    // The ellipsis stands only where something was cut, so a value of exactly four characters
    // comes back whole and unmarked.
    EXPECT_EQ(engine::MaskCredential("0123456789"), "0123…");
    EXPECT_EQ(engine::MaskCredential("abcd"), "abcd");
    EXPECT_EQ(engine::MaskCredential(""), "");
    // Each of these Cyrillic letters takes two bytes in UTF-8, so a cut after four bytes would
    // leave only "Ёж".
    EXPECT_EQ(engine::MaskCredential("Ёжик-1234"), "Ёжик…") << "characters, not bytes";

    struct Case {
        const char* line;
        const char* logged;
    };
    // Besides plain strings, the rows cover bare numbers (cut), null and true (kept), JSON escaped
    // inside a string, and a string with no closing quote (still cut). In the row with an escaped
    // quote only "ab" shows, because the cut falls before the escape instead of after four
    // characters.
    const Case cases[] = {
        {R"(backend: POST authenticateWithDeviceId {"deviceId":"5f2c9a1e-77"})",
         R"(backend: POST authenticateWithDeviceId {"deviceId":"5f2c…"})"},
        {R"({"token":{"sequence":3,"token":"secret-token"},"rating":999})",
         R"({"token":{"sequence":3,"token":"secr…"},"rating":999})"},
        {R"({"sessionToken" : "abcdefgh", "shortId":"K7"})",
         R"({"sessionToken" : "abcd…", "shortId":"K7"})"},
        {R"({"deviceId":1234567890,"x":1})", R"({"deviceId":1234…,"x":1})"},
        {R"({"password":null,"aesKey":true})", R"({"password":null,"aesKey":true})"},
        {R"({"msg":"{\"roleID\":\"device-42-long\",\"level\":3}"})",
         R"({"msg":"{\"roleID\":\"devi…\",\"level\":3}"})"},
        {R"({"note":"the token is \"deviceId\": set","x":"y"})",
         R"({"note":"the token is \"deviceId\": set","x":"y"})"},
        {R"({"token":"ab\"cdefgh"})", R"({"token":"ab…"})"},
        {R"({"token":"abcdefgh)", R"({"token":"abcd…)"},
        {R"({"name":"token"})", R"({"name":"token"})"},
        {"no quotes at all: token=abc", "no quotes at all: token=abc"},
        {R"({"facebookTokenString":"EAAB","userPassword":"hunter22"})",
         R"({"facebookTokenString":"EAAB","userPassword":"hunt…"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(engine::MaskCredentialsInText(c.line), c.logged);
        // A new capture for each row keeps the count below at one line.
        engine::LogCapture log;
        engine::Log::Warning(c.line);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, c.logged) << "the log masks every line";
    }
}

}  // namespace
