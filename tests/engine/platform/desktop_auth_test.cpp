// The desktop sign-in: an anonymous session kept for the user only, the same player id from it
// on every start, no platform account.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include "engine/platform/DesktopAuth.h"
#include "engine/platform/Files.h"

namespace {

// Gives each test an empty data folder of its own through SLUGRACE_DATA_DIR, so that no session
// exists at the start and the user's real one is left alone.
struct AuthDir : ::testing::Test {
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/slugrace-auth-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("SLUGRACE_DATA_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SLUGRACE_DATA_DIR");
    std::filesystem::remove_all(dir);
  }
  std::string dir;
};

TEST_F(AuthDir, TheAnonymousSessionIsKeptAndGivesTheSamePlayerAgain) {
  engine::DesktopAuthService first;
  EXPECT_FALSE(first.SessionTokenExists());
  int signedIn = 0;
  auto sub = first.SignedIn.Subscribe([&] { ++signedIn; });
  // Starts with an error in it, so that an empty answer proves the callback ran; an optional that
  // began empty would pass without any call.
  std::optional<engine::AuthError> answer{engine::AuthError{}};
  first.SignInAnonymously([&](const std::optional<engine::AuthError>& e) { answer = e; });
  EXPECT_FALSE(answer.has_value());
  EXPECT_EQ(signedIn, 1);
  const std::string id = first.PlayerId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_TRUE(first.SessionTokenExists());
  struct stat st{};
  ASSERT_EQ(::stat(engine::DesktopAuthService::SessionPath().c_str(), &st), 0);
  // The mask 077 keeps the group and other bits: mode 0600 gives 0 and passes, while 0644 would
  // give 044.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the session is the user's own";
  // The player id is derived, never stored.
  auto stored = engine::ReadWholeFile(engine::DesktopAuthService::SessionPath());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->find(id), std::string::npos);

  // The answer is empty after the first sign-in, so the error found below can only come from this
  // second call. Signing in twice on one service is refused, not repeated.
  first.SignInAnonymously([&](const std::optional<engine::AuthError>& e) { answer = e; });
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->code, engine::IAuthService::kAlreadySignedIn);

  engine::DesktopAuthService next;  // the next start of the game
  next.SignInAnonymously(nullptr);
  EXPECT_EQ(next.PlayerId(), id);
  next.SignOut();
  EXPECT_EQ(next.PlayerId(), "");

  // The player id hangs on this file alone: once it is gone, the next sign-in makes a different
  // player.
  std::filesystem::remove(engine::DesktopAuthService::SessionPath());
  engine::DesktopAuthService fresh;
  fresh.SignInAnonymously(nullptr);
  EXPECT_NE(fresh.PlayerId(), id) << "a new session is a new player";
}

TEST_F(AuthDir, ThereIsNoPlatformAccountOnADesktop) {
  engine::DesktopPlatformSignIn platform;
  // An empty optional does not equal false, so the check below also fails if the callback was not
  // called before Authenticate returned.
  std::optional<bool> ok;
  platform.Authenticate([&](bool b) { ok = b; });
  EXPECT_EQ(ok, false);
  engine::DesktopAuthService auth;
  std::optional<engine::AuthError> answer;
  auth.SignInWithPlatformCode("code", [&](const std::optional<engine::AuthError>& e) { answer = e; });
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(auth.IsSignedIn());
}

}  // namespace
