// The slug collection against the stand-in service on 127.0.0.1, signed in through the whole
// shell: a held upgrade pays the level's price and raises the slug, a rename takes or is refused,
// and both are there again from the device's saves and from the next profile.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"
#include "screens/ScreenArt.h"
#include "engine/ui/FrameInput.h"
#include "model/SavesDataManager.h"
#include "screens/SlugFigureUI.h"
#include "screens/SlugSelectorButtonUI.h"
#include "screens/WorldMapScene.h"
#include "screens/roster/SlugSelectionDetailPanel.h"
#include "screens/roster/SlugSelectionUIManager.h"
#include "tests/shell/LoginWorld.h"

namespace slugrace {
namespace {

using testing::LoginWorld;

// Drives the hub's slug overlay against a live local service and checks the outcome on the panel,
// in the player's wallet, in the device's saves and in the service's own records. A test calls
// Open first, since overlay and userId hold nothing useful until it returns an empty string. It
// then calls the same UI event methods that the buttons use and lets RunUntil pass the time until
// the answer shows or a limit in seconds runs out. The selected slug and the scene registry are
// shared by the whole process, so the destructor clears both before the login world goes.
struct SignedInRoster {
  LoginWorld w;
  engine::FrameInputHook input;  // canvases tick, so the hold runs on its own clock
  SlugSelectionUIManager* overlay = nullptr;
  int userId = 0;

