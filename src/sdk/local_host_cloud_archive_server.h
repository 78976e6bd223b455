#pragma once
// A local stand-in for a cloud archive, for channels without one of their
// own: two archives of versioned texts by key, `Cloud` (kept in the engine
// preferences) and `Cache` (the editor mode's working copy, synced into
// `Cloud` every AutoSyncTime seconds of game time while modified).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/object.h"
#include "sdk/sdk_records.h"
#include "sdk/sdk_types.h"

namespace game {

class LocalHostCloudArchiveServer : public engine::Component {
  public:
    static constexpr const char* kPrefsKey =
        "ZELTO_SDK_KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY";

    struct DataItem {
        std::string Key;
        int64_t Version = 0;
        std::string Content;
    };

    // Made on first use on a persistent object "本地云存档模拟".
    static LocalHostCloudArchiveServer* Instance();

    // Reads `Cloud` from the preferences (an unreadable text gives an empty
    // archive and one log line; the stored text stays until the next write).
    void StartServer(float autoSyncTime);
    void SetData(const std::string& key, int64_t version, const std::string& content);
    void GetData(const std::string& key, ActionOf<const CloudArchiveGetDateResult&> success,
                 ActionOf<std::string> fail);
    void GetKeys(ActionOf<const CloudArchiveGetKeysResult&> success, ActionOf<std::string> fail);
    void UploadSync();

    void Update() override;

    std::map<std::string, DataItem> Cloud;
    std::map<std::string, DataItem> Cache;
    float AutoSyncTime = 30;
    bool IsRunning = false;
    bool Modify = false;
    float CurrentTime = 0;
    bool IsKilnEditor = false;

  private:
    void SaveCloud();
};

}  // namespace game
