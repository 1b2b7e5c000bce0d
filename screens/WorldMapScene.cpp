/*
 * Builds the world map hub in code: a phone-shaped column with the map, home buttons, sliding
 * panels, headers and footers, plus a second canvas for information panels. A Builder carries the
 * hub, the level panel and the root object through the Build functions, which create widgets,
 * store them in hub or panel fields and connect presses to member functions. The fields also
 * receive the resting and out-of-view positions that match where the widgets start. When all is
 * connected the caller's configure function runs, and WindowFit then keeps the canvases and the
 * join tab suited to the window.
 */
#include "screens/WorldMapScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "race/FourFrameAnimations.h"
#include "race/widgets/BeatWidgets.h"
#include "race/widgets/InterfaceUtilities.h"
#include "race/widgets/MenuButtonsEase.h"
#include "race/widgets/ScrollRectCenterOnTargetUtil.h"
#include "race/widgets/TutorialHandRemover.h"
#include "race/widgets/XpProgressBar.h"
#include "screens/DestroyMeButton.h"
#include "screens/EventInfoUI.h"
#include "screens/GardenBackground.h"
#include "screens/LevelsSelectionUI.h"
#include "screens/NewsPanelUI.h"
#include "screens/PublicRoomsUI.h"
#include "screens/ScreenArt.h"
#include "screens/WorldMapUIManager.h"
#include "screens/WorldsShopManager.h"

namespace slugrace {

using engine::Vector2;
namespace kit = screenkit;

namespace {

// The map frame is 450 high and its view keeps a margin of 10 at top and bottom, which leaves 430
// for a strip drawn 512 high.
constexpr float kMapScale = 430.0f / 512.0f;  // the map strip's height on screen
constexpr float kJoinTabHeight = 900.0f;     // on the 720 x 1280 canvas

// What the Build functions share. All three pointers must be set before the first of them runs,
// because they are used without a check.
struct Builder {
  WorldMapUIManager* hub = nullptr;
  LevelsSelectionUI* panel = nullptr;
  engine::GameObject* root = nullptr;

