/*
 * Keeps the player's profile as one dictionary in memory and in three copies on disk: two that
 * saves write in turn and a long-term backup. Loading summarises all three, picks the one with the
 * most progress, converts an old save and aims the next save at a file other than the chosen one.
 * Until the store is loaded, reads give defaults, and writes and saves are refused. Saving turns
 * the dictionary into JSON, scrambles it and encodes it as Base64; reading undoes these steps but
 * also takes plain JSON. SaveScope holds saves back until the outermost scope ends.
 */
#include "core/tank_prefs.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/extensions.h"
#include "core/game_types.h"
#include "core/globals.h"
#include "core/save_json.h"
#include "core/variables.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/unicode.h"

namespace game {
namespace fs = std::filesystem;
using engine::DateTime;
using engine::Log;

namespace {

constexpr std::string_view kLastSaved = "lastSaved";
constexpr std::string_view kSaveFileConverted = "saveFileConverted";
// This key and the next live in engine::Prefs, outside the profile, so they do not depend on a
// save file being written.
constexpr std::string_view kFailedWriteAttempts = "failedWriteAttempts";
constexpr std::string_view kDiskFullShown = "diskFullShown";
constexpr int kMaxConvertedLevel = 14;

// Reduces a difference to -1, 0 or 1, so CompareTo counts how many entries are ahead and not by
// how much.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

std::optional<int> ParseInt(std::string_view text) {
    // Blanks around and a leading '+' are allowed, as in the stored texts of old saves.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number in range: " +12 " gives 12, while "12a" and "2147483648"
    // give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The int under `key` of a dictionary: 0 when absent or not a number.
int IntOf(const SaveDictionary& dict, std::string_view key, int fallback = 0) {
    const SaveValue* v = dict.Find(key);
    if (!v) return fallback;
    if (const auto* i = std::get_if<int32_t>(v)) return *i;
    return ParseInt(std::get<std::string>(*v)).value_or(fallback);
}

const Variables* Config() {
    const Variables* vars = Variables::instance();
    // Logged once per run, because every save summary asks again; callers must cope with a null
    // result.
    if (!vars) {
        static bool logged = false;
        if (!logged) Log::Error("save store: no configuration; tanks and levels are not compared");
        logged = true;
    }
    return vars;
}

std::string_view Trim(std::string_view s) {
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Describe(std::error_code ec) {
    return fmt::format("{} (errno {})", ec.message(), ec.value());
}

}  // namespace

// ---------------------------------------------------------------- summaries

TankPrefs::SaveData::SaveData(const fs::path& savePath) : FilePath(savePath.string()) {
    if (!FilePath.empty()) {
        fileExists_ = Files().Exists(savePath);
        if (fileExists_) {
            std::error_code ec;
            auto bytes = Files().Read(savePath, ec);
            std::string why;
            std::optional<SaveDictionary> dict;
            if (bytes) {
                // A blank file has nothing worth setting aside, while bytes that do not parse
                // still count as content.
                hadContent_ = !Trim(*bytes).empty();
                dict = ReadSaveFileBytes(*bytes, &why);
            } else {
                // Unread bytes may still be worth keeping.
                hadContent_ = true;
                why = Describe(ec);
            }
            if (!dict)
                Log::Warningf("save file {} cannot be read ({}); it counts as empty", FilePath,
                              why);
            else if (!hadContent_)
                Log::Warningf("save file {} is empty; it counts as empty", FilePath);
            else if (dict->empty())
                Log::Warningf(
                    "save file {} holds no profile (no key with an int or a text); it counts as "
                    "empty",
                    FilePath);
            if (dict) dataDictionary = std::move(*dict);
        }
    }
    // Runs even without a file, so an absent copy gets lists of the same length, filled with zeros
    // and locked levels.
    Init();
}

TankPrefs::SaveData::SaveData(const SaveDictionary& dictionary) : dataDictionary(dictionary) {
    Init();
}

void TankPrefs::SaveData::Init() {
    // The earliest time stands in when there is no file or its time cannot be read, so on equal
    // progress such a copy loses to one with a known time.
    FileTime = DateTime::MinValue();
    if (!FilePath.empty() && fileExists_) {
        if (auto t = Files().LastWriteTimeUtc(FilePath)) FileTime = *t;
    }
    Log::Info("zyq log Init000");

    const Variables* vars = Config();
    if (vars) {
        // Entry i belongs to tank i of the configuration in each summary, which lets CompareTo
        // pair the lists by position. A stored card count goes first; a tank with only the old
        // unlock key counts with its full number of cards, so that an old save is not ranked low
        // for want of card counts.
        TankCards.reserve(vars->tanks.size());
        for (const auto& tank : vars->tanks) {
            std::string cardsKey = tank.id + "Cards";
            if (dataDictionary.Contains(cardsKey))
                TankCards.push_back(IntOf(dataDictionary, cardsKey));
            else if (dataDictionary.Contains(tank.id + "_unlocked"))
                TankCards.push_back(vars->GetMaxTankCardCount(tank));
            else
                TankCards.push_back(0);
        }
    }
    Log::Info("zyq log Init111");

    if (vars) {
        Levels.reserve(vars->levels.size());
        for (size_t i = 0; i < vars->levels.size(); ++i) {
            // Level keys count from 0, so the first is "level0Unlocked". Only the value 1 unlocks,
            // as an int or as a text; a text that is not a number leaves the level locked.
            const SaveValue* v = dataDictionary.Find(fmt::format("level{}Unlocked", i));
            bool unlocked = false;
            if (v) {
                if (const auto* n = std::get_if<int32_t>(v))
                    unlocked = *n == 1;
                else
                    unlocked = ParseInt(std::get<std::string>(*v)) == 1;
            }
            Levels.push_back(unlocked);
        }
    }
    Log::Info("zyq log Init222");

    // Without a configuration these three keys and the boss rush key added below remain, so copies
    // can still be compared by score when tanks and levels cannot.
    std::vector<std::string_view> scoreKeys = {"rating", "rating2v2",
                                               EnumName(LeaderboardID::Adventure)};
    if (vars)
        for (const auto& level : vars->levels) scoreKeys.push_back(EnumName(level.leaderboard));
    scoreKeys.push_back(EnumName(LeaderboardID::BossRush));
    Log::Info("zyq log Init333");
    Scores.reserve(scoreKeys.size());
    for (auto key : scoreKeys) Scores.push_back(IntOf(dataDictionary, key));
    Log::Info("zyq log Init444");
}

bool TankPrefs::SaveData::IsEmpty() const {
    // An unreadable file leaves the dictionary without entries and so counts as empty too.
    return !fileExists_ || dataDictionary.empty();
}

// Ranks by cards, then levels, then scores, then file time; a later stage counts only when the
// earlier ones tie. Each stage adds up wins and losses: cards 5, 0, 3 against 4, 2, 3 give +1, -1
// and 0, so the levels decide. A positive result means that this copy is ahead.
int TankPrefs::SaveData::CompareTo(const SaveData& other) const {
    int c = 0;
    for (size_t i = 0; i < std::min(TankCards.size(), other.TankCards.size()); ++i)
        c += Sign(TankCards[i] - other.TankCards[i]);
    if (c != 0) return c;
    for (size_t i = 0; i < std::min(Levels.size(), other.Levels.size()); ++i)
        c += static_cast<int>(Levels[i]) - static_cast<int>(other.Levels[i]);
    if (c != 0) return c;
    for (size_t i = 0; i < std::min(Scores.size(), other.Scores.size()); ++i)
        c += Sign(Scores[i] - other.Scores[i]);
    if (c != 0) return c;
    if (FileTime > other.FileTime) return 1;
    if (FileTime < other.FileTime) return -1;
    return 0;
}

// ---------------------------------------------------------------- loading

void TankPrefs::Initialize() {
    TankPrefs_Initialize();
}

void TankPrefs::TankPrefs_Initialize() {
    initializationInProgress_ = true;
    LoadFromFile(true);
}

void TankPrefs::LoadFromFile(bool setIsInitialized) {
    Log::Info("zyq log LoadFromFile");
    // A second call keeps the store in memory, with any changes not yet saved.
    if (data_) return;
    Log::Info("zyq log LoadFromFile000");

    SaveData primary(SavePath());
    SaveData secondary(SavePathAlt());
    SaveData longterm(SavePathBackup());

    // The next save must not overwrite the file the profile came from, so that this one stays
    // whole until a newer save is complete. With the primary chosen the target is the secondary;
    // with either of the others it becomes the primary.
    nextSaveLocation_ = SaveLocation::Secondary;
    SaveData* chosen = &primary;
    Log::Info("zyq log LoadFromFile111");

    damagedCopies_.clear();
    int unusable = 0;
    for (const SaveData* copy : {&primary, &secondary, &longterm}) {
        if (!copy->IsUnusable()) continue;
        ++unusable;
        // Remembers the files whose bytes KeepDamagedCopy sets aside before a save overwrites
        // them.
        if (copy->HadContent()) damagedCopies_.push_back(copy->FilePath);
    }

    if (primary.IsEmpty() && secondary.IsEmpty() && longterm.IsEmpty()) {
        Log::Info("zyq log LoadFromFile333");
        if (unusable > 0)
            Log::Warningf(
                "save store: no save copy holds a profile ({} of 3 unusable); starting a fresh "
                "profile",
                unusable);
    } else {
        Log::Info("zyq log LoadFromFile444");
        // A copy that holds nothing never beats one that holds the profile:
        // on file time alone a damaged newer file would win over an intact one.
        auto better = [](const SaveData& candidate, const SaveData& current) {
            if (candidate.IsEmpty()) return false;
            if (current.IsEmpty()) return true;
            // A tie keeps the current choice, so the primary goes before the secondary and both go
            // before the long-term copy.
            return candidate.CompareTo(current) > 0;
        };
        if (better(secondary, *chosen)) {
            chosen = &secondary;
            nextSaveLocation_ = SaveLocation::Primary;
        }
        if (better(longterm, *chosen)) {
            chosen = &longterm;
            nextSaveLocation_ = SaveLocation::Primary;
        }
    }

    Log::Info("zyq log LoadFromFile555");
    Log::Info("zyq log LoadFromFile777");
    // Asked before the move below, which takes away the entries that IsEmpty looks at.
    bool chosenEmpty = chosen->IsEmpty();
    data_ = std::make_shared<SaveDictionary>(std::move(chosen->dataDictionary));
    // Works on data_ and may save at once, so the save location and the list of damaged copies
    // must be settled by now.
    ConvertOldSaveFile();
    localLoadSucceeded_ = !chosenEmpty;

    isInitialized_ = setIsInitialized;
    Log::Infof("zyq log2 IsInitialized ={}", isInitialized_ ? "True" : "False");
    initializationInProgress_ = setIsInitialized;
}

// Leaves data_ as it is, but localLoadSucceeded_ takes the result, and with it whether
// CheckAndCreateLongtermBackup may act.
std::optional<SaveDictionary> TankPrefs::LoadDictionaryFromFile(const fs::path& path) {
    std::lock_guard lock(fileLock_);
    std::error_code ec;
    auto bytes = Files().Read(path, ec);
    std::optional<SaveDictionary> dict;
    if (bytes) dict = ReadSaveFileBytes(*bytes);
    localLoadSucceeded_ = dict.has_value();
    return dict;
}

// ---------------------------------------------------------------- keys

int TankPrefs::GetInt(std::string_view key, int defaultValue) {
    return TankPrefs_GetInt(key, defaultValue);
}
void TankPrefs::SetInt(std::string_view key, int value) {
    TankPrefs_SetInt(key, value);
}
std::string TankPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return TankPrefs_GetString(key, defaultValue);
}
void TankPrefs::SetString(std::string_view key, std::string_view value) {
    TankPrefs_SetString(key, value);
}

int TankPrefs::TankPrefs_GetInt(std::string_view key, int defaultValue) {
    if (!data_) return defaultValue;
    return IntOf(*data_, key, defaultValue);
}

void TankPrefs::TankPrefs_SetInt(std::string_view key, int value) {
    if (!data_) {
        Log::Errorf("save store: \"{}\" set before the store was loaded; not stored", key);
        return;
    }
    data_->Set(key, SaveValue(static_cast<int32_t>(value)));
}

std::string TankPrefs::TankPrefs_GetString(std::string_view key, std::string_view defaultValue) {
    if (!data_) return std::string(defaultValue);
    const SaveValue* v = data_->Find(key);
    if (!v) return std::string(defaultValue);
    // An int is given as its digits, so 7 reads as "7". An empty text further down gives the
    // default, just as an absent key does.
    if (const auto* i = std::get_if<int32_t>(v)) return std::to_string(*i);
    const auto& text = std::get<std::string>(*v);
    return text.empty() ? std::string(defaultValue) : text;
}

void TankPrefs::TankPrefs_SetString(std::string_view key, std::string_view value) {
    if (!data_) {
        Log::Errorf("save store: \"{}\" set before the store was loaded; not stored", key);
        return;
    }
    data_->Set(key, SaveValue(std::string(value)));
}

// A stamp that is missing, not a text or not a date gives the earliest time, so such a store looks
// older than a stamped one.
DateTime TankPrefs::LocalFileTime() {
    if (!data_) return DateTime::MinValue();
    const SaveValue* v = data_->Find(kLastSaved);
    if (!v || !std::holds_alternative<std::string>(*v)) return DateTime::MinValue();
    return Extensions::DateTimeParse(std::get<std::string>(*v), DateTime::MinValue());
}

// ---------------------------------------------------------------- saving

fs::path TankPrefs::SavePath() {
    return engine::Paths::DataDir() / "krvsavedata";
}
fs::path TankPrefs::SavePathAlt() {
    return engine::Paths::DataDir() / "krvsavebackup";
}
fs::path TankPrefs::SavePathBackup() {
    return engine::Paths::DataDir() / "krvsavebackupalt";
}
fs::path TankPrefs::SavePathDamaged() {
    return engine::Paths::DataDir() / "krvsavedata.bad";
}

void TankPrefs::Save() {
    if (saveHolds_ > 0) {
        heldSave_ = true;
        return;
    }
    TankPrefs_Save();
}

TankPrefs::SaveScope::SaveScope() {
    ++saveHolds_;
}

TankPrefs::SaveScope::~SaveScope() {
    if (--saveHolds_ > 0) return;
    // The flags are copied and cleared before the save starts, so a request noted while it runs is
    // not wiped afterwards. A held cloud save takes the place of a held plain one.
    const bool save = heldSave_, cloud = heldCloudSave_;
    heldSave_ = heldCloudSave_ = false;
    if (cloud)
        TankPrefs_SendAndSaveToCloud();
    else if (save)
        TankPrefs_Save();
}

void TankPrefs::TankPrefs_Save() {
    std::lock_guard lock(fileLock_);
    if (!data_) {
        // Writing a store that was never loaded would replace the player's saves.
        Log::Error("save store: save asked for before the store was loaded; nothing written");
        return;
    }
    // Stamped before encoding, so that the file carries its own save time for LocalFileTime to
    // read back. The stamp stays in memory even when the write fails.
    data_->Set(kLastSaved, SaveValue(Extensions::DateTimeToString(DateTime::Now())));

    // A run that loaded the primary writes secondary, primary, secondary and so on, one step for
    // each successful write.
    fs::path path = nextSaveLocation_ == SaveLocation::Primary ? SavePath() : SavePathAlt();
    // Must come before the write, which would replace the damaged bytes.
    KeepDamagedCopy(path);
    std::error_code ec = Files().WriteAtomic(path, EncodeSaveFile(*data_));
    if (!ec) {
        nextSaveLocation_ = nextSaveLocation_ == SaveLocation::Primary ? SaveLocation::Secondary
                                                                       : SaveLocation::Primary;
        engine::Prefs::SetInt(kFailedWriteAttempts, 0);
        return;
    }
    // The same file is tried again by the next save; the other one still
    // holds the previous complete save.
    Log::Errorf("save store: writing {} failed: {}", path.string(), Describe(ec));
    if (SaveFileSystem::IsDiskFull(ec)) HandleDiskFull();
}

// Counts full-disk failures in engine::Prefs, so the count outlives a restart. With a limit of 2,
// the third failure asks for the popup and starts the count again, whether or not the popup
// appears.
void TankPrefs::HandleDiskFull() {
    Log::Error("Disk full!");
    int n = engine::Prefs::GetInt(kFailedWriteAttempts, 0) + 1;
    if (n > AllowFailedWritesCount) {
        DateTime now = DateTime::UtcNow();
        std::string shownText = engine::Prefs::GetString(kDiskFullShown, "");
        DateTime shown;
        // Recent means within the last hour, its end included: 60 minutes still hold the popup
        // back, 61 do not. A stored time that does not parse counts as not recent.
        bool recent = Extensions::DateTimeTryParse(shownText, shown) && !(now > shown.AddHours(1));
        if (!recent) {
            bool wasShown = ShowDiskFullPopup && ShowDiskFullPopup();
            // Only a popup the player saw holds the next one back for an hour.
            if (wasShown)
                engine::Prefs::SetString(kDiskFullShown, Extensions::DateTimeToString(now));
        }
        n = 0;
    }
    engine::Prefs::SetInt(kFailedWriteAttempts, n);
}

void TankPrefs::KeepDamagedCopy(const fs::path& path) {
    auto it = std::find(damagedCopies_.begin(), damagedCopies_.end(), path);
    if (it == damagedCopies_.end()) return;
    // Taken off the list before the attempt, so each damaged file is tried once, even when copying
    // fails, and later saves do not set aside good content.
    damagedCopies_.erase(it);
    std::error_code ec;
    auto bytes = Files().Read(path, ec);
    if (!bytes) {
        Log::Errorf("save store: the damaged copy {} cannot be read to keep it: {}", path.string(),
                    Describe(ec));
        return;
    }
    fs::path kept = SavePathDamaged();
    if (std::error_code wec = Files().WriteAtomic(kept, *bytes)) {
        // The save goes ahead: the player's current progress matters more.
        Log::Errorf("save store: cannot keep the damaged copy {} as {}: {}", path.string(),
                    kept.string(), Describe(wec));
        return;
    }
    Log::Warningf("save store: the damaged copy {} is kept as {} before it is overwritten",
                  path.string(), kept.string());
}

void TankPrefs::SaveAtEndOfFrame() {
    // Only raises the flag; nothing is written here.
    if (!SavingEOF) SavingEOF = true;
}

bool TankPrefs::ConvertOldSaveFile() {
    if (!data_) return false;
    // The marker is part of the profile, so a converted profile is not converted again after a
    // restart.
    if (GetInt(kSaveFileConverted, 0) == 1) return false;
    const Variables* vars = Config();
    if (!vars) {
        // Without the tank list nothing can be converted; try again next run.
        Log::Error("save store: old-save conversion skipped: no configuration");
        return false;
    }
    for (const auto& tank : vars->tanks) {
        const std::string& id = tank.id;
        if (GetInt(id + "_unlocked", 0) != 1) continue;
        SetInt(id + "Cards", vars->GetMaxTankCardCount(tank.rarity));
        // Several old levels become one, the highest: with Level 3, Armor 5, Gun 2 and Tracks 4
        // the tank ends at level 5.
        int level = std::clamp(GetInt(id + "Level", 0), 0, kMaxConvertedLevel);
        for (const char* part : {"Armor", "Gun", "Tracks"})
            level = std::max(level, GetInt(id + part, 0));
        SetInt(id + "Level", level);
    }
    // Set before the save, so that the marker and the converted values reach the file together. If
    // the write fails, the file still holds the old keys without the marker and the next run
    // converts it again.
    SetInt(kSaveFileConverted, 1);
    Save();
    return true;
}

void TankPrefs::CheckAndCreateLongtermBackup() {
    // A run that began without a stored profile makes no backup here, so an older backup is not
    // replaced by a fresh profile.
    if (!localLoadSucceeded_ || !data_) return;
    if (!(BeenInAppBeforeSource && BeenInAppBeforeSource())) return;
    fs::path path = SavePathBackup();
    bool due = !Files().Exists(path);
    if (!due) {
        auto written = Files().LastWriteTimeUtc(path);
        if (!written) return;  // could not look at it: try again next time
        // Compared in local time: a backup written on Monday at noon is due once Saturday noon has
        // passed.
        due = written->ToLocalTime().AddDays(5) < DateTime::Now();
    }
    if (due) CreateLocalBackup();
}

// Needs a loaded store, which CheckAndCreateLongtermBackup has made sure of. The save location is
// left alone, so the two regular files go on alternating as before.
void TankPrefs::CreateLocalBackup() {
    fs::path path = SavePathBackup();
    KeepDamagedCopy(path);
    if (std::error_code ec = Files().WriteAtomic(path, EncodeSaveFile(*data_)))
        Log::Errorf("save store: writing the long-term backup {} failed: {}", path.string(),
                    Describe(ec));
}

// ---------------------------------------------------------------- the file form

const std::string& TankPrefs::SerializeDictionary(const SaveDictionary& dictionary,
                                                  std::string& stringBuilder) {
    SaveJson::Write(dictionary, stringBuilder);
    return stringBuilder;
}

std::optional<SaveDictionary> TankPrefs::DeserializeDictionary(std::string_view jsonString) {
    return SaveJson::Read(jsonString);
}

std::string TankPrefs::Encrypt(std::string_view input) {
    std::string out;
    SaveJson::Scramble(input, Globals::LocalSaveXORKey(), Globals::LocalSaveXORSalt(), out);
    return out;
}

std::string TankPrefs::Decrypt(std::string_view input) {
    // Each unit is XORed with both texts, so the same pass undoes it.
    return Encrypt(input);
}

// Judges by shape only: a length that is a multiple of 4, then letters, digits, '+' and '/', then
// at most three '='. A plain word of four letters passes too, while a JSON object fails at its
// first brace.
bool TankPrefs::IsBase64String(std::string_view s) {
    s = Trim(s);
    if (s.size() % 4 != 0) return false;
    static const auto table = [] {
        std::array<bool, 256> t{};
        for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
        for (int c = '0'; c <= '9'; ++c) t[c] = true;
        t['+'] = t['/'] = true;
        return t;
    }();
    size_t i = 0;
    while (i < s.size() && table[static_cast<unsigned char>(s[i])]) ++i;
    size_t padding = 0;
    while (i < s.size() && s[i] == '=') ++i, ++padding;
    return i == s.size() && padding <= 3;
}

bool TankPrefs::IsEncrypted(std::string_view data) {
    // Tells whether unscrambling gives something the JSON reader accepts; the text must already be
    // out of its Base64 form.
    return DeserializeDictionary(Decrypt(data)).has_value();
}

std::string TankPrefs::GetStringData(std::string_view s) {
    return Extensions::ToBase64(s);
}

std::string TankPrefs::EncodeSaveFile(const SaveDictionary& dictionary) {
    // The scramble can put control characters into the text, which Base64 turns into printable
    // ones. It also clears its output before it reads its input, so it needs a second buffer; both
    // are kept between calls to reuse their memory.
    SaveJson::Write(dictionary, localBuilder_);
    SaveJson::Scramble(localBuilder_, Globals::LocalSaveXORKey(), Globals::LocalSaveXORSalt(),
                       sbXOR_);
    return GetStringData(sbXOR_);
}

namespace {
// Looks at the first character only, which is enough to choose the parse error worth reporting.
bool LooksLikeJson(std::string_view text) {
    text = Trim(text);
    return !text.empty() && (text.front() == '{' || text.front() == '[');
}

// Steps shared by the file readers: the UTF-8 text, then Base64 when it looks like it.
std::optional<std::string> DecodeFileText(std::string_view bytes, std::string* error) {
    // Bad bytes are replaced rather than refused, so a lightly damaged file still gets its chance
    // to parse.
    std::string text = SaveJson::IsWellFormedUtf8(bytes) ? std::string(bytes)
                                                         : engine::Unicode::SanitizeUtf8(bytes);
    if (TankPrefs::IsBase64String(text)) {
        auto decoded = Extensions::FromBase64(text);
        if (!decoded) {
            if (error) *error = "not valid Base64";
            return std::nullopt;
        }
        text = std::move(*decoded);
    }
    return text;
}
}  // namespace

std::optional<std::string> TankPrefs::DecryptAndGetDataString(const fs::path& filePath,
                                                              std::string* error) {
    std::error_code ec;
    auto bytes = Files().Read(filePath, ec);
    if (!bytes) {
        if (error) *error = Describe(ec);
        return std::nullopt;
    }
    auto text = DecodeFileText(*bytes, error);
    if (!text) return std::nullopt;
    std::string plain = Decrypt(*text);
    if (DeserializeDictionary(plain)) return plain;
    // When unscrambling gives no dictionary, the decoded text is returned without a further check,
    // so a result alone does not mean that it parses.
    return text;
}

std::optional<SaveDictionary> TankPrefs::ReadSaveFileBytes(std::string_view bytes,
                                                           std::string* error) {
    auto text = DecodeFileText(bytes, error);
    if (!text) return std::nullopt;
    // Scrambled first; a plain JSON save reads as it is.
    std::string unscrambled = Decrypt(*text);
    // Both reasons are held back until both readings have failed, so a plain JSON save that loads
    // leaves no error behind from the first try.
    std::string scrambledWhy, plainWhy;
    if (auto dict = SaveJson::Read(unscrambled, &scrambledWhy)) return dict;
    if (auto dict = SaveJson::Read(*text, &plainWhy)) return dict;
    // The reason worth telling is that of the form the file was in.
    if (error)
        *error = LooksLikeJson(unscrambled) && !LooksLikeJson(*text) ? scrambledWhy : plainWhy;
    return std::nullopt;
}

// ---------------------------------------------------------------- tests

void TankPrefs::ResetForTests() {
    // Clears the state in memory only; save files and the keys in engine::Prefs stay, so a test
    // has to deal with those itself.
    std::lock_guard lock(fileLock_);
    data_.reset();
    cloudData_.reset();
    nextSaveLocation_ = SaveLocation::Primary;
    localLoadSucceeded_ = false;
    isInitialized_ = false;
    initializationInProgress_ = false;
    SavingEOF = false;
    saveHolds_ = 0;
    heldSave_ = heldCloudSave_ = false;
    HasCloudBeenFetched = false;
    CloudSyncComplete = false;
    DeferCloudRestorePopup = false;
    CloudFileTime = DateTime::MinValue();
    cloudText_.clear();
    damagedCopies_.clear();
}

}  // namespace game
