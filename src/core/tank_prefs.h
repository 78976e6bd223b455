#pragma once
// The save store: the whole player profile as one dictionary of text keys to
// ints or texts, read from disk once at start-up and written back on request.
//
// Files (in the data folder), all in the same form:
//   "krvsavedata"        primary save file   } written in turn, so a failed
//   "krvsavebackup"      secondary save file } write leaves the other intact
//   "krvsavebackupalt"   long-term backup, rewritten at most every five days
// Form: Base64 of the UTF-8 of the compact JSON object, scrambled per UTF-16
// unit with the two texts of Globals. Plain JSON and Base64 of plain JSON are
// read as well. Every write is atomic (temporary file, flush, rename).
//
// At start-up the best of the three copies is loaded (more cards, then more
// unlocked levels, then better scores, then the newer file); the next save
// never overwrites the copy that was loaded. A copy that is there but holds
// no profile is named in the log; before a save overwrites one that was not
// empty, its bytes are kept as "krvsavedata.bad" (the latest one set aside),
// so that the player's data can still be recovered. Nothing saves on its
// own: callers save explicitly. All of it runs on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/cloud_save_service.h"
#include "core/save_dictionary.h"
#include "core/save_file_system.h"
#include "engine/datetime.h"
#include "engine/event.h"
#include "engine/routine.h"

namespace game {

class TankPrefs {
  public:
    enum class SaveLocation { Primary = 0, Secondary = 1 };

    // The summary of one copy, used to choose between copies.
    class SaveData {
      public:
        // Reads the file; a missing or unreadable file gives an empty dictionary.
        explicit SaveData(const std::filesystem::path& savePath);
        // A dictionary in memory, with no file.
        explicit SaveData(const SaveDictionary& dictionary);

        // Last write time of the file in UTC; MinValue without a file.
        engine::DateTime FileTime;
        std::string FilePath;
        std::vector<int> TankCards;  // one per configured tank
        std::vector<bool> Levels;    // one per configured level
        std::vector<int> Scores;     // one per score key
        SaveDictionary dataDictionary;

        // No file, or no key.
        bool IsEmpty() const;
        // The file is there but gives no key (unreadable, empty or of
        // another shape); its reason was logged.
        bool IsUnusable() const { return fileExists_ && dataDictionary.empty(); }
        // The file held more than blanks.
        bool HadContent() const { return hadContent_; }
        // Positive when this copy is the better one (only the sign means anything).
        int CompareTo(const SaveData& other) const;

      private:
        void Init();
        bool fileExists_ = false;
        bool hadContent_ = false;
    };

    static constexpr int AllowFailedWritesCount = 5;

    // ---- start-up ----

    // Loads the store (once; later calls change nothing). The application
    // root calls it after the configuration exists and before the profile.
    static void Initialize();
    static bool IsInitialized() { return isInitialized_; }
    // The loaded copy held at least one key.
    static bool LocalLoadSucceeded() { return localLoadSucceeded_; }
    // Set when loading begins; nothing reads it.
    static bool InitializationInProgress() { return initializationInProgress_; }

    // ---- keys (all answer the default before the store is loaded) ----

    // A stored text is read as a decimal integer; `defaultValue` when the key
    // is missing or its text is not a 32-bit integer.
    static int GetInt(std::string_view key, int defaultValue = 0);
    // Does not save. Refused (with an error line) before the store is loaded,
    // since a store made up before loading would later overwrite the saves.
    static void SetInt(std::string_view key, int value);
    // `defaultValue` when the key is missing or holds an empty text; an int is
    // answered as its decimal text.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    // Does not save; refused before the store is loaded. Texts are UTF-8;
    // ill-formed bytes are saved as U+FFFD.
    static void SetString(std::string_view key, std::string_view value);

    // ---- saving ----