  // Starts the service with `coins` for each new user, signs in and opens the hub.
  std::string Open(int coins) {
    // An empty string means success all through Open; any other text is the reason, which
    // ASSERT_EQ(r.Open(...), "") then prints.
    if (auto why = w.Start(false, {"--start-coins", std::to_string(coins)}); !why.empty()) return why;
    w.Build();
    w.game->Login();
    // The login can end in more than one state, so its end and its result are checked separately.
    if (!w.RunUntil([&] { return w.LoginEnded(); })) return "no login";
    if (w.completed != LoginState::ConnectedAnonymously) return "not signed in";
    userId = w.parts.player->CurrentPlayerData()->id_server;
    RegisterWorldMapScene();
    RegisterSlugSelectionScene();
    // An empty scene, which gives a test somewhere to go when it leaves the hub.
    engine::SceneManager::Register("Menu", [](engine::Scene) {});
    engine::SceneManager::LoadScene("WorldMap");
    // The condition assigns as well as tests: overlay is looked up again on each poll until the
    // scene has created it.
    if (!w.RunUntil([&] { return (overlay = engine::FindObjectOfType<SlugSelectionUIManager>()) != nullptr; }, 5))
      return "no overlay";
    return {};
  }
  // Asks the service and not the device, so a balance changed on one side alone is noticed. The
  // result is a null value when the call brings no body.
  nlohmann::json Wallet() {
    auto body = w.service.Control("wallet", {{"user", std::to_string(userId)}});
    return body ? nlohmann::json::parse(*body) : nlohmann::json();
  }
  // The profile again, as the next sign-in reads it.
  void ReloadProfile(int coins) {
    // The saves in memory are dropped first, so what follows cannot lean on them.
    SavesDataManager::Unload();
    BLoginUser user;
    user.id = userId;
    // The user is built by hand here, so the caller passes the balance it expects to hold by now,
    // such as 600 after paying 200 out of 800.
    user.profile.coins = coins;
    user.game_stats = {{"worlds_version", "999"}};
    // Stays empty until the callback runs, so an id of 0 would still count as an answer.
    std::optional<int> done;
    w.parts.player->GetProfileAndProcessUser(user, [&](int id) { done = id; }, nullptr);
    // A fatal assertion needs a void function, and a failure leaves this helper but not the test
    // that called it.
    ASSERT_TRUE(w.RunUntil([&] { return done.has_value(); }));
  }
  ~SignedInRoster() {
    SlugSelectorButtonUI::Static_DeselectSlug();
    engine::SceneManager::ClearRegistry();
  }
};

TEST(RosterService, AHeldUpgradePaysRaisesTheSlugAndIsSavedAndReloaded) {
  SignedInRoster r;
  ASSERT_EQ(r.Open(800), "");
  PlayerManager& p = *r.w.parts.player;
  ASSERT_EQ(p.SlugsRoaster().size(), 2u) << "the service's two starter slugs";
  ASSERT_EQ(r.overlay->RosterButtons().size(), 2u);
  r.overlay->Ui_Event_ShowSlugRoasterPanel();
  ASSERT_TRUE(r.w.RunUntil([&] { return r.overlay->currentState == SlugSelectionUIManager::SlugSelectionUIState::SlugDetailPanelInView; }, 5));
  SlugSelectionDetailPanel& d = *r.overlay->slugSelectionDetailPanel;
  // A shared reference to the slug on show: the level is watched through it while the upgrade
  // runs.
  const SlugDataRef slug = d.shownSlug();
  ASSERT_TRUE(slug);
  ASSERT_EQ(slug->slugLevel, 0);
  EXPECT_EQ(d.upgradeCostText->text, "200");

  // The hold is started and never released; the ticking canvas carries it to its end.
  d.UI_Event_OpenButtonStartHold();
  ASSERT_TRUE(d.isEvolving);
  // Twelve seconds cover both the hold and the service's answer, because the level rises after the
  // answer and not when the hold completes.
  ASSERT_TRUE(r.w.RunUntil([&] { return slug->slugLevel == 1; }, 12));
  // A condition that is never true makes RunUntil spend its whole time, here half a second, so the
  // panel can catch up with the new level.
  r.w.RunUntil([] { return false; }, 0.5);
  // 800 coins less the price of 200 shown before the hold.
  EXPECT_EQ(p.Coins(), 600);
  EXPECT_EQ(d.upgradeCostText->text, "500") << "the next level's price";
  EXPECT_EQ(d.evolvingAnimator.currentStateName(), "SlugUpgraded");
  EXPECT_TRUE(d.screaming());
  EXPECT_TRUE(d.slug->screaming());
  EXPECT_TRUE(r.w.RunUntil([&] { return !d.screaming(); }, 6)) << "the scream lasts four seconds";
  EXPECT_FALSE(d.slug->screaming()) << "the head runs again";
  EXPECT_EQ(d.evolvingAnimator.currentStateName(), "Idle");
  EXPECT_EQ(TextBox::FindOpen("SLUG EVOLVED"), nullptr) << "nothing went wrong on the device";
  // The hold is still down after the upgrade, so the requests are counted to show that it paid
  // once. Each comparison adds 1 for a match and 0 otherwise.
  int sent = 0;
  for (const auto& q : r.w.service.Requests()) sent += q["path"] == "slug/update";
  EXPECT_EQ(sent, 1);
  const nlohmann::json wallet = r.Wallet();
  EXPECT_EQ(wallet["coins"], 600);
  // Stays empty if the service does not list the slug. Taking the first two characters of an empty
  // string is allowed, so the check below then fails instead of throwing.
  std::string serviceMeta;
  for (const auto& s : wallet["slugs"])
    if (s["id"] == slug->serverID) serviceMeta = s["meta_data"];
  EXPECT_EQ(serviceMeta.substr(0, 2), "1:");
  // The selected button's stars follow.
  SlugSelectorButtonUI* selected = SlugSelectorButtonUI::SelectedButton();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->AssignedSlugData(), slug);

