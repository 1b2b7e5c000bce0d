// The overlay's scene: its canvas, the three panels, the small roster button and the name row.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "race/widgets/BeatWidgets.h"
#include "race/widgets/ScrollRectCenterOnTargetUtil.h"
#include "screens/ScreenArt.h"
#include "screens/SlugSelectorButtonUI.h"
#include "screens/roster/SlugSelectionDetailPanel.h"
#include "screens/roster/SlugSelectionUIManager.h"

namespace slugrace {

using namespace screenkit;

namespace {

constexpr float kPanelWidth = 700.0f;
constexpr float kRosterHeight = 500.0f;

// The six stats in words, over everything, closed by its own button.
void AddStatsInfo(engine::Widget& container) {
  // The shade is the root of the whole box: the panel, the lines and the button all hang under it,
  // so one Destroy removes everything.
  auto* shade = container.Add<engine::Image>("StatsInfo");
  shade->rect.Stretch();
  shade->color = {0.06f, 0.09f, 0.16f, 0.6f};
  auto* panel = AddPanel(*shade, "Panel", {0.5f, 0.5f}, {0, 0}, {660, 900});
  auto* title = AddLabel(*panel, "Title", "SLUG STATS", {0.5f, 1}, {0, -30}, {560, 64}, 46, kInk);
  title->style.shadow = false;
  struct Line {
    const char* name;
    const char* text;
  };
  const Line lines[] = {{"POWER", "PUSHES OTHER SLUGS ASIDE"},
                        {"VIGOR", "HOW QUICKLY IT GETS GOING"},
                        {"WILL", "KEEPS ITS PACE OFF THE PATH"},
                        {"SPEED", "ITS TOP SPEED ON YOUR DRAWING"},
                        {"RECOVERY", "HOW FAST IT CATCHES ITS BREATH"},
                        {"ENDURANCE", "HOW LONG IT RUNS UNTIL IT TIRES"}};
  // Each stat takes 106 units, its name at y and its text 42 below. The sixth name lands at -120 -
  // 5 * 106 = -650 and its text at -692, above the button at the foot of the 900-high panel.
  // Another line needs a taller panel.
  float y = -120;
  for (const Line& l : lines) {
    auto* name = AddLabel(*panel, l.name, l.name, {0.5f, 1}, {0, y}, {560, 40}, 32, {0.93f, 0.5f, 0.16f, 1});
    name->style.shadow = false;
    auto* text = AddLabel(*panel, "About", l.text, {0.5f, 1}, {0, y - 42}, {580, 40}, 24, kInk);
    text->style.shadow = false;
    y -= 106;
  }
  auto* close = AddButton(*panel, "Close", "GOT IT", {0.5f, 0}, {0, 30}, {300, 96}, 36);
  close->onClick.Add([shade] { shade->Destroy(); });
}

engine::Button* CloseButton(engine::Widget& panel) {
  auto* close = AddIconButton(panel, "Close", "close", {1, 1}, {-60, -60}, 80);
  // With the pivot in the middle, the offset places the button's centre: 60 in from the corner,
  // less half of 80, leaves a 20 gap at both edges.
  close->rect.pivot = {0.5f, 0.5f};
  return close;
}

void BuildRosterPanel(SlugSelectionUIManager& m, engine::Canvas& canvas) {
  // The panel starts at the manager's out-of-view x. Its pointer, like those of the widgets below,
  // is stored in the manager, which works on them later.
  auto* panel = AddPanel(canvas, "RoasterPanel", {0, 0}, {m.roasterPanelOutOfViewXPos, 20}, {kPanelWidth, kRosterHeight});
  panel->rect.pivot = {0, 0};
  m.roasterPanel = panel;

  // The player's name, its field and the edit button.
  auto* pill = AddPill(*panel, "NamePill", {0, 1}, {24, -20}, {460, 80});
  pill->rect.pivot = {0, 1};
  auto* field = pill->Add<engine::InputField>("NameField");
  field->rect.Stretch();
  // The field has no background of its own, so the pill behind it shows through.
  field->color = engine::Color::clear();
  field->characterLimit = 12;
  field->textComponent = field->Add<engine::Text>("Text");
  field->textComponent->rect.Stretch(10);
  field->textComponent->style.fontSize = 40;
  field->textComponent->style.bold = true;
  field->textComponent->style.shadow = true;
  // The field's own text starts hidden and the label below shows the name instead. Both have the
  // same inset of 10 and the same size of 40, so they line up in the pill.
  field->textComponent->SetActive(false);
  // Runs per typed character and returns what is inserted: 'b' becomes 'B', anything outside a-z
  // passes unchanged. Without it the name filters would mask lower-case letters.
  field->onValidateInput = [](const std::string&, int, char32_t ch) -> char32_t {
    return ch >= U'a' && ch <= U'z' ? ch - U'a' + U'A' : ch;
  };
  // The field takes no input at first; the edit button below asks the manager to start the name
  // change.
  field->interactable = false;
  m.nameInputField = field;
  auto* name = AddLabel(*pill, "Name", "", {0.5f, 0.5f}, {0, 0}, {440, 70}, 40, kSun);
  name->rect.Stretch(10);
  m.animatedText = name;
  // The bounce is a component, not a widget, so it gets an object of its own under the manager's
  // transform and is handed the label it animates.
  auto* bounce = engine::GameObject::Create("NameBounce", m.transform())->AddComponent<FontAnimationBounceLocalized>();
  bounce->animatedText = name;
  bounce->SetSize(40.0f);
  m.nameText = bounce;
  // The click handlers hold this reference rather than a bare pointer and test it on each click,
  // so a click after the manager is gone does nothing.
  engine::Ref<SlugSelectionUIManager> self(&m);
  auto* edit = AddIconButton(*panel, "EditName", "edit", {0, 1}, {540, -60}, 80);
  edit->rect.pivot = {0.5f, 0.5f};
  edit->onClick.Add([self] {
    if (auto* x = self.get()) x->UI_Event_ChangingName();
  });
  m.startEdiNameButtonObj = edit;
  auto* close = CloseButton(*panel);
  close->onClick.Add([self] {
    if (auto* x = self.get()) x->Ui_Event_HideSlugRoasterPanel();
  });
  m.closeRoasterButton = close;

  // The slugs, one row that scrolls sideways.
  auto* view = panel->Add<engine::ScrollView>("Roster");
  view->rect.anchorMin = {0, 0};
  view->rect.anchorMax = {1, 1};
  // The anchors span the panel, so this is subtracted from its size: 700 by 500 leaves a view of
  // 668 by 270, between the name row and the bottom buttons. Changing the height of either row
  // means changing this too.
  view->rect.sizeDelta = {-32, -230};
  view->rect.anchoredPosition = {0, 5};
  view->color = {0.16f, 0.11f, 0.2f, 0.12f};
  view->horizontal = true;
  view->vertical = false;
  // The content keeps the view's height and is pinned at its left edge, so extra width extends to
  // the right and the row starts at its first slug.
  view->content->rect.anchorMin = {0, 0};
  view->content->rect.anchorMax = {1, 1};
  view->content->rect.pivot = {0, 0.5f};
  view->content->rect.sizeDelta = {0, 0};
  m.scrollView = view;
  m.scrollviewContent = view->content;
  auto* centering = engine::GameObject::Create("RosterCentering", m.transform())->AddComponent<ScrollRectCenterOnTargetUtil>();
  centering->moveToTargetTime = 0.35f;
  centering->Bind(*view);
  m.rosterCentering = centering;
  // The hint is a child of the view and not of the content, so it neither scrolls nor counts among
  // the slugs.
  auto* empty = AddLabel(*view, "NoSlugs", "NO SLUGS YET!", {0.5f, 0.5f}, {0, 0}, {600, 60}, 36, kInk);
  empty->style.shadow = false;
  empty->SetActive(false);
  m.emptyRosterHint = empty;

  // The name's validation message, over the top of the list.
  auto* validation = AddPill(*panel, "Validation", {0, 1}, {24, -104}, {460, 56});
  validation->rect.pivot = {0, 1};
  validation->color = {0.85f, 0.2f, 0.18f, 1};
  m.nameInputFieldValidationError = AddLabel(*validation, "Text", "", {0.5f, 0.5f}, {0, 0}, {440, 50}, 30);
  // The pill is hidden as a whole, so its red background and its text appear and vanish together.
  validation->SetActive(false);
  m.nameInputFieldValidationContainer = validation;

  auto* shop = AddButton(*panel, "Shop", "EGG SHOP", {0, 0}, {24, 20}, {420, 96}, 38);
  shop->rect.pivot = {0, 0};
  auto* egg = shop->Add<engine::Image>("Egg");
  egg->rect.AnchorAt({0, 0.5f}, {56, 2}, {60, 70});
  egg->sprite = ScreenArt::Get("eggs/egg_1.png", "idle1");
  egg->preserveAspect = true;
  // The picture lies on the button, so it ignores the pointer and lets presses through.
  egg->raycast = false;
  // Moves the caption 40 to the right and narrows it by 110 to make room for the egg.
  if (auto* caption = CaptionOf(*shop)) caption->rect.anchoredPosition.x = 40.0f, caption->rect.sizeDelta.x = -110.0f;
  shop->onClick.Add([self] {
    if (auto* x = self.get()) x->Ui_Event_ShowShopPanel();
  });
  auto* info = AddIconButton(*panel, "StatsInfo", "info", {1, 0}, {-70, 68}, 90);
  info->rect.pivot = {0.5f, 0.5f};
  info->onClick.Add([self] {
    if (auto* x = self.get()) x->UIEvent_ShowSlugStatsInfo();
  });
}

void BuildDetailsPanel(SlugSelectionUIManager& m, engine::Canvas& canvas) {
  auto* details = canvas.Add<SlugSelectionDetailPanel>();
  details->rect.AnchorAt({1, 1}, {m.slugDetailPanelOutOfViewXPos, -150},
                         {SlugSelectionDetailPanel::kWidth, SlugSelectionDetailPanel::kHeight});
  // The manager keeps the same object twice, once as the panel to place and once by its own type;
  // both must be set together.
  m.slugDetailsPanel = details;
  m.slugSelectionDetailPanel = details;
}

void BuildShopPanel(SlugSelectionUIManager& m, engine::Canvas& canvas) {
  // Mirrors the roster panel: anchor and pivot sit at the bottom right, so x is measured from the
  // right edge of the canvas.
  auto* shop = AddPanel(canvas, "ShopPanel", {1, 0}, {m.shopPanelOutOfViewXPos, 20}, {kPanelWidth, 1100});
  shop->rect.pivot = {1, 0};
  m.shopPanel = shop;
  AddPill(*shop, "TitlePill", {0.5f, 1}, {-30, -22}, {460, 76});
  AddLabel(*shop, "Title", "EGG SHOP", {0.5f, 1}, {-30, -26}, {440, 68}, 46, kSun);
  engine::Ref<SlugSelectionUIManager> self(&m);
  CloseButton(*shop)->onClick.Add([self] {
    if (auto* x = self.get()) x->Ui_Event_HideShopPanel();
  });
  // An empty holder for the shop's list. It measures 660 by 960 inside the 700 by 1100 panel and
  // sits 50 lower than the middle, which leaves the larger gap at the top for the title.
  auto* content = shop->Add<engine::Widget>("ShopContent");
  content->rect.anchorMin = {0, 0};
  content->rect.anchorMax = {1, 1};
  content->rect.sizeDelta = {-40, -140};
  content->rect.anchoredPosition = {0, -50};
  m.shopPanelContent = content;
}

void BuildOverlay() {
  engine::GameObject* ui = engine::GameObject::Create("SlugSelectionCanvas");
  auto* canvasComponent = ui->AddComponent<engine::CanvasComponent>();
  engine::Canvas& canvas = canvasComponent->canvas;
  canvas.sortingOrder = 3;  // over the hub, under its information panels and the message boxes
  canvas.SetActive(false);
  // The manager has to exist before the panels are built, because the builders read its
  // out-of-view positions and store their widgets in it.
  auto* m = ui->AddComponent<SlugSelectionUIManager>();
  m->canvas = &canvas;
  engine::Ref<SlugSelectionUIManager> self(m);

  auto* roster = canvas.Add<SlugSelectionRoasterButtonUI>();
  // Top left over the map, clear of the hub's buttons and of its lower panels in every view.
  roster->rect.AnchorAt({0, 1}, {24, -170}, {SlugSelectionRoasterButtonUI::kSize, SlugSelectionRoasterButtonUI::kSize});
  roster->onClick.Add([self] {
    if (auto* x = self.get()) x->Ui_Event_ShowSlugRoasterPanel();
  });
  auto* label = AddPill(*roster, "LabelPill", {0.5f, 0}, {0, -26}, {140, 42});
  AddLabel(*label, "Label", "SLUGS", {0.5f, 0.5f}, {0, 0}, {130, 38}, 26);
  m->slugSelectionRoasterButtonUI = roster;
  m->openRoasterButton = roster;

  BuildDetailsPanel(*m, canvas);
  BuildRosterPanel(*m, canvas);
  BuildShopPanel(*m, canvas);
  // Added after the three panels so that the stats box is drawn over them.
  auto* info = canvas.Add<engine::Widget>("StatsInfoContainer");
  info->rect.Stretch();
  m->statInfoContainerContainerRectTrans = info;
  // Stored as a function, not as a built box: each call makes a fresh one in the container, and
  // "GOT IT" destroys it.
  m->slugstatsInfoPanelTemplate = [](engine::Widget& container) { AddStatsInfo(container); };
}

}  // namespace

// Only registers the builder under the scene's name; nothing is created until that scene is
// loaded, so this has to run before the first load.
void RegisterSlugSelectionScene() {
  engine::SceneManager::Register(SlugSelectionUIManager::kScene, [](engine::Scene) { BuildOverlay(); });
}

}  // namespace slugrace
