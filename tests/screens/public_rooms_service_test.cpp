// The join tab's room list and the news panel against the stand-in game service: rooms made by
// two client versions, of which this client lists and joins its own; news with markup.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/Widgets.h"
#include "online/Server.h"
#include "engine/render/RichText.h"
#include "screens/NewsPanelUI.h"
#include "screens/PublicRoomsUI.h"
#include "tests/online/LiveService.h"
#include "tests/online/OnlineTestKit.h"
#include "tests/service/StandInService.h"

namespace slugrace {
namespace {

using slugrace::testing::RecordingShell;
using slugrace::testing::StandInService;

// Each test gets a freshly started service and a room list wired to it. The base class supplies
// the service, the client's `server` and RunUntil, which waits for an answer until a condition
// holds.
class PublicRoomsService : public ::testing::Test, protected slugrace::testing::LiveService {
 protected:
  void SetUp() override {
    const std::string why = StartService();
    // StartService returns the reason for a failure and an empty string on success. A fatal
    // failure here keeps the test body from running, so the body can rely on `list` and
    // `newsCanvas`.
    ASSERT_TRUE(why.empty()) << why;
    auto* ui = engine::GameObject::Create("Hub");
    auto* canvas = ui->AddComponent<engine::CanvasComponent>();
    hubObject = ui;
    // Points into the canvas component, which belongs to the hub object.
    newsCanvas = &canvas->canvas;
    list = PublicRoomsUI::Make(*ui, canvas->canvas);
    // Just the version and the final hand-over are replaced. Listing and joining keep the services
    // that Make gave them and so go through the running service.
    list->services.clientVersion = [] { return 7; };
    list->services.subscribeMatch = [this](const BMatch& m) { subscribed.push_back(m); };
  }
  // Waits for the answer before returning. The rooms are therefore created strictly one after
  // another, and the newest-first order checked later depends on that.
  void Create(const std::string& name, int version) {
    bool done = false;
    server->POST_CreateRoom(name, version, 4, 1, 2, {MRound(101, 3), MRound(102, 4)}, true, version == 7,
                            [&](const MMatchContainer&) { done = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return done; })) << name;
  }

  PublicRoomsUI* list = nullptr;
  engine::GameObject* hubObject = nullptr;
  engine::Widget* newsCanvas = nullptr;
  std::vector<BMatch> subscribed;
  engine::LogCapture log;
};

TEST_F(PublicRoomsService, ListsTheRoomsOfThisVersionNewestFirstAndJoinsOne) {
  Create("OLD ROOM", 7);
  Create("OTHER VERSION", 8);
  Create("NEW ROOM", 7);
  list->RefereshPublicRooms();
  // Three rooms exist, but the one of version 8 is dropped, so the list settles at two.
  ASSERT_TRUE(RunUntil([&] { return list->publicRooms.size() == 2; }));
  EXPECT_EQ(list->publicRooms[0]->roomNameText->text, "NEW ROOM");
  EXPECT_EQ(list->publicRooms[1]->roomNameText->text, "OLD ROOM");
  EXPECT_EQ(list->publicRooms[0]->infoText->text, "COMPETITIVE");
  // The creator already counts as a player, out of the limit of 4 given in Create.
  EXPECT_EQ(list->publicRooms[0]->playersText->text, "1/4");
  bool asked = false;
  for (const auto& r : service.Requests())
    if (r["path"] == "matchmaking/get_public")
      asked = r["fields"] == nlohmann::json::parse(R"([["order","desc"],["limit","10"],["offset","0"]])");
  EXPECT_TRUE(asked);

  // The service makes up the code, so the test reads it from the row and compares it with the
  // match handed over.
  const std::string code = list->publicRooms[1]->MatchJoinCode();
  ASSERT_FALSE(code.empty());
  list->publicRooms[1]->button->onClick.Invoke();
  list->UI_Event_JoinRoom();
  ASSERT_TRUE(RunUntil([&] { return subscribed.size() == 1; }));
  EXPECT_EQ(subscribed[0].invite_code, code);
  EXPECT_EQ(subscribed[0].name, "OLD ROOM");
}

TEST_F(PublicRoomsService, ServiceNewsKeepTheirOrderAndMarkupIntoThePanel) {
  ASSERT_TRUE(service.Control("news", {{"news", R"([
      {"id": 4, "title": "<color=#ff0000>Night</color> world", "short_description": "", "content": "Race <i>now</i>!", "is_active": 1},
      {"id": 5, "title": "Cup", "short_description": "", "content": "Every Sunday", "is_active": 2}])"}}));
  // Empty until the answer arrives, which lets the wait tell no answer from an empty list of news.
  std::optional<BNewsContainer> got;
  server->GET_GetNews([&](const BNewsContainer& c) { got = c; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
  ASSERT_EQ(got->news.size(), 2u);
  EXPECT_EQ(got->news[1].title, "Cup");
  EXPECT_EQ(got->news[1].is_active, 2);
  NewsPanelUI* panel = NewsPanelUI::Make(*hubObject, *newsCanvas);
  // No close action is given here; the panel is filled but not closed.
  panel->InitPanel(got->news[0].title, got->news[0].content, nullptr);
  const auto title = engine::ParseRichText(panel->titleText->text, panel->titleText->style);
  // The colour tag splits the title into "Night" and " world".
  ASSERT_EQ(title.size(), 2u);
  EXPECT_EQ(title[0].text, "Night");
  EXPECT_EQ(title[0].color, (engine::Color{1, 0, 0, 1}));
  const auto body = engine::ParseRichText(panel->contentText->text, panel->contentText->style);
  // The italic tag splits the text into "Race ", "now" and "!", so the middle run is the slanted
  // one.
  ASSERT_EQ(body.size(), 3u);
  EXPECT_TRUE(body[1].italic);
}

}  // namespace
}  // namespace slugrace
