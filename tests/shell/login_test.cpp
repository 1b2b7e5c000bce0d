// The login against the stand-in service on 127.0.0.1, with scripted sign-in doubles: the
// account paths, the application token, the version check, the socket wait, and the way out
// to offline play.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "engine/crypto/Base64.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/math/Random.h"
#include "engine/platform/StoredSettings.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "shell/IntroManager.h"
#include "tests/shell/LoginWorld.h"

namespace {

using namespace slugrace;
using slugrace::testing::LoginWorld;
using engine::AuthError;

// Runs the login sequence against a local test service, with the sign-in library and the platform
// replaced by scripted doubles in LoginWorld. A test sets the answers, calls Build and Login, and
// steps frames until LoginEnded; then w.completed holds the login state reached, or stays empty
// when a box has stopped the login. The sequence takes in account sign-in, an encrypted token, a
// version check before the profile request, and the socket channel. The token, the version
// comparison and the socket wait are also tested alone, without the service.
constexpr int kLinkedElsewhere = engine::IAuthService::kAccountAlreadyLinked;

TEST(Login, AccountPathsGiveTheirCallsLabelAndState) {
  // One scripted start and its expected outcome. calls lists the calls to the sign-in service in
  // order; state without a value stands for the failure box, in which case label is not compared.
  struct Row {
    const char* what;
    int storedLinked;
    bool sessionToken;
    bool platformAuthenticates;
    // No value means the call succeeds; a value is the error the double answers with.
    std::optional<AuthError> anonymous, platformSignIn, link;
    std::vector<std::string> calls;
    int authentications;
    std::string label;
    std::optional<LoginState> state;  // none: the "LOGIN FAILED" box
  };
  // The prefix in the recorded call tells a sign-in from a link; where both occur, they use the
  // one code of a single platform authentication.
  const std::string code = "signin:one-time-code", linkCode = "link:one-time-code";
  // The longest path: an anonymous session exists, but the platform account is already linked
  // elsewhere, so linking answers kLinkedElsewhere. The login then signs out and signs in with the
  // platform code; if this fails too, it goes back to an anonymous session. An account stored as
  // linked skips the platform even when it could authenticate, hence 0 authentications.
  const std::vector<Row> rows = {
      {"linked before", 1, true, true, {}, {}, {}, {"init", "anonymous"}, 0, "LINKED ACCOUNT",
       LoginState::ConnectedLinkedAccount},
      {"first start, no platform", 0, false, false, {}, {}, {}, {"init", "anonymous"}, 1, "ANONYMOUS ACCOUNT",
       LoginState::ConnectedAnonymously},
      {"first start, platform", 0, false, true, {}, {}, {}, {"init", code}, 1, "LINKED ACCOUNT",
       LoginState::ConnectedLinkedAccount},
      {"anonymous before, linked now", 0, true, true, {}, {}, {}, {"init", "anonymous", linkCode}, 1,
       "LINKED ACCOUNT", LoginState::ConnectedLinkedAccount},
      {"already linked elsewhere, its sign-in works", 0, true, true, {}, {}, AuthError{kLinkedElsewhere, "linked"},
       {"init", "anonymous", linkCode, "signout", code}, 1, "LINKED ACCOUNT", LoginState::ConnectedLinkedAccount},
      {"already linked elsewhere, its sign-in fails", 0, true, true, {}, AuthError{9, "denied"},
       AuthError{kLinkedElsewhere, "linked"}, {"init", "anonymous", linkCode, "signout", code, "anonymous"}, 1,
       "ANONYMOUS ACCOUNT", LoginState::ConnectedAnonymously},
      {"anonymous answers 10000", 0, false, false, AuthError{10000, "x"}, {}, {}, {"init", "anonymous"}, 1,
       "ANONYMOUS ACCOUNT", LoginState::ConnectedAnonymously},
      {"anonymous answers already signed in", 0, false, false, AuthError{5, "player already signed in"}, {}, {},
       {"init", "anonymous"}, 1, "ANONYMOUS ACCOUNT", LoginState::ConnectedAnonymously},
      {"anonymous fails", 0, false, false, AuthError{7, "network down"}, {}, {}, {"init", "anonymous"}, 1, "",
       std::nullopt},
      {"a fault of the service library", 1, false, false, AuthError{0, "library fault", false}, {}, {},
       {"init", "anonymous"}, 0, "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LoginWorld w;
    ASSERT_EQ(w.Start(), "");
    // The link flag is stored before Build and Login, since it decides whether the platform is
    // asked at all.
    engine::StoredSettings::SetInt("LinkedAccount", row.storedLinked);
    w.auth.sessionToken = row.sessionToken;
    // Two anonymous errors still count as signed in: the answer 10000 and the one saying the
    // player is already signed in. The others end in the failure box.
    w.auth.anonymousAnswer = row.anonymous;
    w.auth.platformSignInAnswer = row.platformSignIn;
    w.auth.linkAnswer = row.link;
    w.platform.authenticates = row.platformAuthenticates;
    w.Build();
    w.game->Login();
    EXPECT_TRUE(w.parts.login->loginPanelShown());
    ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
    EXPECT_EQ(w.auth.calls, row.calls);
    EXPECT_EQ(w.platform.authentications, row.authentications);
    if (!row.state) {
      EXPECT_FALSE(w.completed.has_value());
      EXPECT_NE(TextBox::FindOpen("LOGIN FAILED"), nullptr);
      EXPECT_TRUE(w.log.Contains(engine::LogLevel::Warning,
                                 "AUTHENTICATION SERVICE NOT REACHABLE: " + row.anonymous->message));
      EXPECT_EQ(w.game->CurrentLoginState(), LoginState::NotLogged);
      continue;
    }
    EXPECT_EQ(w.completed, row.state);
    EXPECT_EQ(w.game->CurrentLoginState(), *row.state);
    EXPECT_EQ(w.parts.login->logginInText(), row.label);
    EXPECT_FALSE(w.parts.login->loginPanelShown());
    EXPECT_TRUE(w.parts.login->isLoggedIn());
    EXPECT_EQ(w.parts.player->Coins(), 120);  // the login answer's balance
    EXPECT_TRUE(w.parts.player->IsLoggedIn());
    EXPECT_TRUE(w.log.Contains("ALL LOGINS COMPLETED"));
  }
}

TEST(Login, TheTokenDecryptsToThePlayerIdAndTheIvIsFreshAndLeavesTheRaceGeneratorAlone) {
  LoginManager login;
  login.applicationKey = slugrace::testing::kTestAppKey;
  // The race generator is put in a known state and compared afterwards: drawing the IV from it
  // would shift the numbers a race gets.
  engine::Random::InitState(99);
  const auto before = engine::Random::GetState();
  std::string iv1, iv2;
  const auto token = login.AESEncryption("player-0042", iv1);
  ASSERT_TRUE(token.has_value());
  ASSERT_TRUE(login.AESEncryption("player-0042", iv2).has_value());
  EXPECT_NE(iv1, iv2);
  EXPECT_EQ(engine::Random::GetState(), before);
  for (const std::string& iv : {iv1, iv2}) {
    // CBC takes an IV of one AES block, 16 bytes.
    ASSERT_EQ(iv.size(), 16u);
    EXPECT_EQ(iv.find_first_not_of(LoginManager::kIvAlphabet), std::string::npos) << iv;
  }
  auto cipher = engine::Base64Decode(*token);
  ASSERT_TRUE(cipher.has_value());
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // EVP_DecryptUpdate may write up to one block more than it is given, so the buffer has 16 spare
  // bytes.
  std::vector<unsigned char> plain(cipher->size() + 16);
  int n1 = 0, n2 = 0;
  ASSERT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(slugrace::testing::kTestAppKey),
                               reinterpret_cast<const unsigned char*>(iv1.data())),
            1);
  ASSERT_EQ(EVP_DecryptUpdate(ctx, plain.data(), &n1, cipher->data(), static_cast<int>(cipher->size())), 1);
  // With padding on, Update holds back the last block and Final writes it after n1 bytes. For the
  // 11 characters of "player-0042", one block of 16 bytes, n1 is 0 and n2 is 11.
  ASSERT_EQ(EVP_DecryptFinal_ex(ctx, plain.data() + n1, &n2), 1);
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data()), static_cast<std::size_t>(n1 + n2)), "player-0042");

  // A key of the wrong length gives no token, and the IV is emptied too, so a caller is not left
  // with an IV that has no token.
  login.applicationKey = "too short";
  std::string iv3 = "x";
  EXPECT_FALSE(login.AESEncryption("player-0042", iv3).has_value());
  EXPECT_TRUE(iv3.empty());
}

