/*
 * Simulates a cloud archive in memory and in the engine preferences. StartServer loads Cloud,
 * copies it to Cache and resets the sync state, so it has to run before the data calls.
 * IsKilnEditor then picks the path: when it is false, reads and writes go to Cloud and each write
 * is saved at once; when it is true, they go to Cache, and Update copies that to Cloud from time
 * to time through UploadSync.
 */
#include "sdk/local_host_cloud_archive_server.h"

#include <nlohmann/json.hpp>

#include "engine/json_input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "sdk/zelto_sdk.h"

namespace game {
namespace {

engine::Ref<LocalHostCloudArchiveServer>& Current() {
    static engine::Ref<LocalHostCloudArchiveServer> instance;
    return instance;
}

bool Blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

LocalHostCloudArchiveServer* LocalHostCloudArchiveServer::Instance() {
    // A new object is made whenever the shared reference is empty; it is kept across scene loads
    // so that the archive in memory outlives a scene.
    if (!Current()) {
        auto* obj = engine::GameObject::Create("本地云存档模拟");
        engine::GameObject::DontDestroyOnLoad(obj);
        Current() = obj->AddComponent<LocalHostCloudArchiveServer>();
    }
    return Current().get();
}

void LocalHostCloudArchiveServer::StartServer(float autoSyncTime) {
    IsKilnEditor = false;
    Cloud.clear();
    std::string text = engine::Prefs::GetString(kPrefsKey);
    // A blank text, as on a first run, means an empty archive and is not logged as an error.
    if (!Blank(text)) {
        // One object of archive items, each a small object.
        auto j = engine::ParseBoundedJson(text, 2);
        bool readable = j.is_object();
        if (readable) {
            for (auto& [key, item] : j.items()) {
                if (!item.is_object()) {
                    readable = false;
                    break;
                }
                DataItem d;
                d.Key = item.value("Key", key);
                // A missing or non-integer version becomes 0, and a missing or non-text content
                // becomes empty, so one bad member does not reject the archive.
                d.Version = item.contains("Version") && item["Version"].is_number_integer()
                                ? item["Version"].get<int64_t>()
                                : 0;
                d.Content = item.contains("Content") && item["Content"].is_string()
                                ? item["Content"].get<std::string>()
                                : "";
                Cloud[key] = d;
            }
        }
        if (!readable) {
            // Drops the items read before the bad one too, so a half-read archive is not used.
            Cloud.clear();
            engine::Log::Error("[ZeltoSdk] local cloud archive unreadable; starting empty");
        }
    }
    Cache = Cloud;
    // Intervals below one second are replaced, not clamped: 0.5 becomes 5, while 1 stays 1.
    AutoSyncTime = autoSyncTime < 1 ? 5 : autoSyncTime;
    CurrentTime = 0;
    IsRunning = true;
    Modify = false;
}

void LocalHostCloudArchiveServer::SaveCloud() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [key, item] : Cloud)
        j[key] = {{"Key", item.Key}, {"Version", item.Version}, {"Content", item.Content}};
    engine::Prefs::SetString(kPrefsKey, j.dump());
    engine::Prefs::Save();
}

void LocalHostCloudArchiveServer::SetData(const std::string& key, int64_t version,
                                          const std::string& content) {
    if (!IsKilnEditor) {
        // Replaces the whole item without comparing versions, so a lower version can overwrite a
        // higher one.
        Cloud[key] = {key, version, content};
        Modify = false;
        SaveCloud();
    } else {
        Cache[key] = {key, version, content};
        Modify = true;
    }
}

void LocalHostCloudArchiveServer::GetData(const std::string& key,
                                          ActionOf<const CloudArchiveGetDateResult&> success,
                                          ActionOf<std::string> fail) {
    if (IsKilnEditor && !IsRunning) {
        RunAction(fail, "连接服务器失败！");
        return;
    }
    auto& archive = IsKilnEditor ? Cache : Cloud;
    auto it = archive.find(key);
    // An unknown key is not a failure: success receives the key with version 0 and empty content.
    CloudArchiveGetDateResult r{key, 0, ""};
    if (it != archive.end()) r = {it->second.Key, it->second.Version, it->second.Content};
    RunAction(success, r);
}

void LocalHostCloudArchiveServer::GetKeys(ActionOf<const CloudArchiveGetKeysResult&> success,
                                          ActionOf<std::string> fail) {
    if (IsKilnEditor && !IsRunning) {
        RunAction(fail, "访问服务器失败！");
        return;
    }
    CloudArchiveGetKeysResult r;
    for (auto& [key, item] : IsKilnEditor ? Cache : Cloud)
        r.KeyVersion.push_back({key, item.Version});
    RunAction(success, r);
}

void LocalHostCloudArchiveServer::UploadSync() {
    if (!IsKilnEditor) {
        SaveCloud();
    } else {
        ZeltoSdk::InvokeOnCloudArchiveSyncBegin();
        // Replaces the whole archive, so a key that is only in Cloud is gone after the sync.
        Cloud = Cache;
        ZeltoSdk::InvokeOnCloudArchiveSyncEnd();
    }
    Modify = false;
}

void LocalHostCloudArchiveServer::Update() {
    if (!IsKilnEditor) return;
    CurrentTime += engine::Time::deltaTime();
    if (CurrentTime > AutoSyncTime) {
        if (Modify) UploadSync();
        // The timer restarts even when nothing was modified, so a later change waits for the end
        // of the current interval.
        CurrentTime = 0;
    }
}

}  // namespace game
