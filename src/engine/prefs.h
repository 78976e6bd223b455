#pragma once
// The engine preferences store: small int, float and string values by key,
// kept in prefs.json in the data folder. Changes are written at the end of the
// frame they were made in, or at once by Save(); every write is atomic.
#include <string>
#include <string_view>

namespace engine {

class Prefs {
  public:
    static int GetInt(std::string_view key, int fallback = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float fallback = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes now; answers whether the file was written.
    static bool Save();
    static void FlushIfDirty();
    // Forgets what is in memory and reads the file of the current data folder
    // again (the data folder changed, or a test starts afresh).
    static void Reload();
};

}  // namespace engine
