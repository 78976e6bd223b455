#pragma once
// The weekly event's leaderboard as the backend client last received it: the
// top eight, or the top five and the three rows around the player when the
// player is below eighth place; the day's top player, the top win streak and
// the time left in the event.
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class LocalizedText;
class RawImage;
}  // namespace engine

namespace game {

class SnaplineTool;
struct FetchLeaderboardResponse;

class LeaderboardEntryElement : public engine::Component {
  public:
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::RawImage> profileImage;
    engine::Ref<engine::Image> flagImage;
    engine::Ref<engine::Label> rankText, nameText, scoreText;
    engine::Ref<engine::GameObject> arrowContainer;  // marks the player's own row

    // `rank` 0 shows no rank.
    void SetValues(bool isSelf, const std::string& facebookId, const std::string& countryCode,
                   int rank, const std::string& name, int score);
    void SetVisible(bool visible);

  private:
    engine::Coroutine photo_;
};

class LeaderboardPopup : public MenuBase<LeaderboardPopup> {
  public:
    // Rows of the layout this logic assumes.
    static constexpr int kRows = 8;
    static constexpr int kCompactTopRows = 5;

    engine::Ref<engine::GameObject> loadingContainer, emptyContainer, contentContainer;
    std::vector<engine::Ref<LeaderboardEntryElement>> leaderboardElements;
    engine::Ref<engine::GameObject> top8Separator;
    engine::Ref<engine::GameObject> dailyTopContainer;
    engine::Ref<LeaderboardEntryElement> dailyTopPlayer;
    engine::Ref<engine::GameObject> topWinstreakContainer;
    engine::Ref<LeaderboardEntryElement> topWinstreakPlayer;
    engine::Ref<engine::LocalizedText> timerParams;  // "TIME"
    engine::Ref<engine::Button> shareButton;
    engine::Ref<SnaplineTool> shareTool;
    bool elementDataSet = false;

    // Fills the rows from BackendManager::mostRecentLeaderboard.
    void ShowLeaderboard();
    // Shares a screenshot with the player's place.
    void Share();
    // The share text for a place.
    static std::string ShareText(int position);

    void Awake() override;
    void OnEnable() override;

  private:
    engine::Routine ShowRoutine();
    engine::Routine TimerRoutine();
    void FillSelf(LeaderboardEntryElement& row, int rank);
};

}  // namespace game
