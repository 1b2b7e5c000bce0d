// Application links from the command line and the notice of a link opening the running game;
// sharing a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/AppLinks.h"
#include "engine/platform/Share.h"

namespace engine {
namespace {

// The argument list includes the program name at index 0, as argv does. "--link" takes the next
// argument and "--link=" the rest of its own. A trailing "--link" must give an empty link and not
// read past the count, and "--linkage" shows that a matching prefix is not enough.
TEST(AppLinks, LaunchLinkIsReadFromTheCommandLine) {
  struct Case { std::vector<const char*> args; std::string link; };
  const Case cases[] = {
      {{"slugrace", "--link", "https://x.example/app?join=AB"}, "https://x.example/app?join=AB"},
      {{"slugrace", "--local", "--link=https://x.example/app?join=CD"}, "https://x.example/app?join=CD"},
      {{"slugrace", "--link"}, ""},
      {{"slugrace", "--linkage", "x"}, ""},
      {{"slugrace"}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppLinks::LaunchLinkFromArgs(static_cast<int>(c.args.size()), c.args.data()), c.link) << c.args.size();
}

TEST(AppLinks, ActivateSetsTheAddressAndNotifiesEachSubscriberOnce) {
  std::vector<std::string> seen;
  {
    // The subscription ends with this inner block, so the Z2 activation below finds no subscriber.
    // The list is declared outside because the handler holds it by reference and it is read
    // afterwards.
    auto sub = AppLinks::deepLinkActivated().Subscribe([&](std::string url) { seen.push_back(url); });
    AppLinks::Activate("https://x.example/app?join=Z1");
    EXPECT_EQ(AppLinks::absoluteURL(), "https://x.example/app?join=Z1");
  }
  AppLinks::Activate("https://x.example/app?join=Z2");
  EXPECT_EQ(seen, std::vector<std::string>{"https://x.example/app?join=Z1"}) << "no notice after unsubscribing";
  // The address is shared by the whole process, so it is emptied for the tests that follow.
  AppLinks::SetAbsoluteURL("");
  EXPECT_TRUE(AppLinks::absoluteURL().empty());
}

TEST(Share, HeadlessShareLogsTheTextAndReportsNoClipboard) {
  LogCapture capture;
  EXPECT_FALSE(ShareText("https://x.example/app?join=Q9"));
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "Share (text/plain): https://x.example/app?join=Q9"));
}

}  // namespace
}  // namespace engine
