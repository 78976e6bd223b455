// The opponents of the arena modes, drawn from the built-in list of recorded
// tank set-ups ("EnemyData") while no game server answers.
#include <algorithm>
#include <set>
#include <string>

#include "core/arena_match_data.h"
#include "core/player_data_manager.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "online/backend_manager.h"

namespace game {

namespace {

constexpr int kRatingCap = 999;

// Clears the request flag on every way out.
struct RequestFlag {
    RequestFlag() { BackendManager::IsRequestingChallenge = true; }
    ~RequestFlag() { BackendManager::IsRequestingChallenge = false; }
    RequestFlag(const RequestFlag&) = delete;
    RequestFlag& operator=(const RequestFlag&) = delete;
};

// The loading screen asks again every frame while no opponent is known: a
// fault of the list is told once.
void ReportOnce(engine::LogLevel level, std::string text) {
    static std::set<std::string> told;
    if (!told.insert(text).second) return;
    if (level == engine::LogLevel::Error)
        engine::Log::Error(text);
    else
        engine::Log::Warning(text);
}

std::vector<Challenge> LoadEnemyData() {
    const std::string& name = BackendManager::enemyDataResource;
    std::optional<std::string> text = engine::Resources::LoadText(name);
    if (!text) {
        ReportOnce(engine::LogLevel::Error, "the opponent list \"" + name + "\" is missing");
        return {};
    }
    ArenaMultiMatchData data;
    std::string mismatched;
    if (!wire::FromJsonText(*text, data, &mismatched)) {
        ReportOnce(engine::LogLevel::Error,
                   "the opponent list \"" + name + "\" is not a JSON object");
        return {};
    }
    if (!mismatched.empty())
        ReportOnce(
            engine::LogLevel::Warning,
            "the opponent list \"" + name + "\" has a member that does not fit: " + mismatched);
    return std::move(data.arenaPayload);
}

}  // namespace

std::vector<Challenge> BackendManager::GetRandomAiData(int count) {
    const std::vector<Challenge> all = LoadEnemyData();
    std::vector<Challenge> drawn;
    if (all.empty() || count <= 0) return drawn;
    std::vector<Challenge> pool = all;
    for (int i = 0; i < count; ++i) {
        // A short list is drawn again from the top rather than running dry.
        if (pool.empty()) pool = all;
        const int at = engine::Random::Range(0, static_cast<int>(pool.size()));
        drawn.push_back(pool[static_cast<size_t>(at)]);
        pool.erase(pool.begin() + at);
    }
    return drawn;
}

void BackendManager::GetChallenge(int rating) {
    PlayerDataManager::ArenaMatchData.reset();
    {
        RequestFlag flag;
        std::vector<Challenge> drawn = GetRandomAiData(1);
        if (!drawn.empty()) PlayerDataManager::ArenaMatchData = ArenaMatchData{drawn.front()};
    }
    ChallengeRequest request;
    request.rating = std::min(kRatingCap, rating);
    if (BackendManager* backend = instance()) backend->Build(request);
}

void BackendManager::GetChallenges(int rating, int count) {
    PlayerDataManager::ArenaMultiMatchData.reset();
    RequestFlag flag;
    [[maybe_unused]] const int capped = std::min(kRatingCap, rating);
    std::vector<Challenge> drawn = GetRandomAiData(count);
    if (!drawn.empty()) PlayerDataManager::ArenaMultiMatchData = ArenaMultiMatchData{drawn};
}

}  // namespace game