    // Stores "lastSaved" (local time) and writes the store to the next save
    // file. A failure is logged with the file and the reason and the next save
    // tries the same file again; a full disk is counted, and after more than
    // AllowFailedWritesCount in a row the disk-full popup is offered (at most
    // once an hour). Does nothing before the store is loaded.
    static void Save();
    // Asks for a deferred save: sets SavingEOF; the profile saves once, three
    // frames later.
    static void SaveAtEndOfFrame();
    // Save() followed by the cloud hand-off. `forced` first marks the cloud
    // copy as fetched and in sync.
    static void SaveAndSendToCloud(bool forced);
    // Converts a save of the old form once ("saveFileConverted"); answers
    // whether it converted (and saved).
    static bool ConvertOldSaveFile();
    // Rewrites the long-term backup when it is missing or more than five days
    // old, for a returning player whose load found a copy. Failures are logged
    // and retried at the next call.
    static void CheckAndCreateLongtermBackup();

    // "lastSaved" of the live store; MinValue when not loaded, missing or unreadable.
    static engine::DateTime LocalFileTime();

    // While one lives, Save() and SaveAndSendToCloud() only note that they
    // were asked for; the outermost scope then makes one save (with the cloud
    // hand-off when one of them asked for it), so a change of several steps
    // reaches the files whole or not at all.
    class SaveScope {
      public:
        SaveScope();
        ~SaveScope();
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;
    };

    // A deferred save is asked for; the profile clears it when it saves.
    static inline bool SavingEOF = false;

    // ---- the cloud copy (the flags start false every run and are never saved) ----

    static inline bool HasCloudBeenFetched = false;
    static inline bool CloudSyncComplete = false;
    static inline bool DeferCloudRestorePopup = false;
    static inline engine::DateTime CloudFileTime{};
    static bool IsSafeToSendCloud() { return HasCloudBeenFetched && CloudSyncComplete; }

    // Starts fetching the server's copy on the backend client's component;
    // `after` gets true when a usable copy arrived, false otherwise (and is
    // never called while no answer comes).
    static void GetCloudSave(std::function<void(bool)> after);
    // Replaces the live store with the fetched copy and saves it. Refused
    // (logged, nothing changed) unless the copy holds a key and "lastSaved".
    static void OverrideLocalWithCloudData();
    // Fetches the server's copy and offers the cloud-backup popup when it differs.
    static void CheckCloudSyncAndRestore();
    // The cloud text built by the last hand-off; nothing sends it yet.
    static const std::string& LastCloudText() { return cloudText_; }

    // ---- hooks for the parts built on top ----

    // Shows the disk-full popup through the screen stack; answers whether it
    // was shown. Unset: nothing can be shown (and nothing is recorded).
    static inline std::function<bool()> ShowDiskFullPopup;
    // Whether the player had been in the app before this run (the profile's
    // BeenInAppBefore). Unset: treated as a first run (no long-term backup).
    static inline std::function<bool()> BeenInAppBeforeSource;
    // Shows the cloud-backup popup with the cloud copy's date and the two
    // choices; answers whether it was shown.
    static inline std::function<bool(const std::string& cloudDate, std::function<void()> useLocal,
                                     std::function<void()> useCloud)>
        ShowCloudBackupPopup;
    // Raised after the player took the server's copy from the popup: the
    // profile marks BeenInAppBefore, the menus refresh.
    static engine::Event<void()>& OnCloudSaveTaken();
    // The backend client; nullptr: no fetch is possible.
    static void SetCloudSaveService(CloudSaveService* service) { cloudService_ = service; }

    // ---- the file form ----

    static std::filesystem::path SavePath();
    static std::filesystem::path SavePathAlt();
    static std::filesystem::path SavePathBackup();
    // Where a damaged copy goes before a save overwrites it.
    static std::filesystem::path SavePathDamaged();