  // A press of a widget calls a hub member.
  void Bind(engine::Button* b, void (WorldMapUIManager::*press)()) {
    // A null button is skipped, so a caller may pass a slot that was not filled.
    if (!b) return;
    // The press looks the hub up through the Ref when it happens, and does nothing if the hub is
    // gone by then.
    engine::Ref<WorldMapUIManager> h(hub);
    hub->bindings.push_back(b->onClick.Subscribe([h, press] {
      if (WorldMapUIManager* m = h.get()) (m->*press)();
    }));
  }
  // The subscription is kept in the hub's bindings as well, though the press goes to the panel;
  // the Ref covers the case where the panel is gone.
  void BindPanel(engine::Button* b, void (LevelsSelectionUI::*press)()) {
    engine::Ref<LevelsSelectionUI> p(panel);
    hub->bindings.push_back(b->onClick.Subscribe([p, press] {
      if (LevelsSelectionUI* l = p.get()) (l->*press)();
    }));
  }
  // The ease is a component and needs a game object, which a widget is not, so a helper object
  // under the root carries it. The caption is handed over before Bind connects the button.
  void Feel(engine::Button* b) {
    auto* ease = engine::GameObject::Create("ButtonFeel", root->transform())->AddComponent<MenuButtonsEase>();
    ease->fontStatic = kit::CaptionOf(*b);
    ease->Bind(*b);
  }
};

std::array<engine::Sprite, 4> Frames(const std::string& file) {
  std::array<engine::Sprite, 4> f;
  // The array counts from 0 and the picture pieces from 1, so index 0 takes "frame1".
  for (int i = 0; i < 4; ++i) f[static_cast<std::size_t>(i)] = ScreenArt::Get(file, "frame" + std::to_string(i + 1));
  return f;
}

// A world tab on the map: a ring that beats, the world's picture, its name and a lock.
WorldTabUI AddTab(Builder& b, engine::Widget& content, const char* name, const std::string& picture,
                  const std::string& label, Vector2 at, int serverWorldID, bool stadium) {
  WorldTabUI tab;
  auto* button = content.Add<engine::Button>(name);
  button->rect.AnchorAt({0, 1}, at, {150, 150});
  // Set after the placing call, so that the given point is the centre of the tab and not a corner.
  button->rect.pivot = {0.5f, 0.5f};
  button->sprite = ScreenArt::Get("ui/slug_button_unselected.png", "frame1");
  button->preserveAspect = true;
  // The icon is made without a name because the world's picture comes from a file path, set on the
  // next line.
  auto* icon = kit::AddIcon(*button, "World", "", {0.5f, 0.5f}, {0, 0}, 104);
  icon->sprite = ScreenArt::Get(picture);
  auto* pill = kit::AddPill(*button, "NamePill", {0.5f, 0}, {0, -26}, {170, 44});
  kit::AddLabel(*pill, "Name", label, {0.5f, 0.5f}, {0, 2}, {160, 40}, 22);
  // The animation sits on an object under the root and drives the button's own image, so ring and
  // press area are the same widget.
  auto* anim = engine::GameObject::Create(name, b.root->transform())->AddComponent<FourFramesAnimations>();
  anim->image = button;
  anim->frames = Frames("ui/slug_button_unselected.png");
  tab.button = button;
  tab.animator = anim;
  // The button doubles as the target the map can be centred on.
  tab.mapTargetRectPosition = button;
  tab.serverWorldID = serverWorldID;
  tab.isStadium = stadium;
  // The stadium carries a fixed name and has no lock; a world tab gets a lock icon in its top
  // right corner.
  if (stadium) {
    tab.sobstituteName = "STADIUM";
  } else {
    tab.lockObject = kit::AddIcon(*button, "Lock", "lock", {1, 1}, {-22, -22}, 56);
  }
  return tab;
}

// A − value + row of the settings tab.
template <class W>
W* Centred(W* w) {
  // Moves the pivot to the middle after the kit has placed the widget, so the position given to
  // the kit means its centre. Returning the same pointer lets the call wrap a creation and keep
  // the exact widget type.
  w->rect.pivot = {0.5f, 0.5f};
  return w;
}

// One settings row, with label, minus, value and plus at x 160, 400, 500 and 600, so rows made
// with different y line up. The returned text starts at "0" and is stored by the caller in a hub
// field; the two presses go to the hub members given.
engine::Text* AddStepper(Builder& b, engine::Widget& parent, const char* label, float y,
                         void (WorldMapUIManager::*less)(), void (WorldMapUIManager::*plus)()) {
  Centred(kit::AddLabel(parent, label, label, {0, 1}, {160, y}, {260, 60}, 32, kit::kInk))->style.shadow = false;
  auto* minus = Centred(kit::AddIconButton(parent, "Less", "minus", {0, 1}, {400, y}, 78));
  auto* value = Centred(kit::AddLabel(parent, "Value", "0", {0, 1}, {500, y}, {110, 70}, 44, kit::kInk));
  value->style.shadow = false;
  auto* more = Centred(kit::AddIconButton(parent, "Plus", "plus", {0, 1}, {600, y}, 78));
  b.Bind(minus, less);
  b.Bind(more, plus);
  return value;
}

// A labelled switch in its own row (the row is what the hub shows or hides).
ToggleButtonActivator* AddSwitch(Builder& b, engine::Widget& parent, const char* label, float y) {
  auto* row = parent.Add<engine::Widget>(std::string(label) + "Row");
  // The row covers the whole parent, so y still counts from the parent's top, while hiding the row
  // hides label and switch together.
  row->rect.Stretch();
  Centred(kit::AddLabel(*row, label, label, {0, 1}, {200, y}, {340, 60}, 30, kit::kInk))->style.shadow = false;
  auto* toggle = row->Add<engine::Toggle>(std::string(label) + "Toggle");
  toggle->rect.AnchorAt({0, 1}, {500, y}, {84, 84});
  toggle->rect.pivot = {0.5f, 0.5f};
  toggle->sprite = ScreenArt::Get("ui/button_round.png");
  toggle->preserveAspect = true;
  // Both marks are created on top of each other, and the activator is given the two so that it can
  // show the one that fits the state.
  auto* on = kit::AddIcon(*toggle, "On", "check", {0.5f, 0.5f}, {0, 3}, 56);
  auto* off = kit::AddIcon(*toggle, "Off", "close", {0.5f, 0.5f}, {0, 3}, 48);
  off->color = {1, 1, 1, 0.55f};
  auto* activator = engine::GameObject::Create(label, b.root->transform())->AddComponent<ToggleButtonActivator>();
  activator->toggle = toggle;
  activator->OnGraphicContainer = on;
  activator->OffGraphicContainer = off;
  engine::Ref<ToggleButtonActivator> a(activator);
  // Runs on changes of the switch; the state it starts with is not passed on here.
  b.hub->bindings.push_back(toggle->onValueChanged.Subscribe([a](bool isOn) {
    if (ToggleButtonActivator* t = a.get()) t->UI_Event_OnButtonToggle(isOn);
  }));
  return activator;
}

// The typed text and the placeholder fill the field with the same margin, so one takes the place
// of the other. The placeholder's words are left to the caller, and the 16 character limit holds
// for room names and join codes alike.
engine::InputField* AddField(engine::Widget& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
  auto* field = parent.Add<engine::InputField>(name);
  field->rect.AnchorAt(anchor, pos, size);
  field->sprite = ScreenArt::Get("ui/pill.png");
  field->type = engine::Image::Type::Sliced;
  auto* text = field->Add<engine::Text>("Text");
  text->rect.Stretch(12);
  text->style.fontSize = 34;
  text->style.bold = true;
  field->textComponent = text;
  auto* hint = field->Add<engine::Text>("Placeholder");
  hint->rect.Stretch(12);
  hint->style.fontSize = 30;
  hint->style.color = {1, 1, 1, 0.45f};
  field->placeholder = hint;
  field->characterLimit = 16;
  return field;
}

// Makes the two headers that share the top of the screen. The home header starts at the visible
// position, while the match header starts at the one out of view: hung by its top edge at 220 and
// 136 high, its bottom is still 84 above the screen.
void BuildHeaders(Builder& b, engine::Widget& canvas) {
  WorldMapUIManager& hub = *b.hub;
  hub.headerVisibleY = -8;
  hub.headerOutOfViewY = 220;
  auto* home = kit::AddPanel(canvas, "HomeHeader", {0.5f, 1}, {0, -8}, {704, 136});
  home->rect.pivot = {0.5f, 1};
  kit::AddIcon(*home, "Coin", "coin", {0, 0.5f}, {30, 0}, 76);
  auto* coinPill = kit::AddPill(*home, "CoinPill", {0, 0.5f}, {120, 0}, {200, 64});
  hub.homePlayerCoinText = kit::AddLabel(*coinPill, "Coins", "0", {0.5f, 0.5f}, {0, 2}, {190, 60}, 36);
  auto* xp = home->Add<XpProgressBar>(ScreenArt::atlas(), "XpBar");
  // Anchors and pivot all sit at the middle of the right edge, so the -24 below is a plain gap
  // from that edge.
  xp->rect.anchorMin = xp->rect.anchorMax = xp->rect.pivot = {1, 0.5f};
  xp->rect.anchoredPosition = {-24, 0};
  hub.homePlayerXpProgressBar = xp;
  hub.homeHeader = home;

  auto* match = kit::AddPanel(canvas, "MatchHeader", {0.5f, 1}, {0, 220}, {704, 136});
  match->rect.pivot = {0.5f, 1};
  auto* backButton = kit::AddIconButton(*match, "Back", "back", {0, 0.5f}, {20, 0}, 100);
  b.Bind(backButton, &WorldMapUIManager::UI_Event_BackToHome);
  auto* titlePill = kit::AddPill(*match, "TitlePill", {0.5f, 0.5f}, {66, 0}, {500, 80});
  hub.matchHeaderText = kit::AddLabel(*titlePill, "Title", "", {0.5f, 0.5f}, {0, 2}, {500, 70}, 34);
  // The title swells a little with the beat.
  auto* bounce = engine::GameObject::Create("TitleBounce", b.root->transform())->AddComponent<FontAnimationBounceLocalized>();
  bounce->animatedText = hub.matchHeaderText;
  bounce->rhythmType = RhythmType::Quarts;
  bounce->SetSize(32);
  hub.matchHeader = match;
}

// Builds the map as a strip that scrolls sideways, then puts the tabs on its content so that they
// move with it.
void BuildMap(Builder& b, engine::Widget& canvas) {
  // The home header ends at 8 + 136 = 144 from the top, so the map begins 6 below it.
  auto* frame = kit::AddPanel(canvas, "MapFrame", {0.5f, 1}, {0, -150}, {720, 450});
  frame->rect.pivot = {0.5f, 1};
  auto* view = frame->Add<engine::ScrollView>("Map");
  view->rect.Stretch(10);
  view->horizontal = true;
  view->vertical = false;
  view->color = engine::Color::clear();
  // 2048 * 430 / 512 = 1720, far wider than the 720 column, which is what gives the view something
  // to scroll.
  const float width = 2048.0f * kMapScale;
  // The content is tied to the left edge and stretched from bottom to top, so its height follows
  // the view and the width comes from sizeDelta.
  view->content->rect.anchorMin = {0, 0};
  view->content->rect.anchorMax = {0, 1};
  view->content->rect.pivot = {0, 0.5f};
  view->content->rect.sizeDelta = {width, 0};
  auto* strip = view->content->Add<engine::Image>("Strip");
  strip->rect.Stretch();
  strip->sprite = ScreenArt::Get("worlds/map_strip.png");
  strip->raycast = true;
  auto* centre = engine::GameObject::Create("MapCentre", b.root->transform())->AddComponent<ScrollRectCenterOnTargetUtil>();
  centre->Bind(*view);
  b.hub->mapScrollRectCenterTargetUtil = centre;

  // One tab per world of the content, at the map's clearings, and the stadium in between.
  const Vector2 clearings[] = {{340, 390}, {1024, 210}, {1708, 390}};
  int i = 0;
  // Without loaded content the list is empty and the map shows the stadium alone. The conditional
  // yields a temporary list, so a tab takes over the name and id it needs and no reference to the
  // world.
  for (const GameWorldData& w : GameData::IsLoaded() ? GameData::GetAllWorlds() : std::vector<GameWorldData>{}) {
    // There are three clearings, so worlds after the third get no tab.
    if (i >= 3) break;
    // Clearings are in pixels of the unscaled strip, counted down from its top left, while widget
    // y grows upwards. The first, {340, 390}, becomes x 285.5 and y -327.5 + 20 = -307.5.
    const Vector2 c = clearings[i];
    // The picture follows the world's place in the list and not its id, so reordering the content
    // changes which picture a world gets.
    const std::string picture = "worlds/world_" + std::to_string(i + 1) + ".png";
    b.panel->worldsTabUI.push_back(AddTab(b, *view->content, "WorldTab", picture, ToUpperName(w.name),
                                          {c.x * kMapScale, -c.y * kMapScale + 20}, w.id, false));
    ++i;
  }
  auto* stadiumIcon = "ui/icons/trophy.png";
  // x 682 is halfway between the first two clearings, (340 + 1024) / 2. The 0 fills the world id,
  // since the stadium is no world of the content.
  b.panel->stadiumTabUI = AddTab(b, *view->content, "StadiumTab", stadiumIcon, "STADIUM",
                                 {682 * kMapScale, -410 * kMapScale + 20}, 0, true);
  b.panel->stadiumTabUI.animator->colorRhythmOffset = 2;
}

// Stacks the home buttons from the top down at y 612, 494, 376 and 258. They start at x -560 with
// their left edge as pivot; being 470 wide, they end at -90, left of the column, where its mask
// would clip them anyway.
void BuildHomeButtons(Builder& b, engine::Widget& canvas) {
  WorldMapUIManager& hub = *b.hub;
  hub.homeButtonsOutOfViewX = -560;
  hub.homeButtonsDeselectedX = 24;
  hub.homeButtonsSelectedX = 84;
  // One row of the button table: slot is the address of the hub field that receives the button,
  // and a null press means the button is connected separately after the loop.
  struct Def {
    const char* name;
    const char* caption;
    const char* icon;
    engine::Button** slot;
    void (WorldMapUIManager::*press)();
  } defs[] = {
      {"EventsHome", "TOURNAMENTS", "trophy", &hub.eventsMatchHomeButton, nullptr},
      {"LocalHome", "LOCAL MATCH", "people", &hub.localMatchHomeButton, &WorldMapUIManager::UI_Event_LocalMatch_Create},
      {"OnlineHome", "ONLINE MATCH", "online", &hub.onlineMatchHomeButton, &WorldMapUIManager::UI_Event_OnlineMatch_Create},
      {"JoinHome", "JOIN MATCH", "join", &hub.joinMatchHomeButton, &WorldMapUIManager::UI_Event_JoinMatch},
  };
  auto* column = canvas.Add<engine::Widget>("HomeButtons");
  column->rect.Stretch();
  hub.homeButtonsColumn = column;
  float y = 612;
  for (const Def& d : defs) {
    auto* button = kit::AddButton(*column, d.name, d.caption, {0, 0}, {-560, y}, {470, 104}, 34, d.icon);
    button->rect.pivot = {0, 0.5f};
    *d.slot = button;
    // The tournaments entry has no press here, and binding a null member would make the first
    // press call nothing valid.
    if (d.press) b.Bind(button, d.press);
    b.Feel(button);
    // The loop also steps down after the last button and leaves y at 140, which is why the test
    // button adds 118 to return to the last row at 258.
    y -= 118;
  }
  // The tournaments button goes back to the world tabs: pressing it shows their hint.
  b.Bind(hub.eventsMatchHomeButton, &WorldMapUIManager::UI_Event_BackToHome);
  // The developer's button sits beside the last home button and goes away with the column.
  auto* test = Centred(kit::AddIconButton(*column, "TestMatch", "play", {1, 0}, {-80, y + 118}, 90));
  hub.testMatchHomeButton = test;
  b.Bind(test, &WorldMapUIManager::UIEvent_TestLastMatchData);
}

// Builds one sliding panel with three overlapping contents: the track choice, the tournament and
// the locked world. They fill the same area and are handed to LevelsSelectionUI as separate
// objects, so they must be shown one at a time.
void BuildLevelPanel(Builder& b, engine::Widget& canvas) {
  WorldMapUIManager& hub = *b.hub;
  LevelsSelectionUI& panel = *b.panel;
  // The footer rests at 10 and is 150 high, so the panel stops 6 above it. Out of view, a panel
  // 520 high with its bottom at -600 has its top at -80.
  hub.matchDetailTabVisibleY = 166;
  hub.matchDetailTabOutOfViewY = -600;
  auto* slot = kit::AddPanel(canvas, "LevelSelection", {0.5f, 0}, {0, -600}, {704, 520});
  slot->rect.pivot = {0.5f, 0};
  hub.levelSelectionPanel = slot;
  auto* namePill = kit::AddPill(*slot, "WorldNamePill", {0.5f, 1}, {0, -50}, {420, 66});
  panel.worldNameText = kit::AddLabel(*namePill, "WorldName", "", {0.5f, 0.5f}, {0, 2}, {400, 60}, 34);
  auto* next = kit::AddIconButton(*slot, "NextWorld", "next", {1, 1}, {-64, -50}, 80);
  b.BindPanel(next, &LevelsSelectionUI::UI_Event_GoToNextWorld);

  // Tracks and the chosen slots.
  auto* tracks = slot->Add<engine::Widget>("TrackSelector");
  tracks->rect.Stretch();
  panel.trackSelectorPanelObject = tracks;
  auto* grid = tracks->Add<engine::GridLayoutGroup>("Tracks");
  grid->rect.AnchorAt({0.5f, 1}, {0, -132}, {660, 180});
  grid->rect.pivot = {0.5f, 1};
  grid->spacing = {14, 14};
  grid->childAlignment = engine::TextAlignment::UpperCenter;
  panel.trackContent = grid;
  // Sized for the portrait panel: three, four or five tracks in a row.
  panel.threeSelectionTrackUISize = {206, 124};
  panel.fourSelectionTrackUISize = {154, 100};
  panel.fiveSelectionTrackUISize = {122, 84};
  // A factory the panel can call for any number of cards: a call adds a new one to the given
  // content and returns it. Nothing of this function is captured, so it may run long after the
  // build.
  panel.trackTemplate = [](engine::Widget& content) {
    auto* t = content.Add<TrackUI>("Track");
    t->sprite = ScreenArt::Get("ui/photo_frame.png");
    t->type = engine::Image::Type::Sliced;
    t->pixelsPerUnitMultiplier = 2.0f;
    auto* picture = t->Add<engine::Image>("Preview");
    picture->rect.Stretch(14);
    picture->preserveAspect = true;
    // The picture lets the pointer through, so a press on it reaches the track card beneath.
    picture->raycast = false;
    t->trackImage = picture;
    return t;
  };
  kit::AddLabel(*tracks, "SlotsTitle", "YOUR TRACKS", {0.5f, 0}, {0, 196}, {400, 44}, 28, kit::kInk)->style.shadow = false;
  auto* slots = tracks->Add<engine::HorizontalLayoutGroup>("Slots");
  slots->rect.AnchorAt({0.5f, 0}, {0, 36}, {660, 140});
  slots->rect.pivot = {0.5f, 0};
  slots->spacing = 10;
  slots->childAlignment = engine::TextAlignment::MiddleCenter;
  panel.selectedContent = slots;
  // Makes one slot for a chosen track. The picture and the remove mark share a holder, so
  // switching off trackImageObject leaves just the round, empty slot.
  panel.selectedTemplate = [](engine::Widget& content) {
    auto* s = content.Add<SelectedUI>("Slot");
    s->rect.sizeDelta = {120, 120};
    s->sprite = ScreenArt::Get("ui/button_round.png");
    s->preserveAspect = true;
    s->color = {1, 1, 1, 0.6f};
    auto* holder = s->Add<engine::Widget>("Track");
    holder->rect.Stretch();
    auto* picture = holder->Add<engine::Image>("Preview");
    picture->rect.Stretch(14);
    picture->preserveAspect = true;
    picture->raycast = false;
    kit::AddIcon(*holder, "Remove", "close", {1, 1}, {-16, -16}, 40);
    s->trackImageObject = holder;
    s->selectedImage = picture;
    return s;
  };

  // The tournament of the selected tab.
  auto* events = slot->Add<engine::Widget>("Events");
  // This area holds two alternatives, the card with the tournament's data and the message that
  // there is none; the panel gets both objects.
  events->rect.Stretch();
  panel.eventsParentPanelObject = events;
  auto* card = events->Add<engine::Widget>("EventCard");
  card->rect.Stretch();
  panel.eventsEventPanelObject = card;
  auto* info = engine::GameObject::Create("EventInfo", b.root->transform())->AddComponent<EventInfoUI>();
  // The link goes both ways: the info component knows the panel, and the panel keeps the
  // component.
  info->levelSelectionUI = &panel;
  panel.eventsEventPanelInfoUI = info;
  // Adds one line of the card, with icon, label and a pill, and returns the empty text in the pill
  // for the info component to fill. It captures locals by reference, so it must not be kept beyond
  // this function.
  auto row = [&](const char* icon, const char* label, float y) {
    Centred(kit::AddIcon(*card, label, icon, {0, 1}, {80, y}, 62));
    Centred(kit::AddLabel(*card, label, label, {0, 1}, {250, y}, {220, 56}, 30, kit::kInk))->style.shadow = false;
    auto* pill = Centred(kit::AddPill(*card, "ValuePill", {1, 1}, {-170, y}, {260, 62}));
    return kit::AddLabel(*pill, "Value", "", {0.5f, 0.5f}, {0, 2}, {250, 56}, 32);
  };
  info->endTimeText = row("refresh", "ENDS IN", -160);
  info->playerNumText = row("people", "PLAYERS", -235);
  info->prizeText = row("coin", "PRIZE", -310);
  auto* previews = card->Add<engine::HorizontalLayoutGroup>("Previews");
  previews->rect.AnchorAt({0.5f, 0}, {0, 40}, {660, 130});
  previews->rect.pivot = {0.5f, 0};
  previews->spacing = 8;
  previews->childAlignment = engine::TextAlignment::MiddleCenter;
  // Five previews 124 wide with gaps of 8 take 652 of the 660 units. They start hidden, so a
  // tournament with fewer maps need not leave empty pictures.
  for (int i = 0; i < 5; ++i) {
    auto* img = previews->Add<engine::Image>("Preview");
    img->rect.sizeDelta = {124, 124};
    img->preserveAspect = true;
    img->SetActive(false);
    panel.eventMapsPreviewImages.push_back(img);
  }
  auto* noEvent = events->Add<engine::Widget>("NoEvent");
  noEvent->rect.Stretch();
  kit::AddIcon(*noEvent, "Trophy", "trophy", {0.5f, 0.5f}, {0, 60}, 110)->color = {1, 1, 1, 0.5f};
  auto* msg = kit::AddLabel(*noEvent, "Message", "NO TOURNAMENT RIGHT NOW.\nCOME BACK SOON!", {0.5f, 0.5f},
                            {0, -70}, {600, 110}, 30, kit::kInk);
  msg->style.shadow = false;
  msg->style.wrap = true;
  panel.eventsNoEventPanelObject = noEvent;

  // A locked world.
  auto* locked = slot->Add<engine::Widget>("Locked");
  locked->rect.Stretch();
  kit::AddIcon(*locked, "Lock", "lock", {0.5f, 0.5f}, {0, 70}, 120);
  auto* lockMsg = kit::AddLabel(*locked, "Message", "THIS WORLD IS STILL LOCKED", {0.5f, 0.5f}, {0, -30}, {600, 60},
                                30, kit::kInk);
  lockMsg->style.shadow = false;
  auto* buy = kit::AddButton(*locked, "Unlock", "UNLOCK", {0.5f, 0}, {0, 70}, {300, 96}, 32, "coin");
  b.BindPanel(buy, &LevelsSelectionUI::UI_Event_ShowBuyWorldPanel);
  panel.lockedWorldPanelObject = locked;
  // Hidden once everything inside is built, so the panel opens with none of the three contents
  // until one is switched on.
  tracks->SetActive(false);
  events->SetActive(false);
  locked->SetActive(false);
}

// Has the size and starting place of the level panel, so the visible and hidden heights set in
// BuildLevelPanel suit both; a change to one panel's height must be made to the other.
void BuildSettingsPanel(Builder& b, engine::Widget& canvas) {
  WorldMapUIManager& hub = *b.hub;
  auto* slot = kit::AddPanel(canvas, "MatchSettings", {0.5f, 0}, {0, -600}, {704, 520});
  slot->rect.pivot = {0.5f, 0};
  hub.matchSettingsPanel = slot;
  hub.playersNumText = AddStepper(b, *slot, "PLAYERS", -70, &WorldMapUIManager::UIEvent_NumPlayersLess,
                                  &WorldMapUIManager::UIEvent_NumPlayersPlus);
  hub.lapsNumText = AddStepper(b, *slot, "LAPS", -160, &WorldMapUIManager::UIEvent_LapsLess,
                               &WorldMapUIManager::UIEvent_LapsPlus);
  hub.triesNumText = AddStepper(b, *slot, "TRIES", -250, &WorldMapUIManager::UIEvent_NumTriesLess,
                                &WorldMapUIManager::UIEvent_NumTriesPlus);
  hub.competitiveToogle = AddSwitch(b, *slot, "COMPETITIVE", -340);
  auto* info = Centred(kit::AddIconButton(*slot, "CompetitiveInfo", "info", {0, 1}, {620, -340}, 70));
  b.Bind(info, &WorldMapUIManager::UIEvent_ShowFriendlyCompetitiveInfo);
  // This row and the room name below share y -430, so they overlap if both are active; the hub
  // gets an object for either.
  hub.tutorialToogle = AddSwitch(b, *slot, "TUTORIAL", -430);
  // The switch's parent is the row made by AddSwitch, so hiding it takes the label along.
  hub.tutorialToogleObject = hub.tutorialToogle->toggle->parent();
  auto* room = slot->Add<engine::Widget>("RoomName");
  room->rect.AnchorAt({0.5f, 1}, {0, -430}, {660, 90});
  // A centred pivot makes y the middle of the row, the same meaning it has in the steppers and
  // switches.
  room->rect.pivot = {0.5f, 0.5f};
  kit::AddLabel(*room, "Label", "ROOM", {0, 0.5f}, {60, 0}, {120, 60}, 28, kit::kInk)->style.shadow = false;
  hub.roomNameInputField = AddField(*room, "RoomNameField", {1, 0.5f}, {-20, 0}, {420, 76});
  hub.roomNameInputField->placeholder->text = "ROOM NAME";
  hub.roomNameInputFieldObject = room;
}

// The tab rests at 166 and is 900 high, so it ends at 1066 of 1280 and leaves 214 free at the top:
// the header and a 64 high strip of the map, which starts at 150. Out of view its top edge is at
// 0. WindowFit replaces the height and the hidden position on taller windows.
void BuildJoinTab(Builder& b, engine::Widget& canvas) {
  WorldMapUIManager& hub = *b.hub;
  hub.JoinTabVisibleY = 166;
  hub.JoinTabOutOfViewY = -kJoinTabHeight;
  auto* tab = kit::AddPanel(canvas, "JoinTab", {0.5f, 0}, {0, -kJoinTabHeight}, {704, kJoinTabHeight});
  tab->rect.pivot = {0.5f, 0};
  hub.publicRoomsUI = PublicRoomsUI::Make(*b.root, *tab);
  hub.joinTabUI = tab;
}

void BuildFooters(Builder& b, engine::Widget& canvas) {
  WorldMapUIManager& hub = *b.hub;
  hub.footerVisibleY = 10;
  hub.footerOutOfViewY = -220;
  // All four footers share one size and start at -220; at 150 high, their top is 70 below the
  // screen edge.
  auto footer = [&](const char* name) {
    auto* f = kit::AddPanel(canvas, name, {0.5f, 0}, {0, -220}, {704, 150});
    f->rect.pivot = {0.5f, 0};
    return f;
  };
  auto* home = footer("HomeFooter");
  auto* homePill = kit::AddPill(*home, "HintPill", {0.5f, 0.5f}, {0, 0}, {640, 80});
  auto* homeHint = kit::AddLabel(*homePill, "Hint", "TAP A WORLD FOR ITS TOURNAMENT", {0.5f, 0.5f}, {0, 2}, {620, 70}, 28);
  homeHint->style.wrap = true;
  hub.homeFooter = home;

  auto* match = footer("MatchFooter");
  auto* hint = kit::AddPill(*match, "HintPill", {0, 0.5f}, {40, 0}, {330, 96});
  // The number of tracks is read once, while building, so the hint does not follow a later change
  // of the limit.
  const std::string tracksHint = "TAP A WORLD, THEN\nUP TO " + std::to_string(b.panel->MaxTracks()) + " TRACKS";
  auto* hintText = kit::AddLabel(*hint, "Hint", tracksHint, {0.5f, 0.5f}, {32, 2}, {250, 90}, 21);
  hintText->style.wrap = true;
  hub.matchSelectTracksHintObj = hint;
  auto* handImage = hint->Add<engine::Image>("Hand");
  handImage->rect.AnchorAt({0, 0.5f}, {2, 0}, {64, 64});
  handImage->sprite = ScreenArt::Get("ui/hand.png");
  handImage->preserveAspect = true;
  handImage->raycast = false;
  auto* hand = engine::GameObject::Create("TutorialHand", b.root->transform())->AddComponent<TutorialHandRemover>();
  hand->handImage = handImage;
  // Settings and Start stand on the same spot in the match footer, so one of them has to be hidden
  // whenever the other is shown. The hub holds both for that.
  auto* settings = kit::AddButton(*match, "Settings", "SETTINGS", {1, 0.5f}, {-24, 0}, {300, 104}, 30, "settings");
  b.Bind(settings, &WorldMapUIManager::UI_Event_ShowMatch_Settings);
  b.Feel(settings);
  hub.matchFooterSettingsButton = settings;
  auto* start = kit::AddButton(*match, "Start", "START", {1, 0.5f}, {-24, 0}, {300, 104}, 34, "play");
  b.Bind(start, &WorldMapUIManager::UI_Event_StartMatch);
  b.Feel(start);
  hub.matchFooterStartButton = start;
  // Lets the hub move the tutorial hand without knowing its component: chosen tracks fade it, none
  // brings it back. The plain pointer relies on the hand living under the same root object that
  // carries the hub.
  hub.tracksHint = [hand](bool tracksChosen) {
    if (tracksChosen) hand->FadeHand();
    else hand->ResetAndShowHand();
  };
  hub.matchFooter = match;

  auto* join = footer("JoinFooter");
  hub.joinCodeInputField = AddField(*join, "CodeField", {0, 0.5f}, {24, 0}, {380, 90});
  // The input field draws its own pill, so the field itself also serves as the background.
  hub.joinCodeBackGround = hub.joinCodeInputField;
  auto* go = kit::AddButton(*join, "Join", "JOIN", {1, 0.5f}, {-24, 0}, {250, 104}, 34, "join");
  b.Bind(go, &WorldMapUIManager::UIEvent_JoinMatchWithCode);
  b.Feel(go);
  hub.joinFooter = join;

  auto* event = footer("EventFooter");
  auto* play = kit::AddButton(*event, "PlayEvent", "PLAY TOURNAMENT", {0.5f, 0.5f}, {0, 0}, {520, 110}, 34, "trophy");
  b.Bind(play, &WorldMapUIManager::UI_Event_JoinEvent);
  b.Feel(play);
  // The button goes to the panel, while the footer around it goes to the hub, so its visibility
  // depends on both objects.
  b.panel->joinEventButtonObj = play;
  hub.eventFooter = event;
}

// The information panel on friendly and competitive matches, closed by its own button.
void AddCompetitiveInfo(engine::GameObject* root, engine::Widget& container) {
  // The shade fills the container and is the parent of the whole panel, which makes it the one
  // widget to remove on closing.
  auto* shade = container.Add<engine::Image>("CompetitiveInfoPanel");
  shade->rect.Stretch();
  shade->color = kit::kInk.withAlpha(0.6f);
  auto* panel = kit::AddPanel(*shade, "Panel", {0.5f, 0.5f}, {0, 0}, {640, 600});
  kit::AddLabel(*panel, "Title", "FRIENDLY OR COMPETITIVE?", {0.5f, 1}, {0, -60}, {580, 60}, 34, kit::kInk)
      ->style.shadow = false;
  auto* text = kit::AddLabel(*panel, "Text",
                             "FRIENDLY: EVERY SLUG RUNS WITH THE SAME STATS, SO ONLY YOUR DRAWING COUNTS.\n\n"
                             "COMPETITIVE: YOUR SLUGS RACE WITH THEIR OWN UPGRADED STATS.",
                             {0.5f, 0.5f}, {0, -10}, {560, 300}, 28, kit::kInk);
  text->style.shadow = false;
  text->style.wrap = true;
  auto* close = kit::AddButton(*panel, "Close", "GOT IT", {0.5f, 0}, {0, 40}, {280, 96}, 32, "check");
  auto* closer = engine::GameObject::Create("CompetitiveInfoClose", root->transform())->AddComponent<DestroyMeButton>();
  // The closer is given the shade and not the inner panel, so that the dimming does not stay
  // behind.
  closer->Bind(*close, *shade);
}

// On a window wider than a phone the hub keeps its phone shape: the canvases match the
// window's height, and the hub's widgets stand in a phone-wide column in the middle that clips
// what slides out of it (the home buttons, the panels), with the garden on both sides.
// On a phone taller than 720 x 1280 the join tab grows to keep covering the map up to the
// same strip, rather than cutting a world tab in half.
class WindowFit : public engine::Component {
 public:
  std::vector<engine::Canvas*> canvases;  // the first holds the join tab
  WorldMapUIManager* hub = nullptr;

