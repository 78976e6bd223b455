#pragma once
// Building blocks every screen's layout uses: sprites by name, translated
// labels, the screen root and the small popup's panel. The menu scene calls
// each screen's builder with the screen container.
#include <algorithm>
#include <memory>

#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_controller.h"

namespace game::menu {

using engine::UiNode;

inline const engine::Color kInk{0.12f, 0.14f, 0.19f, 1};

inline std::shared_ptr<engine::Sprite> Spr(const char* name) {
    return engine::Art::GetSprite(name);
}

// A label showing a translated term. Translations run longer or shorter
// than English: the text shrinks (down to half its size) to fit its box
// rather than being cut off.
inline UiNode Term(UiNode parent, const char* name, const char* term, int size) {
    UiNode n = parent.AddText(name, "", size);
    n.Align(engine::TextAnchor::MiddleCenter).Bold().BestFit(std::max(8, size / 2), size);
    n.object()->AddComponent<engine::LocalizedText>(term);
    return n;
}

// A screen's root: its own canvas and group, inactive until shown.
template <class T>
T* MakeScreen(UiNode container, const char* name, MenuSettings settings, UiNode* out) {
    UiNode n = container.AddCanvas(name, 1);
    n.Group();
    auto* t = n.object()->AddComponent<T>();
    t->settings = settings;
    n.Active(false);
    *out = n;
    MenuController::RegisterMenu<T>();
    return t;
}

inline MenuSettings PopupSettings() {
    MenuSettings s;
    s.useDimmer = true;
    return s;
}

// The panel of a small popup: title, text and an OK button that closes it.
inline UiNode PopupPanel(UiNode screen, const char* titleTerm, const char* textTerm,
                         engine::Ref<engine::Button>* ok) {
    namespace anchor = engine::anchor;
    UiNode panel = screen.AddImage("Panel", Spr("menu_popup_panel")).Size(720, 480);
    if (titleTerm)
        Term(panel, "Title", titleTerm, 44)
            .Anchor(anchor::Top)
            .Pos(0, -52)
            .Size(640, 80)
            .TextColor(kInk);
    if (textTerm) Term(panel, "Text", textTerm, 32).Pos(0, 10).Size(620, 200).TextColor(kInk);
    UiNode b = panel.AddButton("OkButton", {}, Spr("menu_button_green"))
                   .Anchor(anchor::Bottom)
                   .Pos(0, 80)
                   .Size(240, 96);
    Term(b, "Label", "Ok", 40).Stretch(0, 8, 0, 0);
    if (ok) *ok = b.Get<engine::Button>();
    return panel;
}

}  // namespace game::menu
