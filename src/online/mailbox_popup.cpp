/*
 * Shows the held mailbox as rows and turns a successful claim into a granted reward. Enabling the
 * popup asks for a fetch when nothing is held or the held mail is due for renewal, then a
 * coroutine waits for the answer and builds the rows. Each row's button starts a claim, whose
 * answer grants the reward, saves, and drops the entry from the mailbox shared with the backend
 * client. One flag, claimingMail, keeps claims from overlapping.
 */
#include "online/mailbox_popup.h"

#include <algorithm>

#include "core/backend_protocol.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "online/backend_manager.h"
#include "online/cloud_save_popups.h"
#include "ui/menu_controller.h"
#include "ui/toggle_button.h"

namespace game {

namespace {

// A server that never answers shows the empty mailbox after this long.
constexpr float kAnswerWaitSeconds = 10;
// More chests than one mail can sensibly hold are not queued.
constexpr int kMaxMailChests = 20;

// Replaces every "{0}", not just the first. The search resumes after the inserted text, so an
// argument that itself contains "{0}" is not expanded again and cannot loop forever. For example,
// "Place {0}" with "3" gives "Place 3".
std::string FormatFirst(std::string text, const std::string& arg) {
    const std::string key = "{0}";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + arg.size()))
        text.replace(at, key.size(), arg);
    return text;
}

// A rarity number without its own case falls back to the common chest, so server data outside the
// enum still gets a picture name.
std::string ChestSprite(int rarity) {
    switch (static_cast<Rarity>(rarity)) {
        case Rarity::Rare:
            return "chest_rare";
        case Rarity::Epic:
            return "chest_epic";
        case Rarity::Lite:
            return "chest_lite";
        default:
            return "chest_common";
    }
}

}  // namespace

void MailboxElement::SetValues(const std::string& header, const std::string& message,
                               const BackendReward& reward) {
    if (headerText) headerText->SetText(header);
    if (messageText) messageText->SetText(message);
    // The configured sprite name is tried first and the per-type names only when no art exists for
    // it. If neither is found, for instance for an unknown tank id in reward.data, the icon keeps
    // the sprite it already had.
    if (itemIcon) {
        const auto type = static_cast<RewardType>(reward.type);
        std::string sprite =
            PlayerDataManager::Config().GetRewardSprite(type, static_cast<Rarity>(reward.rarity));
        // Rewards the configuration has no small picture for show their own.
        if (!engine::Art::Has(sprite)) {
            if (type == RewardType::Coin) sprite = "coin";
            if (type == RewardType::Gem) sprite = "gem";
            if (type == RewardType::TankCard)
                if (const Tank* tank = PlayerDataManager::Config().GetTank(reward.data))
                    sprite = tank->card;
            if (type == RewardType::Chest) sprite = ChestSprite(reward.rarity);
        }
        if (engine::Art::Has(sprite)) itemIcon->SetSprite(engine::Art::GetSprite(sprite));
    }
    if (itemAmountText) itemAmountText->SetText(std::to_string(reward.amount));
}

// Types without a case, such as ModifySaveData, get an empty header. The gift and compensation
// headers are fixed text and do not go through the translations.
std::string MailboxPopup::GetMailHeaderByType(int type) {
    switch (static_cast<MailboxType>(type)) {
        case MailboxType::ProgressReward:
            return engine::Localization::Get("EventRewardsHeader");
        case MailboxType::PlacementReward:
            return engine::Localization::Get("EventEndRewardsHeader");
        case MailboxType::Gift:
            return "!";
        case MailboxType::Compensation:
            return "Compensation";
        default:
            return "";
    }
}

// The insert means something different for each type: a win count, a place, or the whole message.
// A progress reward with "5" reads "5 " plus the translated word for wins; a placement reward puts
// "#" before the filled-in sentence.
std::string MailboxPopup::GetMailMessageByType(int type, const std::string& insert) {
    switch (static_cast<MailboxType>(type)) {
        case MailboxType::ProgressReward:
            return insert + " " + engine::Localization::Get("Wins");
        case MailboxType::PlacementReward:
            return "#" + FormatFirst(engine::Localization::Get("PlacementMessage"), insert);
        case MailboxType::Gift:
        case MailboxType::Compensation:
            return insert;
        default:
            return "";
    }
}

std::string MailboxPopup::MessageOf(const Mail& mail) {
    if (!mail.message.empty()) return mail.message;
    return GetMailMessageByType(mail.mailType, mail.reward.data);
}

// Destroys the row objects before dropping the references, since clearing the list alone would
// leave them under the container. A row that is already gone is skipped.
void MailboxPopup::DestroyRows() {
    for (auto& row : mailElements)
        if (row) engine::GameObject::Destroy(row->gameObject());
    mailElements.clear();
}

void MailboxPopup::OnEnable() {
    BackendManager* backend = BackendManager::instance();
    // Mail that is held and still fresh is listed without a new request. Otherwise the old rows go
    // at once, so nothing outdated can be claimed during the wait.
    if (!BackendManager::mailbox || BackendManager::IsTimeToFetchMail()) {
        DestroyRows();
        if (notificationText) notificationText->SetText("...");
        if (loadingIndicator) loadingIndicator->SetActive(true);
        // Offline nothing is asked: the wait below would never end.
        if (backend && CloudRestore::ServerConfigured()) backend->FetchMailbox(nullptr, false);
    }
    // Started after the fetch request because the coroutine waits only while fetchingMailbox is
    // set; with no fetch running it goes straight on to the list.
    StartCoroutine(ListWhenFetched());
}

