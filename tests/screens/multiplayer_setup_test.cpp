/*
 * Drives the multiplayer setup screen as a bare component, with text labels owned by the test and
 * service callbacks that the test supplies. The static isLocalGame selects the local or the online
 * face and has to be set before the object becomes active. The tests call the screen's UI events
 * directly and read the labels, the counts and the requests that reach the callbacks. One test
 * builds a local match through a static method and needs no screen.
 */
#include <gtest/gtest.h>

#include "../model/ContentFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/Widgets.h"
#include "screens/MultiplayerManager.h"
#include "shell/GameManager.h"

namespace slugrace {
namespace {

struct SetupFixture {
  engine::Runtime runtime;
  testing::ContentScope content;
  engine::Text players{"Players"}, tries{"Tries"}, laps{"Laps"}, title{"Title"};
  MultiplayerManager* screen = nullptr;
  int roomRequests = 0;

  explicit SetupFixture(bool local) {
    MultiplayerManager::isLocalGame = local;
    engine::GameObject* g = engine::GameObject::Create("Setup");
    // The object stays inactive until its labels and services are in place. The online face asks
    // for rooms as it starts, and that request has to reach the callback set below.
    g->SetActive(false);
    screen = g->AddComponent<MultiplayerManager>();
    screen->playersNumText = &players;
    screen->triesNumText = &tries;
    screen->lapsNumText = &laps;
    screen->modeTitle = &title;
    screen->services.getPublicRooms = [this](auto onComplete, auto) {
      ++roomRequests;
      MMatchsContainer c;
      // Indices 3, 7 and 11 get another client version, so 9 of the 12 rooms remain: R0, R1, R2,
      // R4 and so on.
      for (int i = 0; i < 12; ++i) {
        BMatch m;
        m.invite_code = "R" + std::to_string(i);
        m.client_version = i % 4 == 3 ? 9900 : 10100;
        c.public_matches.push_back(m);
      }
      // The answer arrives inside the request itself, so no further frames are needed to fill the
      // list.
      onComplete(c);
    };
    screen->clientVersion = 10100;
    g->SetActive(true);
    runtime.Frame(0.02f);
  }
};

TEST(MultiplayerSetup, StepperBoundsAndTheTriesCycle) {
  SetupFixture f(true);
  EXPECT_EQ(f.title.text, "LOCAL MULTIPLAYER");
  EXPECT_EQ(f.players.text, "2");
  f.screen->UIEvent_NumPlayersLess();
  EXPECT_EQ(f.screen->numPlayers, 2);
  for (int i = 0; i < 150; ++i) f.screen->UIEvent_NumPlayersPlus();
  EXPECT_EQ(f.screen->numPlayers, 152);  // no upper bound
  for (int i = 0; i < 12; ++i) f.screen->UIEvent_LapsPlus();
  EXPECT_EQ(f.screen->numLaps, 10);
  // Set directly, so the cycle below starts from a known step.
  f.screen->numTries = 1;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    f.screen->UIEvent_NumTriesPlus();
    seen.push_back(f.screen->numTries);
  }
  for (int i = 0; i < 3; ++i) {
    f.screen->UIEvent_NumTriesLess();
    seen.push_back(f.screen->numTries);
  }
  // Three steps up give 3, 5, 5 and three down give 3, 1, 1. Both ends hold, and this screen has
  // no unlimited step after 5.
  EXPECT_EQ(seen, (std::vector<int>{3, 5, 5, 3, 1, 1}));
  EXPECT_EQ(f.tries.text, "1");
  EXPECT_EQ(f.roomRequests, 0);  // the local face lists no rooms
}

TEST(MultiplayerSetup, ALocalGameNamesPlayersFromTheListThenByNumber) {
  testing::ContentScope content;
  // Four names for six players: the last two are named by their number, "5P" and "6P".
  auto match = MultiplayerManager::BuildLocalGame(6, 3, {MRound(101, 0)}, {"Bolt", "Ziggy", "Mossy", "Pebble"});
  ASSERT_EQ(match->players.size(), 6u);
  const char* names[] = {"BOLT", "ZIGGY", "MOSSY", "PEBBLE", "5P", "6P"};  // participants are named in upper case
  const int colours[] = {1, 2, 3, 4, 1, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(match->players[static_cast<std::size_t>(i)]->PlayerName(), names[i]);
    EXPECT_EQ(match->players[static_cast<std::size_t>(i)]->PlayerColor(), GameData::GetColor(colours[i]));
  }
  EXPECT_EQ(match->attemptsPerPlayer, 3);
  EXPECT_FALSE(match->isProMatch);
}

TEST(MultiplayerSetup, TheOnlineFaceListsOnlyRoomsOfThisVersionAndJoinsTheChosenOne) {
  SetupFixture f(false);
  EXPECT_EQ(f.title.text, "ONLINE MULTIPLAYER");
  EXPECT_EQ(f.roomRequests, 1);
  EXPECT_EQ(f.screen->publicRooms.size(), 9u);
  std::vector<std::string> joined;
  // Records the code and never answers, so this checks just what is sent.
  f.screen->services.joinRoom = [&](const std::string& code, auto, auto) { joined.push_back(code); };
  engine::LogCapture log;
  f.screen->UI_Event_JoinRoom();  // nothing chosen yet
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "matchCode is not valid!"));
  // Index 3 is R4, not R3, because R3 was filtered out by its version. An index taken from the
  // unfiltered answer would join the wrong room.
  f.screen->OnRoomSelected(f.screen->publicRooms[3]);
  f.screen->UI_Event_JoinRoom();
  EXPECT_EQ(joined, std::vector<std::string>{"R4"});
  f.screen->UI_Event_RefereshPublicRooms();  // a reload forgets the choice
  f.screen->UI_Event_JoinRoom();
  // The log has been captured since before the first attempt, so the count of 2 includes that one.
  EXPECT_EQ(log.Count("matchCode is not valid!"), 2);
  EXPECT_EQ(joined.size(), 1u);
}

TEST(MultiplayerSetup, OnlineCreationNeedsAPlayerAndSendsACleanName) {
  SetupFixture f(false);
  std::vector<std::string> names;
  // The generic parameter pack accepts the remaining arguments, since the name is all this test
  // looks at.
  f.screen->services.createRoom = [&](const std::string& name, auto&&...) { names.push_back(name); };
  engine::LogCapture log;
  f.screen->UI_Event_CreateRoom();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ERROR: User is not logged"));
  EXPECT_TRUE(names.empty());
  engine::InputField field{"Room"};
  f.screen->roomNameInputField = &field;
  f.screen->playerName = "Mossy";
  // The text is put in without a change event, so the cleaning has to happen when the room is
  // created.
  field.SetTextWithoutNotify("  bob's-room! ");
  f.screen->UI_Event_CreateRoom();
  field.SetTextWithoutNotify("???");
  f.screen->UI_Event_CreateRoom();
  EXPECT_EQ(names, (std::vector<std::string>{"BOBSROOM", "MOSSY ROOM"}));
}

}  // namespace
}  // namespace slugrace
