// Links of a later launch reach the running game over the data folder's socket.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/platform/AppLinks.h"
#include "engine/platform/Files.h"
#include "engine/platform/LinkForwarding.h"

namespace {

// Gives each test its own data folder, and with it its own socket, and collects the links that
// reach AppLinks in the order they arrive.
struct LinkWorld : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/slugrace-links-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("SLUGRACE_DATA_DIR", dir.c_str(), 1);
    sub = engine::AppLinks::deepLinkActivated().Subscribe([this](std::string link) { links.push_back(link); });
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture, while the event it is subscribed to outlives
    // the test, so the subscription is dropped first.
    sub = {};
    unsetenv("SLUGRACE_DATA_DIR");
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  std::vector<std::string> links;
  engine::EventSubscription sub;
};

TEST_F(LinkWorld, ALaterLaunchHandsItsLinkToTheRunningGame) {
  EXPECT_FALSE(engine::LinkInbox::ForwardToRunningGame("https://x/app?join=A")) << "no game runs yet";
  engine::LinkInbox inbox;
  ASSERT_TRUE(inbox.Listen());
  struct stat st{};
  ASSERT_EQ(::stat((std::filesystem::path(dir) / engine::LinkInbox::kSocketFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "only the user may use the socket";

  // The second inbox uses the same folder. It must notice that the first one still answers and
  // leave its socket alone. Its probe reaches the first inbox as a connection without a link,
  // which Poll has to accept without telling any subscriber.
  engine::LinkInbox second;
  std::string why;
  EXPECT_FALSE(second.Listen(&why)) << "one game takes the links";
  EXPECT_EQ(why, "another game takes the links");
  inbox.Poll();  // the probe of the second one brought nothing
  EXPECT_TRUE(links.empty());

  // Both calls succeed before the inbox polls, so a sender does not wait for the game to read. The
  // links stay queued until one Poll delivers them in the order they were sent.
  EXPECT_TRUE(engine::LinkInbox::ForwardToRunningGame("https://x/app?join=ABC"));
  EXPECT_TRUE(engine::LinkInbox::ForwardToRunningGame("https://x/app?join=DEF"));
  inbox.Poll();
  EXPECT_EQ(links, (std::vector<std::string>{"https://x/app?join=ABC", "https://x/app?join=DEF"}));
  EXPECT_EQ(engine::AppLinks::absoluteURL(), "https://x/app?join=DEF");

  // One byte over the limit is refused on the sending side, and the Poll after it still finds only
  // the two earlier links.
  EXPECT_FALSE(engine::LinkInbox::ForwardToRunningGame(std::string(engine::LinkInbox::kMaxLinkBytes + 1, 'a')));
  inbox.Poll();
  EXPECT_EQ(links.size(), 2u);
}

TEST_F(LinkWorld, ASocketLeftByAGameThatIsGoneIsTakenOver) {
  { engine::LinkInbox gone; ASSERT_TRUE(gone.Listen()); }
  // A crash leaves the file behind.
  std::filesystem::create_directories(dir);
  { std::ofstream(std::filesystem::path(dir) / engine::LinkInbox::kSocketFile) << ""; }
  // The file now under the socket's name is a plain one that nobody answers on, so Listen must
  // replace it and not report another game.
  engine::LinkInbox inbox;
  EXPECT_TRUE(inbox.Listen());
  EXPECT_TRUE(engine::LinkInbox::ForwardToRunningGame("https://x/app?join=Z"));
  inbox.Poll();
  EXPECT_EQ(links, std::vector<std::string>{"https://x/app?join=Z"});
}

}  // namespace