TEST(Login, TheServiceChecksTheTokenWithTheSameKeyAndKnowsThePlayerAgain) {
  LoginWorld w;
  ASSERT_EQ(w.Start(), "");
  w.Build();
  w.game->Login();
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
  ASSERT_EQ(w.completed, LoginState::ConnectedAnonymously);
  const int first = w.parts.player->CurrentPlayerData()->id_server;
  // The channel showed the REST session with its user id (the service lets nothing else in).
  auto sockets = nlohmann::json::parse(w.service.Control("sockets", {}, true).value_or("[]"));
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_EQ(sockets[0]["userId"], std::to_string(first));
  EXPECT_EQ(sockets[0]["cookie"].get<std::string>().rfind("session=", 0), 0u);
  // The same player signs in again and is the same user; a wrong key is refused.
  w.completed.reset();
  w.auth.SignOut();
  w.game->Login();
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
  ASSERT_EQ(w.completed, LoginState::ConnectedAnonymously);
  EXPECT_EQ(w.parts.player->CurrentPlayerData()->id_server, first);
  w.completed.reset();
  w.auth.SignOut();
  // 32 characters is the length AES-256 needs, so the token can be built and the refusal comes
  // from the service, not from the key check.
  w.parts.login->applicationKey = std::string(32, 'k');
  w.game->Login();
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
  EXPECT_FALSE(w.completed.has_value());
  EXPECT_NE(TextBox::FindOpen("LOGIN FAILED"), nullptr);
  // Neither the key nor the player id ever reach the log.
  for (const auto& e : w.log.entries()) {
    EXPECT_EQ(e.text.find(slugrace::testing::kTestAppKey), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find("player-0042"), std::string::npos) << e.text;
  }
}