 protected:
  // Checked each frame, so a resized or turned window is followed without an event.
  void LateUpdate() override {
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    for (engine::Canvas* c : canvases) {
      // A window of 1920 x 1080 has the ratio 1.78, above the reference 720 / 1280 = 0.56, and is
      // matched by height; 1080 x 2400 gives 0.45 and is matched by width. The test of h comes
      // first to avoid dividing by zero.
      c->matchWidthOrHeight = h > 0.0f && w / h > c->referenceResolution.x / c->referenceResolution.y ? 1.0f : 0.0f;
      c->SetScreenSize(engine::Screen::width(), engine::Screen::height());
    }
    engine::Widget* tab = hub ? hub->joinTabUI : nullptr;
    // Without a usable scale the division below has no meaning, so the tab keeps its size for this
    // frame.
    if (!tab || canvases.empty() || canvases[0]->scaleFactor() <= 0.0f) return;
    const engine::Canvas& canvas = *canvases[0];
    // At 1080 x 2400 and a scale of 1.5 the canvas is 1600 high, so extra is 320 and the tab 1220.
    // It then ends at 1386, and the strip above it is again 214. A wide window gives 0.
    const float extra = std::max(0.0f, h / canvas.scaleFactor() - canvas.referenceResolution.y);
    tab->rect.sizeDelta.y = kJoinTabHeight + extra;
    hub->JoinTabOutOfViewY = -(kJoinTabHeight + extra);
    // A hidden tab is moved along so that it starts from below the screen; an active one may be in
    // the middle of a slide and keeps its position.
    if (!tab->activeSelf()) tab->rect.anchoredPosition.y = hub->JoinTabOutOfViewY;
  }
};

// Builds the scene from the back to the front: camera, garden, hub canvas, then the canvas for
// information panels. The Builder is a local, so callbacks that run later capture Refs or the root
// pointer and never the Builder itself.
void BuildWorldMap(const std::function<void(WorldMapUIManager&)>& configure) {
  BuildMenuCamera();
  BuildGardenBackground();
  engine::GameObject* ui = engine::GameObject::Create("WorldMapCanvas");
  auto* canvasComponent = ui->AddComponent<engine::CanvasComponent>();
  engine::Canvas& canvas = canvasComponent->canvas;
  canvas.sortingOrder = 1;
  Builder b;
  b.root = ui;
  b.panel = ui->AddComponent<LevelsSelectionUI>();
  b.hub = ui->AddComponent<WorldMapUIManager>();
  // The tabs, panels and footers below reach the panel through the Builder, but the hub needs its
  // own link to it.
  b.hub->levelSelectionUI = b.panel;
  engine::Ref<WorldMapUIManager> hub(b.hub);
  // The written return type makes the lambda hand out the hub's static list by reference; without
  // it the list would be copied on return.
  b.panel->events = []() -> const std::vector<BEventInstance>& { return WorldMapUIManager::static_CurrentEventsInstances; };
  b.panel->centerMapOnTarget = [hub](int i) {
    if (WorldMapUIManager* m = hub.get()) m->CenterMapOnTarget(i);
  };
  b.panel->selectedSprites = Frames("ui/slug_button_selected.png");
  b.panel->unselectedSprites = Frames("ui/slug_button_unselected.png");

  auto* column = canvas.Add<engine::RectMask>("Column");
  column->rect.anchorMin = {0.5f, 0};
  column->rect.anchorMax = {0.5f, 1};
  // With both x anchors at the middle, sizeDelta gives a fixed width of the reference resolution,
  // while the y anchors stretch the column over the full height.
  column->rect.sizeDelta = {canvas.referenceResolution.x, 0};
  BuildMap(b, *column);
  BuildHomeButtons(b, *column);
  BuildLevelPanel(b, *column);
  BuildSettingsPanel(b, *column);
  BuildJoinTab(b, *column);
  BuildHeaders(b, *column);
  BuildFooters(b, *column);
  // Information panels come on a canvas of their own, over the hub.
  auto* newsCanvas = engine::GameObject::Create("NewsCanvas", ui->transform())->AddComponent<engine::CanvasComponent>();
  newsCanvas->canvas.sortingOrder = 5;
  b.hub->newsContainer = &newsCanvas->canvas;
  auto* fit = ui->AddComponent<WindowFit>();
  // The hub canvas must come first, because WindowFit measures the join tab with the first entry.
  // The news canvas is included so that both scale alike.
  fit->canvases = {&canvas, &newsCanvas->canvas};
  fit->hub = b.hub;
  engine::GameObject* root = ui;
  auto* shop = engine::GameObject::Create("WorldsShop", ui->transform())->AddComponent<WorldsShopManager>();
  // The shop opens its panels on the news canvas, above the hub and outside the column's mask.
  shop->container = &newsCanvas->canvas;
  engine::Ref<WorldsShopManager> shopRef(shop);
  b.panel->showBuyWorldPanel = [shopRef](const GameWorldData& world) {
    if (WorldsShopManager* s = shopRef.get()) s->ShowBuyWorldPanel(world);
  };
  // The templates run when a panel is opened, and they need the root to attach helper objects to,
  // so its pointer is captured by value.
  b.hub->competitiveInfoPanelTemplate = [root](engine::Widget& container) { AddCompetitiveInfo(root, container); };
  b.hub->newsPanelTemplate = [root](engine::Widget& container) { return NewsPanelUI::Make(*root, container); };
  // Comes last, so the caller finds all fields filled and may replace any of them; an empty
  // function is skipped.
  if (configure) configure(*b.hub);
}

}  // namespace

// Building is put off until the scene is loaded, so configure is copied into the registered
// function and must not rely on locals of the registering code. It is used again if the scene is
// built again.
void RegisterWorldMapScene(std::function<void(WorldMapUIManager&)> configure) {
  engine::SceneManager::Register("WorldMap", [configure](engine::Scene) { BuildWorldMap(configure); });
}

}  // namespace slugrace
