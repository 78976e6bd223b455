#pragma once
// The game-club button a mini-game platform draws over the game. Channels
// without one answer the inert button.
#include <string>

namespace game {

class IWeixinGameClubBtn {
  public:
    virtual ~IWeixinGameClubBtn() = default;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual void SetShareStyle(const std::string& title, const std::string& imageUrl,
                               const std::string& imageUrlId) = 0;
};

class SimpleWeixinGameClubBtn : public IWeixinGameClubBtn {
  public:
    void Hide() override {}
    void Show() override {}
    void Destroy() override {}
    void SetShareStyle(const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace game