TEST(Login, TheServiceRefusesAChannelWhoseSessionIsAnotherUsers) {
  LoginWorld w;
  ASSERT_EQ(w.Start(), "");
  w.Build();
  w.game->Login();
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
  ASSERT_EQ(w.completed, LoginState::ConnectedAnonymously);
  const int user = w.parts.player->CurrentPlayerData()->id_server;
  for (const std::string& cookie : {std::string("session=forged"), std::string()}) {
    SCOPED_TRACE(cookie);
    w.parts.socket->SetSessionCookie(cookie);
    // The user id is the right one; the session cookie alone is wrong or missing.
    w.parts.socket->StartSocketServer(user, "ws://127.0.0.1:" + std::to_string(w.service.port()) + "/");
    // The condition is never true, so this just lets frames run up to the limit of 1.0, giving a
    // wrong acceptance time to show.
    w.RunUntil([] { return false; }, 1.0);
    EXPECT_NE(w.parts.socket->GetConnectionStatus(), 1);
  }
}

TEST(Login, APlainStartGoesThroughTheIntroSignsInAndReachesTheMenuWithTheProfile) {
  LoginWorld w;
  ASSERT_EQ(w.Start(), "");
  w.Build();
  engine::SceneManager::Register("Intro", [](engine::Scene) {
    // The test does not call Login: the intro's end after 0.2 s changes to the menu, and that
    // change starts the login.
    engine::GameObject::Create("Intro")->AddComponent<IntroManager>()->waitFor = 0.2f;
  });
  engine::SceneManager::Register("Menu", [](engine::Scene) {});
  engine::SceneManager::LoadScene("Intro");
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
  EXPECT_EQ(w.completed, LoginState::ConnectedAnonymously);
  PlayerManager& p = *w.parts.player;
  EXPECT_EQ(p.Coins(), 120);
  ASSERT_NE(p.CurrentPlayerData(), nullptr);
  EXPECT_EQ(p.CurrentPlayerData()->xp, 40);
  EXPECT_EQ(p.CurrentPlayerData()->playerName, "PLAYER" + std::to_string(p.CurrentPlayerData()->id_server));
  EXPECT_TRUE(CurrentLocalProfile().signedIn);
  EXPECT_EQ(p.ClientVersion(), ClientVersionNumber(engine::Application::version()));
  engine::SceneManager::ClearRegistry();
}

