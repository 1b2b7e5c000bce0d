/*
 * Loads, adds and unloads small registered scenes and checks what survives, which callbacks run
 * and in what order. The fixture registers builder functions by name; loading a scene runs its
 * builder, whose objects write their callbacks to a shared journal. Outside a frame a load takes
 * effect before the call returns, while one requested during a frame waits for the frame's end.
 * Later tests cover time scale resets, objects created during unloading, chained loads and the
 * quit sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Runtime;
using engine::Scene;
using engine::SceneManager;

// Shared by the marker callbacks and the tests. It outlives a single test, so SetUp clears it
// before anything is loaded.
std::vector<std::string> journal;

// Puts its label before the callback name, so entries such as "Intro.OnDestroy" and "Menu.Awake"
// show the order across scenes.
class Marker : public engine::Component {
 public:
  explicit Marker(std::string label) : label(std::move(label)) {}
  std::string label;

 protected:
  void Awake() override { journal.push_back(label + ".Awake"); }
  void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
  void OnApplicationQuit() override { journal.push_back(label + ".Quit"); }
};

// The long-lived object pattern: the first copy stays across loads, later copies remove
// themselves at creation.
class Keeper : public engine::Component {
 public:
  // Static, so it would carry a pointer from one test into the next if SetUp did not reset it.
  static inline Keeper* instance = nullptr;
  int generation = 0;

 protected:
  void Awake() override {
    // A later copy returns before it touches the instance or asks to be kept, so the first copy
    // stays the registered one.
    if (instance) {
      engine::Destroy(gameObject());
      return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
  }
  void OnDestroy() override {
    // The comparison matters because discarded copies get this callback too. Without it, the
    // second copy's end would clear the pointer to the first.
    if (instance == this) instance = nullptr;
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    Keeper::instance = nullptr;
    for (const char* name : {"Intro", "Menu", "Race", "Overlay"}) {
      // The lambda takes its own string copy of the name, since it runs later, when a test loads
      // the scene.
      SceneManager::Register(name, [name = std::string(name)](Scene) {
        GameObject::Create(name + "-object")->AddComponent<Marker>(name);
        if (name == "Intro") GameObject::Create("keeper")->AddComponent<Keeper>();
      });
    }
  }
  // The registry is reached through static functions, so it is emptied after each test, including
  // the scenes a test registered itself. The runtime member is still alive at this point.
  void TearDown() override { SceneManager::ClearRegistry(); }
  Runtime runtime;
};

TEST_F(SceneTest, SingleLoadReplacesTheSceneButKeepsPersistentObjects) {
  std::vector<std::string> changes;
  // Records the time scale as seen by the subscriber. The scale is 0.3 before the load of Menu,
  // yet the entry reads 1.000000, so the reset happens before the event is sent.
  auto sub = SceneManager::activeSceneChanged().Subscribe([&](Scene from, Scene to) {
    changes.push_back(from.name() + ">" + to.name() + " scale " + std::to_string(engine::Time::timeScale()));
  });
  ASSERT_TRUE(SceneManager::LoadScene("Intro"));
  Keeper* keeper = Keeper::instance;
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(keeper->gameObject()->scene(), SceneManager::dontDestroyOnLoadScene());

  engine::Time::SetTimeScale(0.3f);
  ASSERT_TRUE(SceneManager::LoadScene("Menu"));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(GameObject::Find("Intro-object"), nullptr);
  EXPECT_EQ(Keeper::instance, keeper);

  // A second intro makes a second copy, which removes itself; the first one stays.
  SceneManager::LoadScene("Intro");
  // The second keeper asked for its own destruction in Awake. After this frame a search finds one
  // keeper, the original.
  runtime.Frame(0.1f);
  EXPECT_EQ(Keeper::instance, keeper);
  EXPECT_EQ(engine::FindObjectsOfType<Keeper>().size(), 1u);

  // The second Intro has an Awake but no OnDestroy, because it is still loaded when the journal is
  // compared.
  EXPECT_EQ(journal, (std::vector<std::string>{"Intro.Awake", "Intro.OnDestroy", "Menu.Awake", "Menu.OnDestroy",
                                               "Intro.Awake"}));
  EXPECT_EQ(changes, (std::vector<std::string>{"Untitled>Intro scale 1.000000", "Intro>Menu scale 1.000000",
                                               "Menu>Intro scale 1.000000"}));
}

TEST_F(SceneTest, LoadRequestedInsideAFrameHappensAtItsEnd) {
  SceneManager::LoadScene("Intro");
  // Requests a scene from inside Update, then looks at once whether the old scene is still in
  // place.
  struct Loader : engine::Component {
    bool sawOldSceneAfterRequest = false;
    void Update() override {
      // The flag also keeps the request from being repeated should Update run again.
      if (sawOldSceneAfterRequest) return;
      SceneManager::LoadScene("Race");
      sawOldSceneAfterRequest = GameObject::Find("Intro-object") != nullptr &&
                                SceneManager::GetActiveScene().name() == "Intro";
      journal.push_back(sawOldSceneAfterRequest ? "requested" : "too early");
    }
  };
  GameObject::Create("loader")->AddComponent<Loader>();
  runtime.Frame(0.1f);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Race");
  // "requested" before "Intro.OnDestroy" shows that the old scene outlived the call, and the
  // replacement is complete by the time Frame returns.
  EXPECT_EQ(journal, (std::vector<std::string>{"Intro.Awake", "requested", "Intro.OnDestroy", "Race.Awake"}));
}

TEST_F(SceneTest, AdditiveLoadAndUnload) {
  std::vector<std::string> loaded, unloaded;
  auto l = SceneManager::sceneLoaded().Subscribe([&](Scene s, LoadSceneMode m) {
    // Additive loads get a plus sign, so one list checks both the scene name and the load mode.
    loaded.push_back(s.name() + (m == LoadSceneMode::Additive ? "+" : ""));
  });
  auto u = SceneManager::sceneUnloaded().Subscribe([&](Scene s) { unloaded.push_back(s.name()); });
  SceneManager::LoadScene("Race");
  SceneManager::LoadScene("Overlay", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Race");
  Scene overlay = SceneManager::GetSceneByName("Overlay");
  ASSERT_TRUE(overlay.isLoaded());
  ASSERT_EQ(overlay.GetRootGameObjects().size(), 1u);
  EXPECT_EQ(overlay.GetRootGameObjects()[0]->name(), "Overlay-object");
  // New objects go to the active scene, not the added one.
  EXPECT_EQ(GameObject::Create("late")->scene().name(), "Race");

  EXPECT_TRUE(SceneManager::UnloadSceneAsync("Overlay"));
  // The handle was taken before the unload and can still be asked afterwards; it then reports that
  // its scene is no longer loaded.
  EXPECT_FALSE(overlay.isLoaded());
  EXPECT_NE(GameObject::Find("Race-object"), nullptr);
  EXPECT_EQ(GameObject::Find("Overlay-object"), nullptr);

  engine::LogCapture log;
  EXPECT_FALSE(SceneManager::UnloadSceneAsync("Race"));  // the last scene stays
  EXPECT_FALSE(SceneManager::UnloadSceneAsync("Overlay"));
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  // Each of the three refused calls logs one entry: unloading the last scene, unloading one
  // already gone, and loading an unregistered name.
  EXPECT_EQ(log.entries().size(), 3u);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Race");

  EXPECT_EQ(loaded, (std::vector<std::string>{"Race", "Overlay+"}));
  // The first load replaces the initial scene, so "Untitled" is reported as unloaded before
  // "Overlay".
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Untitled", "Overlay"}));
  EXPECT_EQ(journal, (std::vector<std::string>{"Race.Awake", "Overlay.Awake", "Overlay.OnDestroy"}));
}

TEST_F(SceneTest, UnloadingTheActiveSceneHandsOverAndResetsTheTimeScale) {
  SceneManager::LoadScene("Race");
  SceneManager::LoadScene("Overlay", LoadSceneMode::Additive);
  ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Overlay")));
  engine::Time::SetTimeScale(0.0f);
  std::vector<std::string> changes;
  // Subscribed after Overlay was made active, so the list holds just the handover caused by the
  // unload.
  auto sub = SceneManager::activeSceneChanged().Subscribe(
      [&](Scene from, Scene to) { changes.push_back(from.name() + ">" + to.name()); });
  SceneManager::UnloadSceneAsync("Overlay");
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Race");
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(changes, (std::vector<std::string>{"Overlay>Race"}));
}

// The finder is created before the object it looks for. Its Awake can find that object only
// because callbacks wait until the builder has returned.
TEST_F(SceneTest, BuilderObjectsAwakeOnlyOnceTheWholeSceneExists) {
  struct Finder : engine::Component {
    bool found = false;
    void Awake() override { found = GameObject::Find("built-later") != nullptr; }
  };
  Finder* finder = nullptr;
  SceneManager::Register("Lookup", [&](Scene s) {
    finder = GameObject::Create("finder")->AddComponent<Finder>();
    GameObject::Create("built-later");
    EXPECT_EQ(s.name(), "Lookup");
  });
  SceneManager::LoadScene("Lookup");
  ASSERT_NE(finder, nullptr);
  EXPECT_TRUE(finder->found);
}

TEST_F(SceneTest, ObjectsMadeWhileASceneGoesGoWithIt) {
  struct Spawner : engine::Component {
    // Creates an object while its own scene is being taken down. Whether the ghost disappears
    // depends on whether that scene is the active one.
    void OnDestroy() override { GameObject::Create("ghost"); }
  };
  SceneManager::Register("Haunted", [](Scene) { GameObject::Create("s")->AddComponent<Spawner>(); });
  SceneManager::LoadScene("Haunted");
  SceneManager::LoadScene("Menu");
  // Haunted was active when Menu replaced it, so the ghost was created in Haunted and went with
  // it.
  EXPECT_EQ(GameObject::Find("ghost"), nullptr);
  SceneManager::LoadScene("Haunted", LoadSceneMode::Additive);
  SceneManager::UnloadSceneAsync("Haunted");
  // Not active, so what its last callbacks make lands in the active scene.
  ASSERT_NE(GameObject::Find("ghost"), nullptr);
  EXPECT_EQ(GameObject::Find("ghost")->scene().name(), "Menu");
  // The list may hold null entries, which are skipped. The remaining objects must all belong to a
  // loaded scene, so none is left behind in an unloaded one.
  for (GameObject* g : engine::detail::AllObjects()) {
    if (g) {
      EXPECT_TRUE(g->scene().isLoaded()) << g->name();
    }
  }
}

TEST_F(SceneTest, KeptByTheBuilderItselfStillComesAlive) {
  SceneManager::Register("Boot", [](Scene) {
    GameObject* g = GameObject::Create("kept");
    g->AddComponent<Marker>("Kept");
    // Moves the object out of the scene while the builder is still running, before its Awake. The
    // journal must still show "Kept.Awake", and no OnDestroy after Menu is loaded.
    engine::DontDestroyOnLoad(g);
  });
  SceneManager::LoadScene("Boot");
  SceneManager::LoadScene("Menu");
  EXPECT_EQ(journal, (std::vector<std::string>{"Kept.Awake", "Menu.Awake"}));
  ASSERT_NE(GameObject::Find("kept"), nullptr);
  EXPECT_TRUE(GameObject::Find("kept")->GetComponent<Marker>()->isActiveAndEnabled());
}

TEST_F(SceneTest, ALoadAskedForWhileAnotherIsBuiltFollowsIt) {
  struct Forwarder : engine::Component {
    // Asks for another scene while Splash is still being brought up. The request is carried out
    // after Splash is complete but before the outer LoadScene returns, leaving Menu as the single
    // scene.
    void Awake() override { SceneManager::LoadScene("Menu"); }
  };
  SceneManager::Register("Splash", [](Scene) { GameObject::Create("f")->AddComponent<Forwarder>(); });
  SceneManager::LoadScene("Splash");
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"Menu.Awake"}));
}

// The first frame runs Start, which registers the veto. Quit is then refused, and the callback
// starts a routine that waits two frames. The next frame passes without a quit; in the one after
// it the routine removes the veto and quits for good.
TEST_F(SceneTest, QuitVetoCanHoldAndThenReleaseTheQuit) {
  SceneManager::LoadScene("Race");
  // Refuses once, then (as after leaving a match) removes itself and quits from a routine.
  struct Leaver : engine::Component {
    int veto = 0;
    int asked = 0;
    void Start() override {
      veto = engine::Application::AddWantsToQuit([this] {
        ++asked;
        StartCoroutine(LeaveThenQuit());
        return false;
      });
    }
    engine::Routine LeaveThenQuit() {
      co_await engine::WaitFrames(2);
      // The veto has to go first. If it were still registered, this Quit would ask it again, be
      // refused again and start another routine.
      engine::Application::RemoveWantsToQuit(veto);
      engine::Application::Quit();
    }
  };
  Leaver* leaver = GameObject::Create("leaver")->AddComponent<Leaver>();
  int quitting = 0;
  auto sub = engine::Application::quitting().Subscribe([&] { ++quitting; });
  runtime.Frame(0.1f);

  engine::Application::Quit();
  EXPECT_FALSE(engine::Application::isQuitRequested());
  EXPECT_EQ(leaver->asked, 1);
  runtime.Frame(0.1f);
  EXPECT_FALSE(runtime.quitRequested());
  runtime.Frame(0.1f);
  EXPECT_TRUE(runtime.quitRequested());
  EXPECT_EQ(quitting, 1);
  // Still 1, since the second Quit no longer finds the callback.
  EXPECT_EQ(leaver->asked, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"Race.Awake", "Race.Quit"}));
  // No frame runs after the quit.
  std::int64_t frames = engine::Time::frameCount();
  runtime.Frame(0.1f);
  EXPECT_EQ(engine::Time::frameCount(), frames);
}

// Needs no scenes, so it makes its own runtime instead of using the fixture. The frame rate target
// reads -1 until one is set.
TEST(ApplicationTest, VersionAndFrameRateTarget) {
  Runtime runtime;
  EXPECT_EQ(engine::Application::version(), "0.1.0");
  EXPECT_EQ(engine::Application::targetFrameRate(), -1);
  engine::Application::SetTargetFrameRate(60);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
}

}  // namespace
