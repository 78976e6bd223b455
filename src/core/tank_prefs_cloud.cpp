// The save store's side of the server copy: the hand-off after a save, the
// fetch, the comparison with the live store and the restore.
#include "core/extensions.h"
#include "core/save_json.h"
#include "core/tank_prefs.h"
#include "engine/log.h"

namespace game {
using engine::DateTime;
using engine::Log;

namespace {
constexpr std::string_view kLocalEncrypted = "localEncrypted";
constexpr std::string_view kLastSaved = "lastSaved";

// At least one key and "lastSaved": anything less is not a profile.
bool IsUsableCopy(const SaveDictionary* dict) {
    return dict && !dict->empty() && dict->Contains(kLastSaved);
}
}  // namespace

engine::Event<void()>& TankPrefs::OnCloudSaveTaken() {
    // Built on the first call, so a subscriber may register at any point of start-up.
    static engine::Event<void()> event;
    return event;
}

void TankPrefs::SaveAndSendToCloud(bool forced) {
    // The flags are set ahead of the hold check, so a forced call made inside a SaveScope still
    // counts when the held save runs.
    if (forced) {
        HasCloudBeenFetched = true;
        CloudSyncComplete = true;
    }
    if (saveHolds_ > 0) {
        heldCloudSave_ = true;
        return;
    }
    TankPrefs_SendAndSaveToCloud();
}

void TankPrefs::TankPrefs_SendAndSaveToCloud() {
    // The local write comes before the cloud gate, so progress reaches the disk even while the
    // server copy is unfetched or out of sync.
    Save();
    if (!IsSafeToSendCloud() || !data_) return;
    // The cloud copy is the live store itself, so the mark below is saved too.
    cloudData_ = data_;
    // Set after Save() has run, so the mark reaches the save file with the next save.
    cloudData_->Set(kLocalEncrypted, SaveValue(int32_t{1}));
    SaveJson::Write(*cloudData_, cloudBuilder_);
    // Plain JSON in Base64, without the scrambling of the local files; OnFetchSaveGame decodes the
    // same form.
    cloudText_ = Extensions::ToBase64(cloudBuilder_);
}

void TankPrefs::GetCloudSave(std::function<void(bool)> after) {
    engine::Component* owner = cloudService_ ? cloudService_->RoutineOwner() : nullptr;
    if (!owner) {
        Log::Warning("save store: no backend client; the cloud copy is not fetched");
        return;
    }
    owner->StartCoroutine(GetCloudSaveRoutine(std::move(after)));
}

engine::Routine TankPrefs::GetCloudSaveRoutine(std::function<void(bool)> after) {
    // Tries once per frame until the client is authenticated, rereading cloudService_ each time
    // because it can be replaced or cleared between frames. The routine ends once the request is
    // made; the lambda holds its own copy of `after` for the later answer.
    while (true) {
        CloudSaveService* service = cloudService_;
        if (service && service->IsAuthenticated()) {
            service->FetchSaveGame(
                [after](const CloudSaveAnswer& answer) { OnFetchSaveGame(answer, after); });
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void TankPrefs::OnFetchSaveGame(const CloudSaveAnswer& answer,
                                const std::function<void(bool)>& after) {
    bool result = false;
    // No server copy means nothing to conflict with, so both flags open the hand-off, yet `after`
    // gets false because there is nothing to restore. Other errors leave the flags as they were.
    if (answer.error == CloudSaveAnswer::DataNotFound) {
        CloudSyncComplete = true;
        HasCloudBeenFetched = true;
    } else if (answer.error == CloudSaveAnswer::Ok) {
        std::optional<SaveDictionary> dict;
        if (auto json = Extensions::FromBase64(answer.saveData)) dict = SaveJson::Read(*json);
        if (!dict) {
            Log::Warning("save store: the server's copy cannot be read");
        } else {
            // A new object, so a live store that shared the old cloudData_ is not touched by the
            // fetch.
            cloudData_ = std::make_shared<SaveDictionary>(std::move(*dict));
            if (IsUsableCopy(cloudData_.get())) {
                const SaveValue* saved = cloudData_->Find(kLastSaved);
                const auto* text = std::get_if<std::string>(saved);
                CloudFileTime = text ? Extensions::DateTimeParse(*text, DateTime::MinValue())
                                     : DateTime::MinValue();
                // Must precede CheckCloudSyncStatus(), which returns at once while this flag is
                // false.
                HasCloudBeenFetched = true;
                CheckCloudSyncStatus();
                result = true;
            }
        }
    }
    if (after) after(result);
}

void TankPrefs::CheckCloudSyncStatus() {
    if (!HasCloudBeenFetched) return;
    if (!data_ || !cloudData_) {
        CloudSyncComplete = false;
        return;
    }
    int c = SaveData(*data_).CompareTo(SaveData(*cloudData_));
    // A local store that compares better gives c > 0: not in sync, popup deferrable. Equal copies
    // give in sync and deferrable; a better server copy gives false for both.
    CloudSyncComplete = c == 0;
    DeferCloudRestorePopup = c >= 0;
}

void TankPrefs::OverrideLocalWithCloudData() {
    if (!IsUsableCopy(cloudData_.get())) {
        // Replacing the profile with nothing would lose it.
        Log::Warning("save store: no usable server copy; the local profile is kept");
        return;
    }
    CloudSyncComplete = true;
    // The mark is dropped before the copy becomes the live store, so it is not written by the save
    // below. From then on both pointers share one dictionary, until the next readable fetch
    // replaces cloudData_.
    cloudData_->Remove(kLocalEncrypted);
    data_ = cloudData_;
    ConvertOldSaveFile();
    TankPrefs_Save();
}

// Choosing the local copy only sets CloudSyncComplete; the fetch has already set
// HasCloudBeenFetched, so the next SaveAndSendToCloud() passes the gate.
void TankPrefs::CheckCloudSyncAndRestore() {
    // The two choices are made once and reused.
    static const std::function<void()> useLocal = [] { CloudSyncComplete = true; };
    static const std::function<void()> useCloud = [] {
        CloudSyncComplete = true;
        OnCloudSaveTaken().Invoke();
    };
    GetCloudSave([](bool result) {
        if (!result || CloudSyncComplete) return;
        if (ShowCloudBackupPopup)
            ShowCloudBackupPopup(CloudFileTime.ToString(engine::DateTimeFormat::AmPm), useLocal,
                                 useCloud);
    });
}

}  // namespace game
