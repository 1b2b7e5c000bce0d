#include "engine/ui/MessageBox.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace engine {

std::string ToUpperUtf8(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

MessageBoxPanel::MessageBoxPanel(std::string name) : CanvasGroup(std::move(name)) {
  rect.Stretch();
  backdrop_ = Add<Image>("Backdrop");
  backdrop_->rect.Stretch();
  backdrop_->color = {0.0f, 0.0f, 0.0f, 0.6f};

  panel_ = Add<Image>("Panel");
  panel_->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {620, 460});
  panel_->color = {0.98f, 0.95f, 0.86f, 1.0f};

  title_ = panel_->Add<Text>("Title");
  title_->rect.anchorMin = {0, 1};
  title_->rect.anchorMax = {1, 1};
  title_->rect.pivot = {0.5f, 1};
  title_->rect.anchoredPosition = {0, -24};
  title_->rect.sizeDelta = {-40, 70};
  title_->style.fontSize = 40;
  title_->style.bold = true;
  title_->style.color = {0.2f, 0.12f, 0.1f, 1};

  message_ = panel_->Add<Text>("Message");
  message_->rect.Stretch();
  message_->rect.anchoredPosition = {0, 10};
  message_->rect.sizeDelta = {-60, -240};
  message_->style.fontSize = 28;
  message_->style.wrap = true;
  message_->style.color = {0.25f, 0.2f, 0.2f, 1};

  row_ = panel_->Add<HorizontalLayoutGroup>("Buttons");
  row_->rect.anchorMin = {0, 0};
  row_->rect.anchorMax = {1, 0};
  row_->rect.pivot = {0.5f, 0};
  row_->rect.anchoredPosition = {0, 30};
  row_->rect.sizeDelta = {-40, 90};
  row_->spacing = 16;
  row_->childAlignment = TextAlignment::MiddleCenter;
}

void MessageBoxPanel::Fill(std::string_view title, std::string_view message,
                           const std::vector<MessageBoxButton>& buttons) {
  title_->text = ToUpperUtf8(title);
  message_->text = std::string(message);
  for (Button* b : buttons_) b->Destroy();
  buttons_.clear();
  float width = buttons.empty() ? 0.0f : std::min(260.0f, (560.0f - 16.0f * (buttons.size() - 1)) / buttons.size());
  for (const MessageBoxButton& entry : buttons) {
    Button* b = row_->Add<Button>(entry.caption);
    b->rect.sizeDelta = {width, 80};
    b->color = {0.93f, 0.55f, 0.2f, 1};
    Text* caption = b->Add<Text>("Caption");
    caption->rect.Stretch(6);
    caption->text = entry.caption;
    caption->style.fontSize = 26;
    caption->style.bold = true;
    auto action = entry.action;
    b->onClick.Add([action] {
      if (action) action();
    });
    buttons_.push_back(b);
  }
}

}  // namespace engine
