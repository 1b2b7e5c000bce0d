/*
 * Pins down when lifecycle callbacks arrive and how lookups, references and destruction behave
 * around them. Probe components append their label and callback name to a shared journal;
 * parameterised cases run a short script and compare the whole journal, so an extra or missing
 * callback fails as surely as a wrong order. The remaining tests use the same fixture, which
 * clears the journal and owns a new runtime for each test. Most changes show up at once, but
 * destruction is completed by the next frame, so the tests step a frame before expecting objects
 * to be gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace {

using engine::GameObject;
using engine::Runtime;

// Shared by all probes, because the order between different components is what matters. SetUp
// empties it before each test.
std::vector<std::string> journal;

// Writes "label.Callback" for every callback, and runs an optional action in Update.
class Probe : public engine::Component {
 public:
  explicit Probe(std::string label, std::function<void(Probe&)> onUpdate = {})
      : label_(std::move(label)), onUpdate_(std::move(onUpdate)) {}
  std::string label_;
  std::function<void(Probe&)> onUpdate_;
  // Left to the update action, which uses it to count its calls and act on a chosen one.
  int value = 0;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  // The note is written before the action runs, so whatever the action triggers appears after this
  // component's Update in the journal.
  void Update() override {
    Note("Update");
    // Calling an empty std::function throws, hence the test for probes made without an action.
    if (onUpdate_) onUpdate_(*this);
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(const char* what) { journal.push_back(label_ + "." + what); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    // The fixed step equals the frame time used below, which is why the expected lists show one
    // FixedUpdate per frame.
    engine::Time::SetFixedDeltaTime(0.01f);
  }
  void Frame() { runtime.Frame(0.01f); }  // one physics step per frame
  Runtime runtime;
};

struct LifecycleCase {
  // Becomes the test's name, so it must be unique and made of letters, digits and underscores.
  const char* label;
  std::function<void(LifecycleTest&)> run;
  std::vector<std::string> expected;
};

// Frame is protected in the fixture and the case lambdas are not members, so Step opens it to
// them.
class LifecycleOrder : public LifecycleTest, public ::testing::WithParamInterface<LifecycleCase> {
 public:
  void Step() { Frame(); }
};

TEST_P(LifecycleOrder, CallbacksComeInTheDocumentedOrder) {
  auto& c = GetParam();
  c.run(*this);
  EXPECT_EQ(journal, c.expected);
}

// The downcast is valid because the cases are run from the parameterised test alone, whose object
// is a LifecycleOrder. Passing a plain LifecycleTest here would be undefined behaviour.
void RunFrame(LifecycleTest& t) { static_cast<LifecycleOrder&>(t).Step(); }

// The function builds a new tree for each Instantiate. The parent's probe is added before the
// child exists, yet both wake only once the tree is complete, parent first.
const engine::ObjectTemplate kParentWithChild{"P", [](GameObject& root) {
  root.AddComponent<Probe>("P");
  GameObject* child = GameObject::Create("C", root.transform());
  child->AddComponent<Probe>("C");
}};

INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"added_to_active_object",
                      [](LifecycleTest& t) {
                        // On an active object Awake and OnEnable run inside AddComponent, so they
                        // stand before the marker, while Start waits for the first frame.
                        GameObject::Create("a")->AddComponent<Probe>("A");
                        journal.push_back("--");
                        RunFrame(t);
                        RunFrame(t);
                      },
                      {"A.Awake", "A.OnEnable", "--", "A.Start", "A.Update", "A.FixedUpdate", "A.LateUpdate",
                       "A.Update", "A.FixedUpdate", "A.LateUpdate"}},
        LifecycleCase{"parents_before_children",
                      [](LifecycleTest& t) {
                        GameObject* p = engine::Instantiate(kParentWithChild);
                        RunFrame(t);
                        journal.push_back("--");
                        // Switching off and on again repeats OnDisable and OnEnable, parent before
                        // child, but not Awake or Start.
                        p->SetActive(false);
                        p->SetActive(true);
                        journal.push_back("--");
                        // Once destruction is requested, the coming frame brings no more updates.
                        // The whole tree is disabled first, and the OnDestroy calls follow.
                        engine::Destroy(p);
                        RunFrame(t);
                      },
                      {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "P.Start", "C.Start", "P.Update",
                       "C.Update", "P.FixedUpdate", "C.FixedUpdate", "P.LateUpdate", "C.LateUpdate", "--",
                       "P.OnDisable", "C.OnDisable", "P.OnEnable", "C.OnEnable", "--", "P.OnDisable",
                       "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}},
        LifecycleCase{"instantiated_inactive_waits_for_activation",
                      [](LifecycleTest& t) {
                        engine::ObjectTemplate inactive{"I", [](GameObject& root) {
                          root.AddComponent<Probe>("I");
                          // The object is switched off after the probe was added, and still
                          // nothing is noted before the marker: callbacks are held back until the
                          // template function has finished.
                          root.SetActive(false);
                        }};
                        GameObject* g = engine::Instantiate(inactive);
                        RunFrame(t);
                        journal.push_back("--");
                        g->SetActive(true);
                        journal.push_back("--");
                        RunFrame(t);
                        engine::Destroy(g);
                        // Switching off an object that is already due to go must not lead to a
                        // second OnDisable; the expected list has just one.
                        g->SetActive(false);
                        RunFrame(t);
                      },
                      {"--", "I.Awake", "I.OnEnable", "--", "I.Start", "I.Update", "I.FixedUpdate", "I.LateUpdate",
                       "I.OnDisable", "I.OnDestroy"}},
        LifecycleCase{"never_active_gets_no_destroy_callback",
                      [](LifecycleTest& t) {
                        GameObject* g = GameObject::Create("n");
                        g->SetActive(false);
                        // Added while inactive, so Awake does not run, and without Awake there is
                        // no OnDestroy either. The expected journal is empty.
                        g->AddComponent<Probe>("N");
                        engine::Destroy(g);
                        RunFrame(t);
                      },
                      {}},
        LifecycleCase{"component_added_during_update",
                      [](LifecycleTest& t) {
                        GameObject* g = GameObject::Create("a");
                        g->AddComponent<Probe>("A", [](Probe& self) {
                          // Acts on the first Update only. B wakes at once and gets Start,
                          // FixedUpdate and LateUpdate in the same frame, but its first Update
                          // comes in the next one.
                          if (self.value++ == 0) self.gameObject()->AddComponent<Probe>("B");
                        });
                        RunFrame(t);
                        RunFrame(t);
                      },
                      {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable", "B.Start",
                       "A.FixedUpdate", "B.FixedUpdate", "A.LateUpdate", "B.LateUpdate", "A.Update", "B.Update",
                       "A.FixedUpdate", "B.FixedUpdate", "A.LateUpdate", "B.LateUpdate"}},
        LifecycleCase{"object_activated_mid_frame",
                      [](LifecycleTest& t) {
                        // Created before A and activated after it. The expected list puts L ahead
                        // of A in FixedUpdate and LateUpdate, so order follows creation and not
                        // activation.
                        GameObject* later = GameObject::Create("later");
                        later->SetActive(false);
                        later->AddComponent<Probe>("L");
                        GameObject::Create("a")->AddComponent<Probe>("A", [later](Probe& self) {
                          if (self.value++ == 0) later->SetActive(true);
                        });
                        RunFrame(t);
                      },
                      {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "L.Awake", "L.OnEnable", "L.Start",
                       "L.FixedUpdate", "A.FixedUpdate", "L.LateUpdate", "A.LateUpdate"}},
        LifecycleCase{"destroy_inside_update_is_deferred",
                      [](LifecycleTest& t) {
                        GameObject* victim = GameObject::Create("v");
                        victim->AddComponent<Probe>("V");
                        GameObject::Create("k")->AddComponent<Probe>("K", [victim](Probe& self) {
                          // True on the second Update, so the first frame shows the normal order
                          // and the second shows the destruction.
                          if (self.value++ == 1) {
                            engine::Destroy(victim);
                            // Reading the name after Destroy is valid because the object stays
                            // until the frame ends. V has had its Update by then and gets no
                            // FixedUpdate or LateUpdate.
                            journal.push_back(victim->name() + " still here");
                          }
                        });
                        RunFrame(t);
                        journal.push_back("--");
                        RunFrame(t);
                      },
                      {"V.Awake", "V.OnEnable", "K.Awake", "K.OnEnable", "V.Start", "K.Start", "V.Update",
                       "K.Update", "V.FixedUpdate", "K.FixedUpdate", "V.LateUpdate", "K.LateUpdate", "--",
                       "V.Update", "K.Update", "v still here", "K.FixedUpdate", "K.LateUpdate", "V.OnDisable",
                       "V.OnDestroy"}},
        LifecycleCase{"disabled_component_awakes_but_does_not_run",
                      [](LifecycleTest& t) {
                        GameObject* g = GameObject::Create("d");
                        g->SetActive(false);
                        Probe* p = g->AddComponent<Probe>("D");
                        // Disabled before its object is activated: activation then brings Awake
                        // alone. OnEnable comes from SetEnabled below, and Start from the frame
                        // after that.
                        p->SetEnabled(false);
                        g->SetActive(true);
                        RunFrame(t);
                        journal.push_back("--");
                        p->SetEnabled(true);
                        RunFrame(t);
                      },
                      {"D.Awake", "--", "D.OnEnable", "D.Start", "D.Update", "D.FixedUpdate", "D.LateUpdate"}},
        LifecycleCase{"pause_and_quit_reach_active_components",
                      [](LifecycleTest& t) {
                        GameObject::Create("q")->AddComponent<Probe>("Q");
                        GameObject* off = GameObject::Create("off");
                        off->AddComponent<Probe>("O");
                        off->SetActive(false);
                        // Drops the notes from the setup, so that the expected list holds just the
                        // application callbacks.
                        journal.clear();
                        Runtime::Current()->SetApplicationPaused(true);
                        // Repeating the same state brings no second Pause. The component on the
                        // inactive object gets none of these callbacks.
                        Runtime::Current()->SetApplicationPaused(true);
                        Runtime::Current()->SetApplicationPaused(false);
                        engine::Application::Quit();
                        // Q has not had its Start yet and doesn't get it here either: after Quit
                        // the frame runs no ordinary callbacks for it.
                        RunFrame(t);
                      },
                      {"Q.Pause", "Q.Resume", "Q.Quit"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LifecycleTest, TemplateClonesHaveTheirOwnComponentsAndChildren) {
  struct Counter : engine::Component {
    int count = 0;
    engine::Ref<GameObject> handle;  // set by the template to the clone's own child
  };
  engine::ObjectTemplate tpl{"T", [](GameObject& root) {
    auto* counter = root.AddComponent<Counter>();
    GameObject* child = GameObject::Create("handle", root.transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    // Runs once per clone, so each handle refers to the child made in the same call. A pointer
    // captured from outside would be shared by all the clones.
    counter->handle = child;
  }};
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetLocalPosition({10, 0, 0});
  GameObject* a = engine::Instantiate(tpl, parent->transform());
  // The clone is turned 90 degrees about z, so its child's local (1, 0, 0) points along y and
  // lands on (0, 5, 0) + (0, 1, 0) = (0, 6, 0). The first clone sits at its parent's (10, 0, 0),
  // which puts its child at 11.
  GameObject* b = engine::Instantiate(tpl, engine::Vector3{0, 5, 0}, engine::Vector3{0, 0, 90});

  Counter* ca = a->GetComponent<Counter>();
  Counter* cb = b->GetComponent<Counter>();
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  ASSERT_NE(ca, cb);
  ca->count = 7;
  EXPECT_EQ(cb->count, 0);
  EXPECT_EQ(ca->handle->transform()->parent(), a->transform());
  EXPECT_EQ(cb->handle->transform()->parent(), b->transform());
  EXPECT_EQ(ca->handle->transform()->position(), (engine::Vector3{11, 0, 0}));
  EXPECT_EQ(cb->handle->transform()->position(), (engine::Vector3{0, 6, 0}));
  EXPECT_EQ(engine::FindObjectsOfType<Counter>(), (std::vector<Counter*>{ca, cb}));
}

// A destroyed object passes through two states. From the request until the frame ends, references
// report it as destroyed but still return the pointer; afterwards they return null.
TEST_F(LifecycleTest, DestroyedQueryAndReferences) {
  GameObject* g = GameObject::Create("g");
  Probe* p = g->AddComponent<Probe>("P");
  GameObject* child = GameObject::Create("child", g->transform());
  engine::Ref<GameObject> ref = g;
  engine::Ref<Probe> probeRef = p;
  engine::Ref<GameObject> childRef = child;

  engine::Destroy(g);
  EXPECT_TRUE(ref.IsDestroyed());
  // The request covers the children at once, though just the parent was named.
  EXPECT_TRUE(childRef.IsDestroyed());
  EXPECT_EQ(ref.get(), g);  // still there until the frame ends
  // Searches by type already skip components whose object is due to go, while the pointer itself
  // is still valid.
  EXPECT_TRUE(engine::FindObjectsOfType<Probe>().empty());
  Frame();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(probeRef.get(), nullptr);
  EXPECT_EQ(childRef.get(), nullptr);
  EXPECT_TRUE(probeRef.IsDestroyed());

  // A component on its own goes, its object stays.
  GameObject* h = GameObject::Create("h");
  engine::Ref<Probe> q = h->AddComponent<Probe>("Q");
  engine::Destroy(q.get());
  // Unlike the search by type above, GetComponent still returns a component that is waiting to be
  // destroyed.
  EXPECT_EQ(h->GetComponent<Probe>(), q.get());
  Frame();
  EXPECT_EQ(q.get(), nullptr);
  EXPECT_EQ(h->GetComponent<Probe>(), nullptr);

  // A Transform cannot be destroyed on its own.
  engine::LogCapture log;
  engine::Destroy(h->transform());
  Frame();
  EXPECT_NE(h->transform(), nullptr);
  // The request is refused with a single log entry, and the object keeps its transform.
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(LifecycleTest, SiblingsSeeEachOtherWhileTheirObjectGoes) {
  struct Partner : engine::Component {};
  struct Unsubscriber : engine::Component {
    // Points to a local of the test, which must outlive the frame in which OnDestroy runs.
    bool* sawPartner;
    explicit Unsubscriber(bool* saw) : sawPartner(saw) {}
    void OnDestroy() override { *sawPartner = GetComponent<Partner>() != nullptr; }
  };
  bool saw = false;
  GameObject* g = GameObject::Create("g");
  // Added first, so it would be the first to go if components were removed one by one between the
  // callbacks. The check needs all the OnDestroy calls to come before any removal.
  g->AddComponent<Partner>();
  g->AddComponent<Unsubscriber>(&saw);
  engine::Destroy(g);
  Frame();
  EXPECT_TRUE(saw);
}

// Four frames of 0.01 leave the delay of 0.05 unfinished. Ten more at time scale 0 add nothing,
// and the fifth counted frame reaches 0.05 and removes the object.
TEST_F(LifecycleTest, DelayedDestroyFollowsScaledTime) {
  engine::Ref<GameObject> g = GameObject::Create("g");
  engine::Destroy(g.get(), 0.05f);
  runtime.RunFrames(4, 0.01f);
  EXPECT_TRUE(g);
  engine::Time::SetTimeScale(0.0f);
  runtime.RunFrames(10, 0.01f);
  EXPECT_TRUE(g);
  engine::Time::SetTimeScale(1.0f);
  runtime.RunFrames(1, 0.01f);
  EXPECT_FALSE(g);
}

TEST_F(LifecycleTest, LookupsByKindHonourActivity) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", root->transform());
  GameObject* b = GameObject::Create("b", a->transform());
  Probe* pb = b->AddComponent<Probe>("B");
  GameObject* c = GameObject::Create("c", root->transform());
  Probe* pc = c->AddComponent<Probe>("C");

  // The tree is root with children a and c, and b below a. The probe on b comes before the one on
  // c although c is nearer to the root, so the search goes down each branch before moving to the
  // next.
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), pb);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{pb, pc}));
  // The search upwards starts with the component's own object, so it finds b's transform and not
  // a's.
  EXPECT_EQ(pb->GetComponentInParent<engine::Transform>(), b->transform());
  // b itself stays switched on, but an inactive ancestor hides it from the lookups below unless
  // inactive objects are asked for with true.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), pc);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{pb, pc}));
  EXPECT_EQ(engine::FindObjectsOfType<Probe>(), (std::vector<Probe*>{pc}));
  EXPECT_EQ(engine::FindObjectsOfType<Probe>(true), (std::vector<Probe*>{pb, pc}));
  EXPECT_FALSE(pb->isActiveAndEnabled());
  EXPECT_EQ(GameObject::Find("b"), nullptr);
  EXPECT_EQ(GameObject::Find("c"), c);

  // Re-parenting under an inactive parent disables, out of it enables.
  c->transform()->SetParent(a->transform());
  EXPECT_FALSE(pc->isActiveAndEnabled());
  c->transform()->SetParent(root->transform());
  EXPECT_TRUE(pc->isActiveAndEnabled());
}

TEST_F(LifecycleTest, LayerTable) {
  using engine::LayerMask;
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("SlugTrail"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 13);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(LayerMask::NameToLayer("PredatorHit")), "PredatorHit");
  // Unknown names add no bit. NameToLayer's -1 must not be used as a shift count, so GetMask has
  // to leave such names out.
  int mask = LayerMask::GetMask({"Track", "Water", "Nope"});
  EXPECT_EQ(mask, (1 << 1) | (1 << 2));
  // Takes a layer index and not a bit: the mask is 2 + 4 = 6, which holds layers 1 and 2 but not
  // 3.
  EXPECT_TRUE(LayerMask::Contains(mask, 2));
  EXPECT_FALSE(LayerMask::Contains(mask, 3));
}

}  // namespace
