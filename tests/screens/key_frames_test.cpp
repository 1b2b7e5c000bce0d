/*
 * Walks the title menu and the world-map hub through scripted states, saves a PNG of each state
 * off screen and fails where the layout check reports a problem. KeyFrames owns the renderer, the
 * art and the runtime, and registers the scenes, so it is built before a test loads one. A test
 * then changes state by invoking button handlers or UI methods directly, lets frames pass with Run
 * so the screen can settle, and calls Shot. The steps build on one another: a later shot depends
 * on the tab, track or panel left by the earlier ones. Both suites repeat their tests over several
 * window sizes.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "screens/HubPlayer.h"
#include "screens/LevelsSelectionUI.h"
#include "screens/MenuManager.h"
#include "screens/MenuScenes.h"
#include "screens/ScreenArt.h"
#include "screens/WorldMapScene.h"
#include "screens/WorldMapUIManager.h"
#include "screens/NewsPanelUI.h"
#include "screens/PublicRoomsUI.h"
#include "screens/WorldsShopManager.h"
#include "shell/GameManager.h"

namespace slugrace {
namespace {

// Each screen drawn by the software renderer into a PNG, with the art, and checked by the
// layout check: every shown text inside the screen and its own box, none covering another.
struct KeyFrames {
  // Members are destroyed in reverse order, so the runtime goes first, then the atlas, and last
  // the renderer it was loaded with. Keep this order when adding fields.
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_front_door_frames";
  engine::Runtime runtime;
  GameManager* gm = nullptr;

  std::string suffix;  // names the window in the PNGs of a size other than the phone's

  // GoogleTest's fatal assertions cannot be used in a constructor, so a failed renderer or atlas
  // is recorded here and setup goes on; the ASSERT in Shot then catches a missing renderer.
  explicit KeyFrames(LoginState login, int width = 720, int height = 1280) {
    std::string error;
    // At 1280 by 720 the suffix is "_1280x720", giving "menu_zipper_1280x720.png"; at 720 by 1280
    // it stays empty. Without it the window sizes would overwrite one another's pictures.
    if (width != 720 || height != 1280) suffix = "_" + std::to_string(width) + "x" + std::to_string(height);
    renderer = engine::Renderer::CreateHeadless(width, height, &error);
    EXPECT_TRUE(renderer) << error;
    if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    EXPECT_TRUE(atlas.has_value()) << error;
    // Hands out pointers into this object, which is why the destructor has to take them back.
    ScreenArt::Use(atlas ? &*atlas : nullptr, renderer.get());
    std::filesystem::create_directories(folder);
    engine::Screen::SetSize(width, height);
    GameData::SetData(nullptr);  // the shipped content
    engine::GameObject* flow = engine::GameObject::Create("Flow");
    // Keeps the game manager across scene loads; the title test loads "Menu" twice with the same
    // one.
    engine::DontDestroyOnLoad(flow);
    gm = flow->AddComponent<GameManager>();
    gm->SetLoginState(login);
    RegisterMenuScenes();
    RegisterWorldMapScene();
  }
  // Runs before the members are destroyed, so the shared art pointer is cleared while the atlas
  // still exists. The screen size is global too, and goes back to the phone's for whichever test
  // follows.
  ~KeyFrames() {
    ScreenArt::Use(nullptr);
    engine::Screen::SetSize(720, 1280);
  }

  // Turns seconds into whole frames of a thirtieth of a second, rounding to the nearest: 1.5
  // seconds is 45 frames. Without the added half, a product a hair under a whole number would lose
  // a frame.
  void Run(float seconds) { runtime.RunFrames(static_cast<int>(seconds * 30.0f + 0.5f), 1.0f / 30.0f); }

  // `only`: check that canvas alone (an overlay that covers the others).
  void Shot(const std::string& name, engine::Canvas* only = nullptr) {
    // A fatal assertion leaves Shot but not the test that called it, so the following steps still
    // run.
    ASSERT_TRUE(renderer);
    engine::DrawFrame(*renderer);
    std::string error;
    // Saved before the layout is checked, so a failing screen leaves its picture to look at.
    ASSERT_TRUE(renderer->SavePNG(folder / (name + suffix + ".png"), &error)) << error;
    const engine::Rect screen{0, 0, static_cast<float>(renderer->width()), static_cast<float>(renderer->height())};
    const auto problems = only ? engine::CheckLayout(*renderer, std::vector<engine::Canvas*>{only}, screen)
                               : engine::CheckLayout(*renderer, engine::UIEventSystem::Main(), screen);
    EXPECT_TRUE(problems.empty()) << name << ":\n" << engine::Describe(problems);
  }
};

struct TitleWindow {
  int width, height;
};
class TitleFrames : public ::testing::TestWithParam<TitleWindow> {};

TEST_P(TitleFrames, TitleScreenZipperButtonsAndCredits) {
  const TitleWindow w = GetParam();
  KeyFrames k(LoginState::PlayingOffline, w.width, w.height);
  MenuManager::ShowZipIntro = true;
  engine::SceneManager::LoadScene("Menu");
  k.Run(1.5f);
  k.Shot("menu_zipper");
  // The flag is set before the load, so this second pass starts the menu without the zipper.
  MenuManager::ShowZipIntro = false;
  engine::SceneManager::LoadScene("Menu");
  k.Run(5.5f);
  MenuManager* menu = engine::FindObjectOfType<MenuManager>();
  ASSERT_TRUE(menu && menu->MenuButtonsShown());
  k.Shot("menu_buttons");
  menu->UI_Event_ShowCredits();
  k.Run(3.0f);
  // The credits' shade covers the menu: their canvas is checked on its own.
  engine::Canvas* credits = nullptr;
  // The credits canvas is recognised by its sorting order of 20; a change of that number in the
  // menu must be made here as well.
  for (auto* c : engine::FindObjectsOfType<engine::CanvasComponent>())
    if (c->canvas.sortingOrder == 20) credits = &c->canvas;
  ASSERT_TRUE(credits);
  k.Shot("credits", credits);
}

INSTANTIATE_TEST_SUITE_P(Windows, TitleFrames, ::testing::Values(TitleWindow{720, 1280}, TitleWindow{1280, 720}),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names and
                           // needs them unique, which "1280x720" satisfies.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The hub on a phone and on wide desktop windows.
struct Window {
  int width, height;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing parameter as "1280x720"
// instead of raw bytes.
void PrintTo(const Window& w, std::ostream* os) { *os << w.width << "x" << w.height; }
class WorldMapHubFrames : public ::testing::TestWithParam<Window> {};

TEST_P(WorldMapHubFrames, Online) {
  KeyFrames k(LoginState::ConnectedAnonymously, GetParam().width, GetParam().height);
  engine::SceneManager::LoadScene("WorldMap");
  k.Run(3.5f);
  auto* hub = engine::FindObjectOfType<WorldMapUIManager>();
  auto* panel = engine::FindObjectOfType<LevelsSelectionUI>();
  ASSERT_TRUE(hub && panel);
  k.Shot("hub_home");
  panel->worldsTabUI[0].button->onClick.Invoke();
  k.Run(2.0f);
  k.Shot("hub_tournament_none");
  // A tournament of the garden that started an hour ago and lasts a day.
  BEventInstance event;
  event.id = 5;
  // 3600 seconds back with a duration of 24 hours leaves about 23 hours to run, so the tournament
  // is under way whenever the test runs.
  const std::time_t started = std::time(nullptr) - 3600;
  std::tm utc{};
  gmtime_r(&started, &utc);
  char start[32];
  // The text is broken down in UTC and takes nineteen characters plus the terminator, well within
  // the 32 bytes.
  std::strftime(start, sizeof start, "%Y-%m-%d %H:%M:%S", &utc);
  event.start = start;
  event.game_event.id = 50;
  event.game_event.worlds = "1";
  event.game_event.duration_hours = 24;
  event.game_event.players_num = 250;
  for (int id : {101, 102, 103}) {
    BMapsUnlockedData m;
    m.id = id;
    event.maps.push_back(m);
  }
  WorldMapUIManager::static_CurrentEventsInstances = {event};
  // Goes to another tab and back, so the first world is selected anew with the tournament now in
  // the list.
  panel->worldsTabUI[2].button->onClick.Invoke();
  k.Run(2.0f);
  panel->worldsTabUI[0].button->onClick.Invoke();
  k.Run(2.0f);
  EXPECT_EQ(panel->GetSelectedEventInstanceID(), 5);
  k.Shot("hub_tournament");
  // The list is static and would outlast this test, so it is emptied before the next steps and
  // window sizes.
  WorldMapUIManager::static_CurrentEventsInstances.clear();
  hub->UI_Event_OnlineMatch_Create();
  k.Run(2.0f);
  panel->worldsTabUI[1].button->onClick.Invoke();  // the desert is locked
  k.Run(2.0f);
  k.Shot("hub_locked_world");
  panel->lockedWorldPanelObject->FindAs<engine::Button>("Unlock")->onClick.Invoke();
  k.Run(0.5f);
  // The buy panel's shade covers the hub: its canvas is checked on its own.
  ASSERT_TRUE(WorldsShopManager::Instance() && WorldsShopManager::Instance()->currentWorldBuyPanel.get());
  k.Shot("hub_world_buy", static_cast<engine::Canvas*>(hub->newsContainer));
  WorldsShopManager::Instance()->currentWorldBuyPanel.get()->UI_Event_CloseTab();
  panel->worldsTabUI[0].button->onClick.Invoke();
  k.Run(2.0f);
  panel->currentTrackUIList[0]->onClick.Invoke();
  hub->UI_Event_ShowMatch_Settings();
  k.Run(2.0f);
  k.Shot("hub_online_settings");
  hub->UI_Event_JoinMatch();
  k.Run(2.0f);
  k.Shot("hub_join");
  // Public rooms of this client version, one picked.
  ASSERT_TRUE(hub->publicRoomsUI);
  // Matches the client_version of 3 given to the rooms below.
  hub->publicRoomsUI->services.clientVersion = [] { return 3; };
  // Stands in for the server and answers within the call itself, which is why the room count can
  // be asserted right after the refresh with no frames run between.
  hub->publicRoomsUI->services.getPublicRooms = [](const std::string&, int, int, auto done, auto) {
    MMatchsContainer c;
    const char* names[] = {"SLUG PARTY", "GARDEN CUP", "NIGHT OWLS", "QUICK ONE", "SUNDAY RACE"};
    const char* maps[] = {"101,102,103", "101", "301,302,303,304,305", "201,202", "102,103"};
    for (int i = 0; i < 5; ++i) {
      BMatch m;
      m.name = names[i];
      m.invite_code = "CODE" + std::to_string(i);
      m.client_version = 3;
      m.maps_ids = maps[i];
      // Even indexes are competitive: the room at index 2 is "NIGHT OWLS" with code "CODE2", five
      // maps, competitive, and 3 of 8 players.
      m.is_competitive = i % 2 == 0;
      m.players_num = i + 1;
      m.max_players = 8;
      c.public_matches.push_back(m);
    }
    // The container is a local, so the pointer is good just for the length of this call.
    done(&c);
  };
  hub->publicRoomsUI->RefereshPublicRooms();
  ASSERT_EQ(hub->publicRoomsUI->publicRooms.size(), 5u);
  hub->publicRoomsUI->publicRooms[2]->button->onClick.Invoke();
  k.Run(0.5f);
  k.Shot("hub_join_rooms");
  NewsPanelUI* news = hub->newsPanelTemplate(*hub->newsContainer);
  // The tags and the line break put styled, multi-line text through the layout check.
  news->InitPanel("<color=#d2552a>NEW:</color> NIGHT RACES",
                  "The <b>Night</b> world is open!<br>Race under the moon and win <i>shiny</i> coins.", nullptr);
  k.Run(0.2f);
  k.Shot("hub_news", static_cast<engine::Canvas*>(hub->newsContainer));
  news->UI_ClosePanel();
  k.Run(0.2f);
}

TEST_P(WorldMapHubFrames, Offline) {
  KeyFrames k(LoginState::PlayingOffline, GetParam().width, GetParam().height);
  engine::SceneManager::LoadScene("WorldMap");
  k.Run(3.5f);
  k.Shot("hub_offline");
  auto* panel = engine::FindObjectOfType<LevelsSelectionUI>();
  panel->worldsTabUI[0].button->onClick.Invoke();
  k.Run(1.5f);
  panel->currentTrackUIList[0]->onClick.Invoke();
  // Picks the first and third tracks and leaves the second alone, so the shot follows a selection
  // with a gap.
  panel->currentTrackUIList[2]->onClick.Invoke();
  k.Run(0.5f);
  k.Shot("hub_tracks");
  engine::FindObjectOfType<WorldMapUIManager>()->UI_Event_ShowMatch_Settings();
  k.Run(1.5f);
  k.Shot("hub_local_settings");
  engine::FindObjectOfType<WorldMapUIManager>()->UIEvent_ShowFriendlyCompetitiveInfo();
  k.Run(0.2f);
  // The panel's shade dims the hub: its canvas is checked on its own.
  k.Shot("hub_competitive_info", static_cast<engine::Canvas*>(engine::FindObjectOfType<WorldMapUIManager>()->newsContainer));
  auto* hub = engine::FindObjectOfType<WorldMapUIManager>();
  hub->newsContainer->FindAs<engine::Button>("Close")->onClick.Invoke();
  hub->UI_Event_BackToHome();
  k.Run(2.0f);
  k.Shot("hub_offline_home");
}

// An administrator signed in: the hub shows the developer's test-match button as well.
class AdminPlayer : public HubPlayer {
 public:
  // Nothing here invokes these two events; they give the hub something real to subscribe to while
  // coins and level stay at their fixed values.
  engine::Event<int, int> coins;
  engine::Event<> level;
  bool HasManager() const override { return true; }
  bool HasRecord() const override { return true; }
  int Coins() const override { return 5400; }
  float Level() const override { return 7.5f; }
  std::string Name() const override { return "Moss"; }
  bool IsAdmin() const override { return true; }
  int ClientVersion() const override { return 3; }
  void SetConnected() override {}
  engine::EventSubscription OnCoinsUpdate(std::function<void(int, int)> h) override { return coins.Subscribe(h); }
  engine::EventSubscription OnLevelUpdate(std::function<void()> h) override { return level.Subscribe(h); }
};

TEST_P(WorldMapHubFrames, ForAnAdmin) {
  KeyFrames k(LoginState::ConnectedAnonymously, GetParam().width, GetParam().height);
  auto admin = std::make_shared<AdminPlayer>();
  // Registers the scene again with a setup step that gives the hub this player. It has to come
  // after KeyFrames, whose constructor does the plain registration, and before the load. The
  // lambda holds its own shared pointer, so the player lives as long as the registration keeps it.
  RegisterWorldMapScene([admin](WorldMapUIManager& hub) { hub.player = admin; });
  engine::SceneManager::LoadScene("WorldMap");
  k.Run(3.5f);
  auto* hub = engine::FindObjectOfType<WorldMapUIManager>();
  ASSERT_TRUE(hub);
  ASSERT_TRUE(hub->testMatchHomeButton && hub->testMatchHomeButton->activeInHierarchy());
  k.Shot("hub_admin");
}

// Five sizes and three tests make fifteen runs, from tall phones to a wide desktop.
INSTANTIATE_TEST_SUITE_P(Windows, WorldMapHubFrames,
                         ::testing::Values(Window{720, 1280}, Window{1080, 2340}, Window{1280, 720}, Window{1024, 768},
                                           Window{1920, 1080}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace slugrace
