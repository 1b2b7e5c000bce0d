/*
 * Shows a single news item in a card over a dimmed backdrop and runs a caller's action when it is
 * closed. Make builds the widgets with empty texts, InitPanel fills them, and the OK button leads
 * to UI_ClosePanel. The widgets live under the container and the component on its own object, so
 * closing has to destroy both.
 */
#include "screens/NewsPanelUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "screens/ScreenArt.h"

namespace slugrace {

namespace kit = screenkit;

void NewsPanelUI::InitPanel(const std::string& title, const std::string& content, std::function<void()> onClose) {
  if (titleText) titleText->text = title;
  if (contentText) contentText->text = content;
  OnClose = std::move(onClose);
}

void NewsPanelUI::UI_ClosePanel() {
  // Taken first: the action may start the next panel.
  auto close = std::move(OnClose);
  // A moved-from std::function has no specified content, so it is emptied explicitly; a second
  // close then finds no action to run.
  OnClose = nullptr;
  if (close) close();
  // The subscription ends before the button it listens to is destroyed with the panel.
  closePress_.Reset();
  if (panel) panel->Destroy();
  panel = nullptr;
  titleText = nullptr;
  contentText = nullptr;
  engine::Destroy(gameObject());
}

NewsPanelUI* NewsPanelUI::Make(engine::GameObject& owner, engine::Widget& container) {
  engine::GameObject* go = engine::GameObject::Create("NewsPanel", owner.transform());
  auto* news = go->AddComponent<NewsPanelUI>();
  // A dim backdrop that takes the presses meant for the hub below.
  auto* shade = container.Add<engine::Button>("NewsShade");
  shade->rect.Stretch();
  shade->color = {0, 0, 0, 0.55f};
  shade->transitionTint = engine::Color::white();
  news->panel = shade;
  auto* card = kit::AddPanel(*shade, "NewsCard", {0.5f, 0.5f}, {0, 0}, {640, 760});
  kit::AddIcon(*card, "NewsIcon", "news", {0.5f, 1}, {0, -70}, 100);
  news->titleText = kit::AddLabel(*card, "Title", "", {0.5f, 1}, {0, -165}, {580, 70}, 40, kit::kInk);
  news->titleText->style.shadow = false;
  news->titleText->richText = true;
  news->contentText = kit::AddLabel(*card, "Content", "", {0.5f, 1}, {0, -235}, {560, 390}, 28, kit::kInk);
  news->contentText->style.shadow = false;
  news->contentText->style.bold = false;
  news->contentText->style.wrap = true;
  news->contentText->style.alignment = engine::TextAlignment::UpperCenter;
  news->contentText->richText = true;
  auto* ok = kit::AddButton(*card, "Close", "OK", {0.5f, 0}, {0, 70}, {260, 100}, 36);
  // The handler holds a Ref, so a press after the component is gone does nothing.
  engine::Ref<NewsPanelUI> self(news);
  news->closePress_ = ok->onClick.Subscribe([self] {
    if (NewsPanelUI* n = self.get()) n->UI_ClosePanel();
  });
  return news;
}

}  // namespace slugrace