TEST(Login, VersionTable) {
  struct Row {
    std::optional<std::string> server;  // none: no "game_version" stat
    std::string app;
    VersionCheck result;
  };
  // The major number is compared first, then the minor one. 1.3.0 against 1.2.9 is a minor update,
  // 1.5.0 against 2.0.0 none, because the application is ahead. Two parts on either side give
  // NotParsed, while three parts with a letter give Error, even in the last place.
  const std::vector<Row> rows = {
      {"1.3.0", "1.2.9", VersionCheck::MinorUpdate},  {"2.0.0", "1.9.9", VersionCheck::MajorUpdate},
      {"2.0.0", "1.5.0", VersionCheck::MajorUpdate},  {"1.5.0", "2.0.0", VersionCheck::UpToDate},
      {"1.2", "1.2.0", VersionCheck::NotParsed},      {"1.x.0", "1.2.0", VersionCheck::Error},
      {"1.2.0", "1.2.7", VersionCheck::UpToDate},     {std::nullopt, "0.1.0", VersionCheck::UpToDate},
      {"1.2.0", "1.2", VersionCheck::NotParsed},      {"1.2.x", "1.2.0", VersionCheck::Error},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.server.value_or("none") + " against " + row.app);
    BLoginUser user;
    user.id = 7;
    // An unrelated stat stands first, so the version has to be found by its key and not by its
    // position.
    user.game_stats.push_back({"worlds_version", "3"});
    if (row.server) user.game_stats.push_back({"game_version", *row.server});
    EXPECT_EQ(CheckClientVersion(&user, row.app), row.result);
  }
  // No user and no "game_version" stat are treated alike: nothing to compare, so no update is
  // reported.
  EXPECT_EQ(CheckClientVersion(nullptr, "0.0.0"), VersionCheck::UpToDate);
}

TEST(Login, AMajorUpdateStopsBeforeTheProfileAndAMinorOneGoesOn) {
  // The expected boxes hold while the application's own version is 0.x with x below 9; from 0.9 on
  // the second pass would find no minor update.
  for (const char* serverVersion : {"9.0.0", "0.9.0"}) {
    SCOPED_TRACE(serverVersion);
    LoginWorld w;
    ASSERT_EQ(w.Start(false, {"--game-version", serverVersion}), "");
    w.Build();
    w.game->Login();
    ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
    bool profileAsked = false;
    for (const auto& r : w.service.Requests()) profileAsked |= r["path"] == "profile";
    if (serverVersion[0] == '9') {
      EXPECT_NE(TextBox::FindOpen("MAJOR UPDATE"), nullptr);
      EXPECT_FALSE(profileAsked);
      w.PressOn("MAJOR UPDATE", "PLAY OFFLINE");
      EXPECT_EQ(w.completed, LoginState::PlayingOffline);
    } else {
      EXPECT_TRUE(profileAsked);
      EXPECT_EQ(w.completed, LoginState::ConnectedAnonymously);
      EXPECT_NE(TextBox::FindOpen("MINOR UPDATE"), nullptr);
    }
  }
}

TEST(Login, TheSocketWaitEndsAfterEightSecondsEvenWhenTheConnectComesInTheLastFrame) {
  // Frames of 1 s: the connect arrives before the 7th or before the 8th (last) frame.
  for (int connectBeforeFrame : {7, 8}) {
    SCOPED_TRACE(connectBeforeFrame);
    engine::Runtime runtime;
    auto* flow = engine::GameObject::Create("Login");
    auto* socket = flow->AddComponent<SocketServer>();
    auto* login = flow->AddComponent<LoginManager>();
    login->socketServer = socket;
    // The optional tells a success callback that was not called from one called with false.
    std::optional<bool> linked;
    std::string failure;
    login->StartCoroutine(login->StartSocketServerRoutine(
        7, "ws://127.0.0.1:1/", [&](bool l) { linked = l; }, [&](const std::string& e) { failure = e; }));
    for (int frame = 1; frame <= 9; ++frame) {
      // Time reaches 7 s in frame 7, so that connect is in time. In frame 8 it reaches the limit
      // of 8 s, and the timeout wins although the connect came just before.
      if (frame == connectBeforeFrame) SocketServer::OnSocketConnected.Invoke(true);
      runtime.Frame(1.0f);
    }
    if (connectBeforeFrame == 8) {
      EXPECT_EQ(failure, "Cannot connect to socket server: TIMEOUT");
      EXPECT_FALSE(linked.has_value());
    } else {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(linked, false);
      EXPECT_TRUE(login->isLoggedIn());
    }
  }
}

