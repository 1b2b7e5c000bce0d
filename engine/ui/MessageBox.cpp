#include "engine/ui/MessageBox.h"

#include <algorithm>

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

namespace {

// Without a renderer at hand widths are estimated: a bold capital of our font takes about 0.75
// of the font size, spaces included, so an estimate that fits is drawn inside its box.
float EstimatedWidth(std::string_view text, float fontSize) {
  std::size_t letters = 0;
  for (unsigned char c : text) letters += (c & 0xC0) != 0x80;
  return static_cast<float>(letters) * 0.75f * fontSize;
}

// The font size, at most `size`, at which the text fits `width` on one line.
float FittedFontSize(std::string_view text, float size, float width) {
  const float needed = EstimatedWidth(text, size);
  return needed <= width || needed <= 0.0f ? size : size * width / needed;
}

constexpr float kTitleFontSize = 40.0f;
constexpr float kCaptionFontSize = 26.0f;
constexpr float kRowWidth = 560.0f;
constexpr float kButtonGap = 16.0f;

}  // namespace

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
  title_->style.fontSize = kTitleFontSize;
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
  row_->spacing = kButtonGap;
  row_->childAlignment = TextAlignment::MiddleCenter;
}

void MessageBoxPanel::Fill(std::string_view title, std::string_view message,
                           const std::vector<MessageBoxButton>& buttons) {
  title_->text = ToUpperUtf8(title);
  // A long title gets smaller rather than running past the panel (which is 40 wider than it).
  title_->style.fontSize = FittedFontSize(title_->text, kTitleFontSize, panel_->rect.sizeDelta.x - 40.0f);
  message_->text = std::string(message);
  for (Button* b : buttons_) b->Destroy();
  buttons_.clear();
  const float count = static_cast<float>(buttons.size());
  const float share = buttons.empty() ? 0.0f : (kRowWidth - kButtonGap * (count - 1.0f)) / count;
  for (const MessageBoxButton& entry : buttons) {
    Button* b = row_->Add<Button>(entry.caption);
    // Buttons are 260 wide, wider for a long caption while the row has room, and a caption
    // that still does not fit is set smaller.
    const float width = std::min(share, std::max(260.0f, EstimatedWidth(entry.caption, kCaptionFontSize) + 40.0f));
    b->rect.sizeDelta = {width, 80};
    b->color = {0.93f, 0.55f, 0.2f, 1};
    Text* caption = b->Add<Text>("Caption");
    caption->rect.Stretch(6);
    caption->text = entry.caption;
    caption->style.fontSize = FittedFontSize(entry.caption, kCaptionFontSize, width - 32.0f);
    caption->style.bold = true;
    auto action = entry.action;
    b->onClick.Add([action] {
      if (action) action();
    });
    buttons_.push_back(b);
  }
}

}  // namespace engine