void MailboxPopup::OnDisable() {
    // The badge is hidden when the popup closes, whether or not anything was claimed.
    if (hideMailboxAlert) hideMailboxAlert();
}

engine::Routine MailboxPopup::ListWhenFetched() {
    float waited = 0;
    while (BackendManager::fetchingMailbox && CloudRestore::ServerConfigured() &&
           waited < kAnswerWaitSeconds) {
        co_await engine::NextFrame();
        // Unscaled time keeps the limit running even when the game's time scale is zero.
        waited += engine::Time::unscaledDeltaTime();
    }
    List();
}

void MailboxPopup::List() {
    if (loadingIndicator) loadingIndicator->SetActive(false);
    // Also guards the loop below, which dereferences the mailbox and so relies on this being false
    // while none is held.
    if (!BackendManager::HasNewMail()) {
        DestroyRows();
        if (notificationText) notificationText->SetText(engine::Localization::Get("EmptyMailbox"));
        return;
    }
    if (notificationText) notificationText->SetText("");
    DestroyRows();
    if (!rowTemplate || !mailboxContainer) return;
    for (const Mail& mail : *BackendManager::mailbox) {
        // Silent entries get no row and use up no index. With a silent entry second of three, the
        // other two become rows 0 and 1, because the index is the number of rows made so far.
        if (mail.mailType == static_cast<int>(MailboxType::Silent)) continue;
        MailboxElement* row =
            rowTemplate(mailboxContainer.get(), static_cast<int>(mailElements.size()));
        if (!row) continue;
        row->SetValues(GetMailHeaderByType(mail.mailType), MessageOf(mail), mail.reward);
        engine::Ref<MailboxElement> ref(row);
        // The handler holds its own copy of the mail, so it stays valid when the entry is erased
        // from the mailbox or the mailbox is replaced.
        if (row->claimButton)
            row->claimButton->SetOnClick(ToggleButton::ButtonState::Default,
                                         [this, ref, mail] { Claim(ref, mail); });
        mailElements.push_back(ref);
    }
}

// The flag is set before the request goes out, so a click on another row is ignored until the
// answer arrives or the request turns out not to have been sent.
void MailboxPopup::Claim(engine::Ref<MailboxElement> row, Mail mail) {
    if (claimingMail) return;
    claimingMail = true;
    if (row && row->claimButton) row->claimButton->SetDisabled();
    engine::Ref<MailboxPopup> self(this);
    // Row and popup are held as references that are checked on arrival, because the player may
    // close the popup first. The reward is granted even then; only the button and the flag depend
    // on them.
    auto done = [self, row, mail](const ClaimMailboxItemResponse& answer) {
        if (self) self->claimingMail = false;
        ToggleButton* button = row ? row->claimButton.get() : nullptr;
        // A refused claim grants nothing and leaves the entry in the mailbox; the button is
        // switched back so the player can try again.
        if (answer.error != BackendError::Ok) {
            if (button) button->SetToggled(false);
            return;
        }
        if (button) button->SetToggled(true);
        const BackendReward& reward = mail.reward;
        const auto type = static_cast<RewardType>(reward.type);
        if (mail.mailType == static_cast<int>(MailboxType::ModifySaveData)) {
            // Its type names a save value (text or number), not a currency.
            PlayerDataManager::OnSaveKeyReply(answer, reward);
        } else if (type == RewardType::Chest && openChest) {
            // Each chest is queued and saved before it opens.
            for (int i = 0; i < std::min(reward.amount, kMaxMailChests); ++i)
                openChest(static_cast<Rarity>(reward.rarity));
        } else {
            // Chests also come here while openChest is unset.
            PlayerDataManager::AddRewardItem(reward);
        }
        // A chest is saved when its queue has been opened.
        if (type != RewardType::Chest ||
            mail.mailType == static_cast<int>(MailboxType::ModifySaveData))
            TankPrefs::SaveAndSendToCloud(false);
        // The held mailbox forgets it, so listing again cannot claim it twice.
        if (BackendManager::mailbox)
            std::erase_if(*BackendManager::mailbox,
                          [&](const Mail& m) { return m.mailId == mail.mailId; });
        // For a save-value entry the type number does not mean a currency, so it must not start
        // the coin or gem animation by coincidence.
        const bool modify = mail.mailType == static_cast<int>(MailboxType::ModifySaveData);
        if (!modify && (type == RewardType::Coin || type == RewardType::Gem) && reward.amount > 0) {
            // The animation starts at the row's icon, or at the origin when the row or its icon no
            // longer exists.
            engine::Vector3 from{};
            if (row && row->itemIcon)
                if (auto* rt = row->itemIcon->gameObject()->GetComponent<engine::RectTransform>())
                    from = {rt->position().x, rt->position().y, 0};
            MenuController::AnimateCurrency(
                type == RewardType::Coin ? CurrencyType::Coins : CurrencyType::Gems, reward.amount,
                from, 1);
        }
    };
    // A false return means no request was made and the callback will not run, so the flag and the
    // button are restored here. Otherwise every later claim would be ignored.
    if (!profileservices::ClaimMailboxItem(mail.mailId, done, false)) {
        engine::Log::Warningf("mailbox: no backend client to claim {}", mail.mailId);
        claimingMail = false;
        if (row && row->claimButton) row->claimButton->SetToggled(false);
    }
}

}  // namespace game