    // The compact JSON text of `dictionary`, built in `stringBuilder`.
    static const std::string& SerializeDictionary(const SaveDictionary& dictionary,
                                                  std::string& stringBuilder);
    // Reads JSON text into a dictionary; nothing for malformed JSON or an
    // integer outside 32 bits.
    static std::optional<SaveDictionary> DeserializeDictionary(std::string_view jsonString);
    static std::string Encrypt(std::string_view input);
    static std::string Decrypt(std::string_view input);
    // Trimmed, a length that is a multiple of 4, and only Base64 characters
    // with at most three '=' at the end.
    static bool IsBase64String(std::string_view s);
    // The text unscrambles into JSON that reads without error.
    static bool IsEncrypted(std::string_view data);
    // The Base64 text (as bytes) of `s`.
    static std::string GetStringData(std::string_view s);
    // The file's text, un-Base64-ed and unscrambled as needed; nothing (with
    // the reason) when it is missing, unreadable or not valid Base64.
    static std::optional<std::string> DecryptAndGetDataString(const std::filesystem::path& filePath,
                                                              std::string* error = nullptr);
    // The whole reading of a file's bytes into a dictionary: nothing (with the
    // reason) when they do not hold a store. Never fails in any other way.
    static std::optional<SaveDictionary> ReadSaveFileBytes(std::string_view bytes,
                                                           std::string* error = nullptr);
    // The bytes of a save file holding `dictionary`.
    static std::string EncodeSaveFile(const SaveDictionary& dictionary);
    // Reads one file under the store's lock; sets LocalLoadSucceeded to whether it was read.
    static std::optional<SaveDictionary> LoadDictionaryFromFile(const std::filesystem::path& path);

    // ---- for tests ----

    // The file layer saves go through (nullptr: the disk).
    static void SetFileSystem(SaveFileSystem* fileSystem) { fileSystem_ = fileSystem; }
    static SaveLocation NextSaveLocation() { return nextSaveLocation_; }
    // The live store (nullptr before loading).
    static const SaveDictionary* Data() { return data_.get(); }
    // Forgets everything in memory, as at the start of a new run (hooks and the
    // file layer stay).
    static void ResetForTests();

  private:
    static void TankPrefs_Initialize();
    static void LoadFromFile(bool setIsInitialized);
    static void TankPrefs_Save();
    static int TankPrefs_GetInt(std::string_view key, int defaultValue);
    static void TankPrefs_SetInt(std::string_view key, int value);
    static std::string TankPrefs_GetString(std::string_view key, std::string_view defaultValue);
    static void TankPrefs_SetString(std::string_view key, std::string_view value);
    static void HandleDiskFull();
    // Keeps a damaged copy found at start-up before `path` is overwritten.
    static void KeepDamagedCopy(const std::filesystem::path& path);
    static void CreateLocalBackup();
    static void TankPrefs_SendAndSaveToCloud();
    static engine::Routine GetCloudSaveRoutine(std::function<void(bool)> after);
    static void OnFetchSaveGame(const CloudSaveAnswer& answer,
                                const std::function<void(bool)>& after);
    static void CheckCloudSyncStatus();
    static SaveFileSystem& Files() { return fileSystem_ ? *fileSystem_ : SaveFileSystem::Disk(); }

    static inline std::shared_ptr<SaveDictionary> data_;
    static inline int saveHolds_ = 0;
    static inline bool heldSave_ = false, heldCloudSave_ = false;
    static inline std::shared_ptr<SaveDictionary> cloudData_;
    static inline SaveLocation nextSaveLocation_ = SaveLocation::Primary;
    static inline std::recursive_mutex fileLock_;
    static inline bool localLoadSucceeded_ = false;
    static inline bool isInitialized_ = false;
    static inline bool initializationInProgress_ = false;
    // Reused by every save: the JSON, the scramble output, the cloud JSON.
    static inline std::string localBuilder_, sbXOR_, cloudBuilder_;
    static inline std::string cloudText_;
    static inline SaveFileSystem* fileSystem_ = nullptr;
    // Copies that were there at start-up, held more than blanks and gave no
    // profile; each is set aside once, just before it is first overwritten.
    static inline std::vector<std::filesystem::path> damagedCopies_;
    static inline CloudSaveService* cloudService_ = nullptr;
};

}  // namespace game
