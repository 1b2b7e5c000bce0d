// The pre-race slug picker: the roster copy it works on, friendly duplicates, the colours of
// players on one device, the slug each kind of match hands out and the name entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "race/scream/ScreamRecorder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/Widgets.h"
#include "screens/ScreenArt.h"
#include "model/GameData.h"
#include "screens/SlugSelector.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"
#include "tests/screens/ArtWindow.h"

namespace slugrace {
namespace {

// Checks the slug picker in two layers. The first tests call its static list helpers on slugs
// built here, with no engine running; server ids tell the slugs apart, and the power is set by
// hand so that a change to a copy shows. The later tests run the whole component beside a game
// manager and a player manager: the roster is filled first, InitSelector then opens the panel on
// its own copy, and confirming hands the chosen slug to OnSlugConfirmed. Throughout, the saved
// roster must come out unchanged.
SlugDataRef Slug(int head, int body, int serverID, int power = 3) {
  auto s = std::make_shared<SlugData>(head, body, 1, "", nullptr);
  s->serverID = serverID;
  s->powerLevel = power;
  return s;
}

TEST(SlugSelectorRoster, TheCopyIsDeepAndNeverEmpty) {
  const std::vector<SlugDataRef> roster = {Slug(1, 1, 10, 5)};
  auto copy = SlugSelector::RosterCopy(roster);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_NE(copy[0], roster[0]);
  // Only the copy is written to, 3 against the original's 5, so a shared object would show up in
  // the checks below.
  copy[0]->powerLevel = 3;
  copy[0]->slugColor = GameData::GetColor(2);
  EXPECT_EQ(roster[0]->powerLevel, 5) << "the saved slug keeps its stats";
  EXPECT_NE(roster[0]->slugColor, GameData::GetColor(2));
  EXPECT_EQ(SlugSelector::RosterCopy({}).size(), 1u) << "an empty roster still races one slug";
}

TEST(SlugSelectorRoster, FriendlyMatchesKeepOneSlugOfEachLook) {
  struct Case {
    int selected;
    std::vector<int> kept;  // server ids
  };
  // Slugs 10 and 11 look the same and 12 differs. With -1 nothing is selected and the first of the
  // pair stays, giving 10 and 12; with 11 selected it is 10 that goes, giving 11 and 12.
  for (const Case& c : {Case{-1, {10, 12}}, Case{11, {11, 12}}, Case{10, {10, 12}}}) {
    std::vector<SlugDataRef> copy = {Slug(1, 1, 10), Slug(1, 1, 11), Slug(2, 1, 12)};
    SlugSelector::RemoveFriendlyDuplicates(copy, c.selected);
    std::vector<int> ids;
    for (const auto& s : copy) ids.push_back(s->serverID);
    EXPECT_EQ(ids, c.kept) << "selected " << c.selected;
  }
  // A hole in the list stops the removal where it is, and says so.
  engine::LogCapture log;
  // All three slugs look alike, yet just 13 is removed: 12 is still there when the null entry ends
  // the work, so the list has three places left, the hole included.
  std::vector<SlugDataRef> holed = {Slug(1, 1, 10), nullptr, Slug(1, 1, 12), Slug(1, 1, 13)};
  SlugSelector::RemoveFriendlyDuplicates(holed, -1);
  ASSERT_EQ(holed.size(), 3u);
  EXPECT_EQ(holed[2]->serverID, 12);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "ERROR IN FRIENDLY MATCH INIT: ERROR REMOVING SLUGS COPY FROM ROASTER");
}

TEST(SlugSelectorRoster, PlayersOnOneDeviceGetTheirOwnColours) {
  std::vector<SlugDataRef> copy = {Slug(1, 1, 1), Slug(2, 1, 2), Slug(3, 1, 3)};
  // Colours are handed out in list order from the given number and start again at 1 after 4, so a
  // start of 3 gives 3, 4, 1.
  SlugSelector::RecolourForLocalMatch(copy, 3);
  EXPECT_EQ(copy[0]->slugColor, GameData::GetColor(3));
  EXPECT_EQ(copy[1]->slugColor, GameData::GetColor(4));
  EXPECT_EQ(copy[2]->slugColor, GameData::GetColor(1));
}

struct PickerPanel : ::testing::Test {
  // Declared first, so the engine is running before SetUp creates any game object. The pointers
  // below belong to those objects and are not deleted here.
  engine::Runtime runtime;
  SlugSelector* picker = nullptr;
  PlayerManager* player = nullptr;
  void SetUp() override {
    // A fixed seed makes random choices come out the same on each run.
    engine::Random::InitState(7);
    auto* flow = engine::GameObject::Create("Flow");
    auto* gm = flow->AddComponent<GameManager>();
    player = flow->AddComponent<PlayerManager>();
    // The two managers are joined by hand, and before the picker is created.
    gm->playerManager = player;
    picker = engine::GameObject::Create("Picker")->AddComponent<SlugSelector>();
  }
  // A roster of one upgraded slug.
  SlugDataRef GiveUpgradedSlug() {
    SlugDataRef s = Slug(1, 1, 42);
    s->leveldUpStats = SlugStats(2, 1, 0, 0, 0, 0);
    // Brings the racing stats in line with the levels just set; until then powerLevel is still the
    // 3 given by Slug().
    s->UpdateStats();
    player->AddSlugToRoaster(s);
    return s;
  }
};

TEST_F(PickerPanel, AFriendlyFirstRoundHandsOutEqualStatsAndLaterRoundsKeepTheSlug) {
  const SlugDataRef saved = GiveUpgradedSlug();
  // Noted before the picker opens, so a later change to the saved slug can be told from its
  // starting value.
  const int savedPower = saved->powerLevel;
  // With null for the slug the picker has to find one itself; the second round below passes one
  // in.
  picker->InitSelector(nullptr, 1, "PLAYER2", true, false, true, true, true);
  ASSERT_TRUE(picker->Shown());
  SlugDataRef first = picker->CurrentSlug();
  ASSERT_NE(first, nullptr);
  // No upgrades count in a friendly match: the slug races on its looks' own stats.
  EXPECT_EQ(first->leveldUpStats, SlugStats());
  // A slug built from the same three looks and no upgrades gives the power to expect, so no number
  // is fixed here.
  SlugData fresh(first->HeadId(), first->BodyId(), first->ScreamId(), "", nullptr);
  EXPECT_EQ(first->powerLevel, fresh.powerLevel);
  // Without this the check above could pass on a slug whose upgrades had no effect on power.
  EXPECT_LT(first->powerLevel, savedPower);
  EXPECT_EQ(saved->powerLevel, savedPower) << "the saved slug keeps its upgrades";
  EXPECT_EQ(saved->leveldUpStats, SlugStats(2, 1, 0, 0, 0, 0));
  SlugDataRef confirmed;
  std::string name;
  picker->OnSlugConfirmed = [&](SlugDataRef s, const std::string& n) {
    confirmed = std::move(s);
    name = n;
  };
  picker->UIEvent_SlugSelected();
  // The very object on show is handed over, not another copy, which is what lets the next round
  // pass it back in.
  EXPECT_EQ(confirmed, first);
  EXPECT_EQ(name, "PLAYER2");
  EXPECT_FALSE(picker->Shown());

  picker->InitSelector(first, 1, "PLAYER2", false, false, false, false, true);
  EXPECT_EQ(picker->CurrentSlug(), first) << "the slug of the previous round stays";
}

TEST_F(PickerPanel, TheNameIsTypedInCapitalsAndAnEmptyEntryKeepsTheLastOne) {
  picker->InitSelector(nullptr, 0, "PLAYER1", true, false, true, true, true);
  picker->UI_Event_ChangingName();
  engine::InputField* field = picker->nameField();
  ASSERT_TRUE(field->interactable);
  // The capitals appear while typing, before the entry is confirmed.
  field->ProcessTextInput("zed");
  EXPECT_EQ(field->text(), "ZED");
  picker->UI_Event_UsernameChanged();
  EXPECT_EQ(picker->lastValidPlayerName(), "ZED");
  // Opens the field again and closes it with no typing in between; both the field and the stored
  // name must fall back to ZED.
  picker->UI_Event_ChangingName();
  picker->UI_Event_UsernameChanged();  // nothing typed
  EXPECT_EQ(field->text(), "ZED");
  EXPECT_EQ(picker->lastValidPlayerName(), "ZED");
}

TEST_F(PickerPanel, AProMatchBrowsesTheRosterWithItsUpgrades) {
  const SlugDataRef saved = GiveUpgradedSlug();
  player->AddSlugToRoaster(Slug(2, 1, 43));
  picker->InitSelector(nullptr, 0, "PLAYER1", true, true, false, true, false);
  ASSERT_EQ(picker->Copy().size(), 2u);
  EXPECT_EQ(picker->CurrentSlug()->powerLevel, saved->powerLevel) << "a pro match races the upgrades";
  // The roster is 42 then 43, so one step forward reaches 43 and the next wraps round to 42.
  picker->UI_Event_NextSlug(1);
  EXPECT_EQ(picker->CurrentSlug()->serverID, 43);
  picker->UI_Event_NextSlug(1);
  EXPECT_EQ(picker->CurrentSlug()->serverID, 42);
}

// A recorded take is the slug's scream for the match; the game keeps it until the match ends.
TEST_F(PickerPanel, ARecordedTakeIsTheMatchScreamAndIsKeptUntilTheMatchEnds) {
  GiveUpgradedSlug();
  picker->InitSelector(nullptr, 0, "PLAYER1", true, false, true, true, true);
  ASSERT_TRUE(picker->screamRecorder && ScreamRecorder::audioSource);
  auto take = engine::AudioClip::Create("Audio", 20000, 1, 44100);
  // A clip placed on the recorder's source counts as a recorded take, so the test needs no
  // microphone.
  ScreamRecorder::audioSource->SetClip(take);
  SlugDataRef raced;
  picker->OnSlugConfirmed = [&](SlugDataRef s, const std::string&) { raced = std::move(s); };
  picker->UIEvent_SlugSelected();
  ASSERT_TRUE(raced && raced->AssignedScream());
  // The scream is compared with the take by its number of samples.
  EXPECT_EQ(raced->AssignedScream()->samples.size(), take->data().size());
  EXPECT_NE(player->SlugsRoaster()[0]->AssignedScream(), raced->AssignedScream()) << "the saved slug keeps its own";
  GameManager* gm = GameManager::Instance();
  ASSERT_TRUE(gm->recordedAudioPreserver);
  ASSERT_EQ(gm->recordedAudioPreserver->size(), 1u);
  // The slug and the game manager share one scream object, so the manager's list keeps it alive
  // even if the slug is dropped.
  EXPECT_EQ(gm->recordedAudioPreserver->front(), raced->AssignedScream());
  gm->UnloadPreservedRecordedAudio();
  // The list itself remains and is just emptied.
  EXPECT_TRUE(gm->recordedAudioPreserver->empty());
}

TEST_F(PickerPanel, AnEmptyRosterStillGivesASlug) {
  picker->InitSelector(nullptr, 0, "PLAYER1", true, true, false, true, false);
  // The picker supplies one slug of its own when the roster has none.
  ASSERT_EQ(picker->Copy().size(), 1u);
  SlugDataRef only = picker->CurrentSlug();
  ASSERT_NE(only, nullptr);
  // With a single slug, a step forward wraps straight back to it.
  picker->UI_Event_NextSlug(1);
  EXPECT_EQ(picker->CurrentSlug(), only);
}

// The panel with the game's pictures, readable on a phone and on a wide window.
TEST(PickerScreen, KeyFramesAreReadable) {
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    testing::ArtWindow window(w, h);
    ASSERT_TRUE(window.Ready());
    {
      // The inner block ends the runtime, and the picker with it, while the window and its art
      // still exist.
      engine::Runtime runtime;
      auto* picker = engine::GameObject::Create("Picker")->AddComponent<SlugSelector>();
      picker->InitSelector(nullptr, 1, "SIR SLUGALOT", true, true, true, true, true);
      // One frame runs before the picture is taken, so the panel has been updated at least once.
      runtime.Frame(1.0f / 60.0f);
      window.Shot("picker");
    }
  }
}

}  // namespace
}  // namespace slugrace
