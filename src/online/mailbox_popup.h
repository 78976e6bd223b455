#pragma once
// The mailbox: the entries the backend client holds, each with its reward
// and a claim button that claims it through the client.
#include <functional>
#include <string>
#include <vector>

#include "core/backend_records.h"
#include "core/game_types.h"
#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace game {

class ToggleButton;

class MailboxElement : public engine::Component {
  public:
    engine::Ref<engine::Label> headerText, messageText;
    engine::Ref<engine::Image> itemIcon;
    engine::Ref<engine::Label> itemAmountText;
    engine::Ref<ToggleButton> claimButton;

    void SetValues(const std::string& header, const std::string& message,
                   const BackendReward& reward);
};

class MailboxPopup : public MenuBase<MailboxPopup> {
  public:
    engine::Ref<engine::GameObject> mailboxContainer;
    engine::Ref<engine::GameObject> loadingIndicator;
    engine::Ref<engine::Label> notificationText;
    std::vector<engine::Ref<MailboxElement>> mailElements;
    bool claimingMail = false;
    // Makes row `index` under the container (the layout's row template).
    std::function<MailboxElement*(engine::GameObject* container, int index)> rowTemplate;

    // Hides the side menu's mailbox badge (the side menu fills this).
    static inline std::function<void()> hideMailboxAlert;
    // Queues one chest of that rarity and opens it (the chest popup fills
    // this); unset, a mail chest goes to the profile's chest queue.
    static inline std::function<void(Rarity)> openChest;

    static std::string GetMailHeaderByType(int type);
    static std::string GetMailMessageByType(int type, const std::string& insert);
    // The row's texts: the entry's own message wins over the type's.
    static std::string MessageOf(const Mail& mail);

    // Claims one entry (ignored while another claim is under way).
    void Claim(engine::Ref<MailboxElement> row, Mail mail);

    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine ListWhenFetched();
    void DestroyRows();
    void List();
};

}  // namespace game