  // From the device's saves...
  SavesDataManager::Unload();
  bool saved = false;
  // Matched by server id, because the saves are read afresh and need not give back the same
  // object. A slug missing from the saves leaves the flag false.
  for (const SlugDataRef& s : *SavesDataManager::SlugsData())
    if (s && s->serverID == slug->serverID) saved = s->slugLevel == 1;
  EXPECT_TRUE(saved);
  // ...and from the service at the next sign-in.
  r.ReloadProfile(600);
  bool reloaded = false;
  // One upgrade adds one point to one of the six stats. The test does not fix which, so it sums
  // them: 0+1+0+0+0+0 passes, while a lost or doubled point does not.
  for (const SlugDataRef& s : p.SlugsRoaster())
    if (s->serverID == slug->serverID) reloaded = s->slugLevel == 1 && s->leveldUpStats.powerLevel + s->leveldUpStats.vigorLevel +
                                                  s->leveldUpStats.determinationLevel + s->leveldUpStats.maxSpeedLevel +
                                                  s->leveldUpStats.recoveryLevel + s->leveldUpStats.enduranceLevel == 1;
  EXPECT_TRUE(reloaded);
}

TEST(RosterService, AnUpgradeConfirmedAfterTheOverlayWentIsKept) {
  SignedInRoster r;
  ASSERT_EQ(r.Open(800), "");
  r.overlay->Ui_Event_ShowSlugRoasterPanel();
  ASSERT_TRUE(r.w.RunUntil([&] { return r.overlay->currentState == SlugSelectionUIManager::SlugSelectionUIState::SlugDetailPanelInView; }, 5));
  SlugSelectionDetailPanel& d = *r.overlay->slugSelectionDetailPanel;
  // Holding the reference keeps the slug's data alive once the scene is gone; the panel and the
  // overlay must not be touched after that.
  const SlugDataRef slug = d.shownSlug();
  d.UI_Event_OpenButtonStartHold();
  // isEvolved marks the moment between the finished hold and the service's answer, which is when
  // the player has to leave for this case to happen.
  ASSERT_TRUE(r.w.RunUntil([&] { return d.isEvolved; }, 8));
  // The player leaves the hub before the answer comes.
  engine::SceneManager::LoadScene("Menu");
  ASSERT_TRUE(r.w.RunUntil([&] { return slug->slugLevel == 1; }, 5));
  // Shows that the answer took the path without a panel, and not that it arrived before the scene
  // changed.
  EXPECT_TRUE(r.w.log.Contains("SLUG UPGRADED WITHOUT ITS PANEL"));
  EXPECT_EQ(r.w.parts.player->Coins(), 600);
  SavesDataManager::Unload();
  bool saved = false;
  for (const SlugDataRef& s : *SavesDataManager::SlugsData())
    if (s && s->serverID == slug->serverID) saved = s->slugLevel == 1;
  EXPECT_TRUE(saved);
}

TEST(RosterService, ARefusedOrBrokenUpgradeReturnsThePanelToIdle) {
  struct Case {
    const char* what;
    testing::FormFields step;
  };
  const Case cases[] = {
      {"refused", {{"path", "slug/update"}, {"status", "KO"}, {"code", "SLUG-UPDATE-NOT-ENOUGH-COINS"}, {"message", "no"}}},
      {"broken", {{"path", "slug/update"}, {"http", "500"}}},
  };
  // Each case signs in from scratch, so neither coins nor a scripted answer carries over from the
  // one before.
  for (const Case& c : cases) {
    SignedInRoster r;
    ASSERT_EQ(r.Open(800), "") << c.what;
    r.overlay->Ui_Event_ShowSlugRoasterPanel();
    ASSERT_TRUE(r.w.RunUntil([&] { return r.overlay->currentState == SlugSelectionUIManager::SlugSelectionUIState::SlugDetailPanelInView; }, 5));
    SlugSelectionDetailPanel& d = *r.overlay->slugSelectionDetailPanel;
    const SlugDataRef slug = d.shownSlug();
    // Set before the hold starts, so the scripted answer is in place when the request arrives.
    r.w.service.Control("script", c.step);
    d.UI_Event_OpenButtonStartHold();
    ASSERT_TRUE(r.w.RunUntil([&] { return d.isEvolved; }, 8)) << c.what;
    // Two waits are needed: isEvolved is false before the hold as well, so waiting for false alone
    // would pass at once.
    ASSERT_TRUE(r.w.RunUntil([&] { return !d.isEvolved; }, 8)) << c.what << ": the panel is not left waiting";
    EXPECT_EQ(d.evolvingAnimator.currentStateName(), "Idle") << c.what;
    EXPECT_FLOAT_EQ(d.progressBarRectTransform->rect.sizeDelta.x, 0.0f) << c.what;
    EXPECT_EQ(slug->slugLevel, 0) << c.what;
    EXPECT_EQ(r.w.parts.player->Coins(), 800) << c.what;
  }
}

TEST(RosterService, ShortCoinsNeverReachTheService) {
  SignedInRoster r;
  ASSERT_EQ(r.Open(120), "");
  r.overlay->Ui_Event_ShowSlugRoasterPanel();
  ASSERT_TRUE(r.w.RunUntil([&] { return r.overlay->currentState == SlugSelectionUIManager::SlugSelectionUIState::SlugDetailPanelInView; }, 5));
  SlugSelectionDetailPanel& d = *r.overlay->slugSelectionDetailPanel;
  d.UI_Event_OpenButtonStartHold();
  // 120 coins do not cover the price of 200, so the hold is turned down in the call itself.
  EXPECT_FALSE(d.isEvolving);
  // Spends six full seconds, so a request sent late would still be seen.
  r.w.RunUntil([] { return false; }, 6);
  for (const auto& q : r.w.service.Requests()) EXPECT_NE(q["path"], "slug/update");
  EXPECT_EQ(r.Wallet()["coins"], 120);
}

TEST(RosterService, ARenameTakesOrIsRefusedAndComesBackWithTheProfile) {
  // Drawn with the art, so the signed-in name row is seen as a player sees it.
  auto renderer = engine::Renderer::CreateHeadless(720, 1280);
  ASSERT_TRUE(renderer);
  auto atlas = engine::SpriteAtlas::LoadContent(*renderer);
  ASSERT_TRUE(atlas);
  ScreenArt::Use(&*atlas, renderer.get());
  // Declared after the renderer and atlas but before the roster, so on the way out the roster goes
  // first, then the art is switched off, and the two objects it points to are freed last.
  struct ArtOff {
    ~ArtOff() { ScreenArt::Use(nullptr); }
  } artOff;
  SignedInRoster r;
  ASSERT_EQ(r.Open(120), "");
  SlugSelectionUIManager& m = *r.overlay;
  PlayerManager& p = *r.w.parts.player;
  EXPECT_EQ(m.animatedText->text, "PLAYER" + std::to_string(r.userId));

  // A rename takes three steps in this order: open the field, type, then leave it, which submits
  // the text.
  m.UI_Event_ChangingName();
  m.nameInputField->ProcessTextInput("speedy");
  m.nameInputField->DeactivateInputField();
  ASSERT_TRUE(r.w.RunUntil([&] { return m.lastValidPlayerName == "SPEEDY"; }, 5));
  EXPECT_EQ(p.CurrentPlayerData()->playerName, "SPEEDY");
  EXPECT_EQ(m.animatedText->text, "SPEEDY");
  EXPECT_EQ(r.Wallet()["name"], "SPEEDY");

  // Someone else has this one.
  r.w.service.Control("name", {{"user", "999"}, {"name", "ZOOMER"}});
  m.UI_Event_ChangingName();
  m.nameInputField->ProcessTextInput("zoomer");
  m.nameInputField->DeactivateInputField();
  // The name stays SPEEDY on a refusal, so the error box is the one visible sign that the answer
  // has come.
  ASSERT_TRUE(r.w.RunUntil([&] { return m.nameInputFieldValidationContainer->activeSelf(); }, 5));
  EXPECT_EQ(m.nameInputFieldValidationError->text, "NAME ALREADY TAKEN");
  EXPECT_EQ(m.animatedText->text, "SPEEDY");
  EXPECT_EQ(m.nameInputField->text(), "SPEEDY");
  EXPECT_EQ(p.CurrentPlayerData()->playerName, "SPEEDY");
  m.Ui_Event_ShowSlugRoasterPanel();
  // Gives the panel time to settle before the frame is drawn and measured.
  r.w.RunUntil([] { return false; }, 1.2);
  engine::DrawFrame(*renderer);
  const auto file = std::filesystem::temp_directory_path() / "slugrace_roster_frames" / "name_taken_signed_in.png";
  std::filesystem::create_directories(file.parent_path());
  EXPECT_TRUE(renderer->SavePNG(file));
  const auto problems = engine::CheckLayout(*renderer, std::vector<engine::Canvas*>{m.canvas}, {0, 0, 720, 1280});
  EXPECT_TRUE(problems.empty()) << file << ":\n" << engine::Describe(problems);

  // A filtered name is never sent; the current name is not sent again.
  const auto countRenames = [&] {
    int n = 0;
    for (const auto& q : r.w.service.Requests()) n += q["path"] == "profile/update";
    return n;
  };
  const int before = countRenames();
  // The second entry turns into SPEEDY, the name already held, so it tests the unchanged case and
  // not a new name.
  for (const char* typed : {"stupid", "speedy"}) {
    m.UI_Event_ChangingName();
    m.nameInputField->ProcessTextInput(typed);
    m.nameInputField->DeactivateInputField();
  }
  r.w.RunUntil([] { return false; }, 1.0);
  EXPECT_EQ(countRenames(), before);

  // The user built in ReloadProfile carries no name, so SPEEDY cannot come from there.
  r.ReloadProfile(120);
  EXPECT_EQ(p.CurrentPlayerData()->playerName, "SPEEDY");
}

}  // namespace
}  // namespace slugrace
