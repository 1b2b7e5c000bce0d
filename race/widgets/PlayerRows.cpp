/*
 * Builds and fills two kinds of player row from panels, icons and text, and a slug head picture
 * for one of them. The constructors create the widget tree once; Init and the setters afterwards
 * change text, sizes, colours and which child is active. Names pass through FitName on the way to
 * a label, and SetReady turns a round seed into a head and a colour with ReadRoundSeed. The
 * waiting row stacks three state widgets on one background, and ShowOnly picks the visible one.
 */
#include "race/widgets/PlayerRows.h"

#include <algorithm>

#include "engine/render/SpriteAtlas.h"
#include "model/GameData.h"
#include "race/SlugRaceView.h"
#include "race/widgets/UserTabUI.h"

namespace slugrace {

namespace {

constexpr engine::Color kInk{0.22f, 0.14f, 0.1f, 1};

engine::Image* AddPanel(engine::Widget& parent, const char* name, const engine::SpriteAtlas* atlas, const char* file,
                        engine::Color fallback) {
  auto* img = parent.Add<engine::Image>(name);
  img->raycast = false;
  if (atlas) img->sprite = atlas->Get(file);
  // The fallback colour is for a missing picture only, since on a loaded sprite it would act as a
  // tint.
  if (img->sprite.valid()) {
    img->type = engine::Image::Type::Sliced;
  } else {
    img->color = fallback;
  }
  return img;
}

engine::Image* AddIcon(engine::Widget& parent, const char* name, const engine::SpriteAtlas* atlas, const char* file) {
  auto* img = parent.Add<engine::Image>(name);
  img->raycast = false;
  img->preserveAspect = true;
  if (atlas) img->sprite = atlas->Get(file);
  return img;
}

engine::Text* AddName(engine::Widget& parent, engine::Vector2 pos, engine::Vector2 size, float fontSize) {
  auto* t = parent.Add<engine::Text>("Name");
  t->rect.AnchorAt({0, 0.5f}, pos, size);
  t->style.fontSize = fontSize;
  t->style.bold = true;
  t->style.color = kInk;
  t->style.alignment = engine::TextAlignment::MiddleLeft;
  t->raycast = false;
  return t;
}

}  // namespace

std::string FitName(const std::string& name, float width, float fontSize) {
  // A bold capital is at most about 0.72 of the font size wide in our font.
  const float perChar = fontSize * 0.72f;
  std::size_t chars = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
  // so a two-byte letter counts once.
  for (unsigned char c : name) chars += (c & 0xC0) != 0x80;
  if (static_cast<float>(chars) * perChar <= width) return name;
  // One character's room goes to the ellipsis. At width 362 and size 34 a character takes 24.48,
  // so 14 fit whole, while 15 need 367.2 and are cut to 13 plus the ellipsis. The floor of 1 keeps
  // a first character even at width 0 and keeps a negative value out of the cast.
  const std::size_t keep = static_cast<std::size_t>(std::max(1.0f, width / perChar - 1));
  std::size_t bytes = 0;
  for (std::size_t seen = 0; bytes < name.size(); ++bytes) {
    // Stops at the first byte of the character after the last kept one, so the cut does not split
    // a multi-byte character.
    if ((static_cast<unsigned char>(name[bytes]) & 0xC0) != 0x80 && seen++ == keep) break;
  }
  return name.substr(0, bytes) + "\u2026";
}

std::optional<RoundSeed> ReadRoundSeed(std::string_view seed) {
  int head = 0, color = 0;
  // The pointer overload does the parsing; here the two numbers become game data. A head id the
  // game lacks still yields a seed, with an empty head that SetReady checks for.
  if (!ReadRoundSeed(seed, &head, &color)) return std::nullopt;
  return RoundSeed{GameData::GetHeadSkinWithServerId(head), GameData::GetColor(color)};
}

HeadPicture::HeadPicture(const engine::SpriteAtlas* atlas, std::string name)
    : engine::Widget(std::move(name)), atlas_(atlas) {
  head_ = Add<engine::Image>("HeadBody");
  head_->rect.Stretch();
  head_->preserveAspect = true;
  head_->raycast = false;
  eyes_ = head_->Add<engine::Image>("Eyes");
  eyes_->rect.Stretch();
  eyes_->preserveAspect = true;
  eyes_->raycast = false;
  eyes_->SetActive(false);
}

// The eyes are looked up from the head's own sprite reference and switched off when that gives no
// valid sprite. A null head takes the same path with an empty reference.
void HeadPicture::Show(const SlugHeadData* head, engine::Color color) {
  const std::string ref = head ? head->slugHeadRunningSprite1 : std::string();
  head_->sprite = ResolveSprite(atlas_, ref);
  eyes_->sprite = ResolveSprite(atlas_, HeadEyesRef(ref));
  eyes_->SetActive(eyes_->sprite.valid());
  head_->color = color;
}

// The eyes take only the alpha, so they fade with the head but keep their own colours: {1, 0, 0,
// 0.5} gives them {1, 1, 1, 0.5}.
void HeadPicture::SetTint(engine::Color color) {
  head_->color = color;
  eyes_->color = {1, 1, 1, color.a};
}

// ---- lobby row ----

LobbyUserUI::LobbyUserUI(const engine::SpriteAtlas* atlas, std::string name) : engine::Widget(std::move(name)) {
  rect.sizeDelta = {kWidth, kHeight};
  AddPanel(*this, "Plate", atlas, "ui/panel.png", {0.95f, 0.9f, 0.8f, 1})->rect.Stretch();
  auto* person = AddIcon(*this, "Person", atlas, "ui/icons/person.png");
  person->rect.AnchorAt({0, 0.5f}, {18, 0}, {56, 56});
  // The name starts 88 from the left and leaves 150 at the right for the level pill: 120 wide, 16
  // from the edge, and a gap of 14. SetWidth repeats both numbers, so they must change together.
  userNameText = AddName(*this, {88, 0}, {kWidth - 88 - 150, 60}, 34);
  auto* pill = AddPanel(*this, "LevelBack", atlas, "ui/pill.png", {0.35f, 0.6f, 0.9f, 1});
  pill->rect.AnchorAt({1, 0.5f}, {-16, 0}, {120, 56});
  pill->pixelsPerUnitMultiplier = 2.2f;
  if (pill->sprite.valid()) pill->color = {0.55f, 0.8f, 1.0f, 1};
  userLevelText = pill->Add<engine::Text>("Level");
  userLevelText->rect.Stretch(6);
  userLevelText->style.fontSize = 28;
  userLevelText->style.bold = true;
  userLevelText->style.color = engine::Color::white();
  userLevelText->style.shadow = true;
  userLevelText->raycast = false;
}

void LobbyUserUI::Init(int id, const std::string& username, int level) {
  // The full name is kept because the label may hold a shortened one, and SetWidth has to fit
  // again from the whole.
  username_ = username;
  userNameText->text = FitName(username, userNameText->rect.sizeDelta.x, userNameText->style.fontSize);
  userLevelText->text = "LV" + std::to_string(level);
  racePlayerID = id;
}

void LobbyUserUI::SetWidth(float width) {
  rect.sizeDelta.x = width;
  // At width 900 the name gets 662; below 238 it gets 0 and not a negative size.
  userNameText->rect.sizeDelta.x = std::max(0.0f, width - 88 - 150);
  userNameText->text = FitName(username_, userNameText->rect.sizeDelta.x, userNameText->style.fontSize);
}

// ---- trace waiting row ----

TraceWaitingUserUI::TraceWaitingUserUI(const engine::SpriteAtlas* atlas, std::string name)
    : engine::Widget(std::move(name)) {
  rect.sizeDelta = {kWidth, kHeight};
  panelImage = AddPanel(*this, "Plate", atlas, "ui/panel.png", {0.95f, 0.9f, 0.8f, 1});
  panelImage->rect.Stretch();
  userNameText = AddName(*this, {24, 0}, {kWidth - 24 - 110, 56}, 32);
  userStateBackGorundImage = AddPanel(*this, "StateBack", atlas, "ui/button_round.png", {0.9f, 0.85f, 0.75f, 1});
  // AddPanel makes a loaded sprite Sliced, but the round button has to scale as a whole with its
  // proportions kept.
  userStateBackGorundImage->type = engine::Image::Type::Simple;
  userStateBackGorundImage->preserveAspect = true;
  userStateBackGorundImage->rect.AnchorAt({1, 0.5f}, {-14, 0}, {72, 72});

  userStateNotReadyObj = userStateBackGorundImage->Add<engine::Widget>("NotReady");
  userStateNotReadyObj->rect.Stretch(14);
  engine::Image* spinner = AddIcon(*userStateNotReadyObj, "Spinner", atlas, "ui/spinner.png");
  spinner->rect.Stretch();
  // The picture is a sheet of eight frames; one of them turns with the row.
  if (atlas) spinner->sprite = atlas->Get("ui/spinner.png", "frame1");
  spinner->color = {0.35f, 0.22f, 0.3f, 1};  // dark on the orange button, where orange dots vanish

  userStateReadyObj = userStateBackGorundImage->Add<engine::Widget>("Ready");
  userStateReadyObj->rect.Stretch(4);
  AddIcon(*userStateReadyObj, "Check", atlas, "ui/icons/check.png")->rect.AnchorAt({1, 0}, {8, -8}, {30, 30});
  userStateReadyImage = userStateReadyObj->Add<HeadPicture>(atlas, "ReadyHead");
  userStateReadyImage->rect.AnchorAt({0.5f, 0.5f}, {0, 4}, {58, 58});

  userStateNotQualifedObj = userStateBackGorundImage->Add<engine::Widget>("NotQualified");
  userStateNotQualifedObj->rect.Stretch(16);
  AddIcon(*userStateNotQualifedObj, "Cross", atlas, "ui/icons/close.png")->rect.Stretch();
  ShowOnly(userStateNotReadyObj);
}

// Null matches none of the three and so hides them all, which SetDisconnected relies on.
void TraceWaitingUserUI::ShowOnly(engine::Widget* state) {
  for (engine::Widget* w : {userStateNotReadyObj, userStateReadyObj, userStateNotQualifedObj}) w->SetActive(w == state);
}

void TraceWaitingUserUI::Init(int id, const std::string& username, bool isDisconnected) {
  userNameText->text = FitName(username, userNameText->rect.sizeDelta.x, userNameText->style.fontSize);
  racePlayerID = id;
  if (isDisconnected) {
    SetDisconnected();
    return;
  }
  currentState = TraceWaitingUserUIState::NotReady;
  ShowOnly(userStateNotReadyObj);
}

void TraceWaitingUserUI::SetDisconnected() {
  currentState = TraceWaitingUserUIState::Disconnected;
  ShowOnly(nullptr);
  panelImage->color = disconnectedColor;
  userStateBackGorundImage->color = disconnectedColor;
}

void TraceWaitingUserUI::WhiteAgainIfDisconnected() {
  if (currentState != TraceWaitingUserUIState::Disconnected) return;
  panelImage->color = engine::Color::white();
  userStateBackGorundImage->color = engine::Color::white();
}

void TraceWaitingUserUI::SetReady(const std::string& slug_seed) {
  WhiteAgainIfDisconnected();
  ShowOnly(userStateReadyObj);
  const std::optional<RoundSeed> seed = ReadRoundSeed(slug_seed);
  // With an unreadable seed the ready widget is already showing, but its head picture and the slug
  // colour are not filled in.
  if (!seed) return;
  // A head this game does not know shows as a slug it never learned: white, no head.
  const engine::Color color = seed->head ? seed->color : engine::Color::white();
  userStateReadyImage->Show(seed->head.get(), color);
  userStateBackGorundImage->color = color;
  // This one head is placed 8 units from where the others sit, at -4 instead of 4.
  const bool upright = seed->head && seed->head->headName == "Tolmek";
  userStateReadyImage->rect.anchoredPosition = {0, upright ? -4.0f : 4.0f};
}

void TraceWaitingUserUI::SetNotQualified() {
  // Has to come before currentState changes, since it reads the old state to decide whether the
  // disconnected tint must go.
  WhiteAgainIfDisconnected();
  currentState = TraceWaitingUserUIState::NotQualified;
  ShowOnly(userStateNotQualifedObj);
}

}  // namespace slugrace