TEST(Login, APlainSocketAddressOfAnotherHostIsRefused) {
  engine::Runtime runtime;
  auto* flow = engine::GameObject::Create("Login");
  auto* login = flow->AddComponent<LoginManager>();
  login->socketServer = flow->AddComponent<SocketServer>();
  std::string failure;
  login->StartCoroutine(
      login->StartSocketServerRoutine(7, "ws://example.com/", nullptr, [&](const std::string& e) { failure = e; }));
  // No frame is run: the address is checked before the routine first waits, so the refusal is
  // there when StartCoroutine returns.
  EXPECT_NE(failure.find("wss://"), std::string::npos) << failure;
}

TEST(Login, WithTheServiceDownTheFailureBoxLeadsToOfflinePlayWithTheSavedRoster) {
  LoginWorld w;
  ASSERT_EQ(w.Start(/*serviceDown=*/true), "");
  auto saved = std::make_shared<SlugData>("1:1:1", "", 31);
  // Saved before Build and Login, because offline play takes the roster from the save; the slug's
  // server id 31 is what the end of the test looks for.
  SavesDataManager::SaveRoaster(std::make_shared<std::vector<SlugDataRef>>(std::vector<SlugDataRef>{saved}));
  w.Build();
  w.game->Login();
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
  TextBox* box = TextBox::FindOpen("LOGIN FAILED");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->message(), "CANNOT CONNECT TO SERVER:\n In offline mode you can only play local matches");
  EXPECT_EQ(box->currentButtons(), (std::vector<std::string>{"PLAY OFFLINE", "RETRY"}));
  EXPECT_TRUE(box->isPriority());
  // RETRY runs the whole sequence again with the panel shown.
  w.PressOn("LOGIN FAILED", "RETRY");
  EXPECT_TRUE(w.parts.login->loginPanelShown());
  // The second attempt fails as well and opens a box of its own, which has to be there before PLAY
  // OFFLINE can be pressed.
  ASSERT_TRUE(w.RunUntil([&] { return TextBox::FindOpen("LOGIN FAILED") != nullptr; }));
  w.PressOn("LOGIN FAILED", "PLAY OFFLINE");
  EXPECT_EQ(w.completed, LoginState::PlayingOffline);
  EXPECT_TRUE(w.game->IsPlayingOffline());
  EXPECT_FALSE(w.parts.login->loginPanelShown());
  ASSERT_EQ(w.parts.player->SlugsRoaster().size(), 1u);
  EXPECT_EQ(w.parts.player->SlugsRoaster()[0]->serverID, 31);
}

}  // namespace

namespace {

TEST(Login, AHostThatCannotBeResolvedAtTheFirstLoginEndsInTheFailureBox) {
  slugrace::testing::ScriptedTransportForShell transport;  // outlives the client
  LoginWorld w;
  ASSERT_EQ(w.Start(/*serviceDown=*/true), "");
  w.Build();
  w.parts.server->SetTransport(&transport);
  w.game->Login();
  // FailLast answers the request sent last, so one must have gone out first.
  ASSERT_TRUE(w.RunUntil([&] { return !transport.sent.empty(); }));
  transport.FailLast("Cannot resolve destination host");
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }, 5.0));
  EXPECT_NE(TextBox::FindOpen("LOGIN FAILED"), nullptr);
  EXPECT_EQ(TextBox::FindOpen("CONNECTION LOST"), nullptr) << "the priority failure box replaced it";
  w.PressOn("LOGIN FAILED", "PLAY OFFLINE");
  EXPECT_EQ(w.completed, LoginState::PlayingOffline);
}

}  // namespace
