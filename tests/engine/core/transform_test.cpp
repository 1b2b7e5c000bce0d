/*
 * Checks how transforms map points into the world, change parents and behave under mirrored or
 * collapsed parents. The tests that need objects build a small tree on the fixture's runtime, set
 * local values, then read world values back and compare within a tolerance. A half turn about x or
 * y acts as a mirror of the plane, and much of the expected arithmetic rests on that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

struct Placement {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
};

// The values are local, so they are also the world placement only while the object has no parent.
void Place(Transform* t, const Placement& p) {
  t->SetLocalPosition(p.position);
  t->SetLocalEulerAngles(p.euler);
  t->SetLocalScale(p.scale);
}

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// In the plane, the origin and the two unit points pin down an affine map; the fourth mixes both
// axes and adds depth. The loops below count on exactly four entries.
const Vector3 kSamples[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, -3, 1}};

class TransformTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
};

struct ReparentCase {
  // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits and
  // underscores.
  const char* label;
  Placement from;
  Placement to;
};

class ReparentKeepsWorld : public TransformTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(ReparentKeepsWorld, EveryPointStaysPut) {
  const ReparentCase& c = GetParam();
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Place(a->transform(), c.from);
  Place(b->transform(), c.to);
  GameObject* child = GameObject::Create("child", a->transform());
  // The child can have unequal x and y scale because each parent in the table has x and y scales
  // of equal size. A parent stretched along one axis would shear a turned child, which position,
  // angle and scale cannot express.
  Place(child->transform(), {{1, 2, 0.5f}, {0, 0, 25}, {1.5f, 1, 1}});

  Vector3 before[4];
  for (int i = 0; i < 4; ++i) before[i] = child->transform()->TransformPoint(kSamples[i]);
  Vector3 pos = child->transform()->position();

  child->transform()->SetParent(b->transform(), true);
  ASSERT_EQ(child->transform()->parent(), b->transform());
  for (int i = 0; i < 4; ++i) ExpectNear(child->transform()->TransformPoint(kSamples[i]), before[i]);
  ExpectNear(child->transform()->position(), pos);

  // And back out to the root.
  child->transform()->SetParent(nullptr, true);
  for (int i = 0; i < 4; ++i) ExpectNear(child->transform()->TransformPoint(kSamples[i]), before[i]);
}

// In three cases just one of the two parents mirrors, so the child's local values must take up the
// flip. In mirror_y_to_mirror_x both do, and the flips combine into a plain turn.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReparentKeepsWorld,
    ::testing::Values(
        ReparentCase{"identity_to_moved", {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{5, -2, 1}, {0, 0, 90}, {1, 1, 1}}},
        ReparentCase{"rotated_scaled_to_mirror_y", {{3, 1, 0}, {0, 0, 30}, {2, 2, 1}}, {{-4, 0, 0}, {0, 180, 0}, {1, 1, 1}}},
        ReparentCase{"mirror_x_to_plain", {{1, 1, 0}, {180, 0, 10}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}},
        ReparentCase{"mirror_y_to_mirror_x", {{2, 0, 0}, {0, 180, 45}, {0.5f, 0.5f, 1}}, {{0, 3, 2}, {180, 0, -20}, {3, 3, 2}}},
        ReparentCase{"negative_scale_to_rotated", {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}}, {{1, 2, 0}, {0, 0, 135}, {1, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TransformTest, ReparentWithoutKeepingLeavesLocalValues) {
  GameObject* a = GameObject::Create("a");
  Place(a->transform(), {{10, 0, 0}, {0, 180, 0}, {2, 2, 1}});
  GameObject* child = GameObject::Create("child");
  Place(child->transform(), {{1, 2, 0}, {0, 0, 30}, {1, 1, 1}});
  child->transform()->SetParent(a->transform(), false);
  ExpectNear(child->transform()->localPosition(), {1, 2, 0});
  ExpectNear(child->transform()->localEulerAngles(), {0, 0, 30});
  // Mirrored about x and scaled by 2, then moved by 10.
  ExpectNear(child->transform()->position(), {10 - 2, 4, 0});
}

// The turn about z comes first, the mirror second. For {0, 180, 90} the point (1, 0) turns to (0,
// 1), and negating x leaves it there; mirroring first would end at (0, -1).
TEST_F(TransformTest, HalfTurnsAboutXAndYMirror) {
  struct Case {
    Vector3 euler;
    Vector3 point;
    Vector3 expected;
  } cases[] = {
      {{0, 180, 0}, {1, 2, 0}, {-1, 2, 0}},
      {{180, 0, 0}, {1, 2, 0}, {1, -2, 0}},
      {{180, 180, 0}, {1, 2, 0}, {-1, -2, 0}},
      {{0, 180, 90}, {1, 0, 0}, {0, 1, 0}},  // turned first, then mirrored: x stays 0
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
  };
  GameObject* g = GameObject::Create();
  for (const auto& c : cases) {
    g->transform()->SetLocalEulerAngles(c.euler);
    ExpectNear(g->transform()->TransformPoint(c.point), c.expected, 1e-6f);
  }
  // A child turning by 30 under a mirrored parent turns the other way in the world.
  g->transform()->SetLocalEulerAngles({0, 180, 0});
  GameObject* child = GameObject::Create("c", g->transform());
  child->transform()->SetLocalEulerAngles({0, 0, 30});
  ExpectNear(child->transform()->right(), {-std::cos(30 * engine::Mathf::Deg2Rad), std::sin(30 * engine::Mathf::Deg2Rad), 0});
  EXPECT_LT(child->transform()->lossyScale().y, 0.0f);
}

TEST_F(TransformTest, ZeroScaleCollapsesWithoutBreakingAnything) {
  GameObject* p = GameObject::Create("p");
  Place(p->transform(), {{3, 4, 0}, {0, 0, 30}, {0, 0, 0}});
  GameObject* child = GameObject::Create("c", p->transform());
  child->transform()->SetLocalPosition({2, 1, 5});

  ExpectNear(child->transform()->position(), {3, 4, 0});
  // With the parent's scale at 0 every point lands on (3, 4, 0), so there is no inverse. Only
  // finite numbers are required here, not particular ones.
  Vector3 local = child->transform()->InverseTransformPoint({7, 7, 7});
  EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
  engine::Affine2 inv;
  EXPECT_FALSE(child->transform()->TryGetWorldToLocalMatrix(inv));

  // Setting a world position under it cannot be honoured; the local value survives.
  child->transform()->SetPosition({9, 9, 9});
  ExpectNear(child->transform()->localPosition(), {2, 1, 5});

  // Keeping world placement while moving under the collapsed parent keeps the local values.
  GameObject* other = GameObject::Create("o");
  other->transform()->SetLocalPosition({1, 1, 0});
  other->transform()->SetParent(p->transform(), true);
  ExpectNear(other->transform()->localPosition(), {1, 1, 0});

  // Scale back: the child is where its local placement says.
  p->transform()->SetLocalScale({1, 1, 1});
  // The parent still turns by 30, so x is about 3 + 1.732 - 0.5 = 4.232 and y about 4 + 1 + 0.866
  // = 5.866. A match shows that the earlier SetPosition left no trace.
  Vector3 expected = p->transform()->TransformPoint({2, 1, 5});
  ExpectNear(child->transform()->position(), expected);

  // A child with zero scale of its own keeps its origin and its collapsed axes on re-parenting.
  GameObject* flat = GameObject::Create("flat", p->transform());
  Place(flat->transform(), {{1, 0, 0}, {0, 0, 0}, {0, 2, 1}});
  Vector3 origin = flat->transform()->position();
  Vector3 yAxis = flat->transform()->TransformPoint({0, 1, 0});
  flat->transform()->SetParent(nullptr, true);
  ExpectNear(flat->transform()->position(), origin);
  ExpectNear(flat->transform()->TransformPoint({0, 1, 0}), yAxis);
  EXPECT_EQ(flat->transform()->localScale().x, 0.0f);
}

TEST_F(TransformTest, WorldSettersRoundTripUnderMirroredScaledParent) {
  GameObject* p = GameObject::Create("p");
  Place(p->transform(), {{-2, 5, 1}, {0, 180, 15}, {2, 2, 1}});
  GameObject* child = GameObject::Create("c", p->transform());

  // The setter has to undo the parent step by step: less its position (6, -6), unmirrored (-6,
  // -6), turned back by 15 and halved, about (-3.674, -2.121) as the local x and y.
  child->transform()->SetPosition({4, -1, 3});
  ExpectNear(child->transform()->position(), {4, -1, 3});

  child->transform()->SetEulerAngles({0, 0, 40});
  Vector3 r = child->transform()->right();
  EXPECT_NEAR(r.x, std::cos(40 * engine::Mathf::Deg2Rad), 1e-5f);
  EXPECT_NEAR(r.y, std::sin(40 * engine::Mathf::Deg2Rad), 1e-5f);
  Vector3 e = child->transform()->eulerAngles();
  EXPECT_NEAR(e.z, 40.0f, 1e-3f);
  EXPECT_EQ(e.y, 0.0f);  // the child's own flip cancels the parent's mirror
}

// The blend works on half angles and takes the nearer sign, so 350 to 10 meets at 0, not 180. From
// -90 to 90 at 0.25, the sine part is -0.3536 and the cosine part 0.7071, giving 2 * atan(-0.5) =
// -53.13. A t of 2 is clamped to the end.
TEST(RotationLerp, InterpolatesRotationsTheShorterWayRound) {
  struct Case {
    float from, to, t, expected;
  } cases[] = {
      {0, 90, 0.5f, 45},       {0, 90, 0, 0},      {0, 90, 1, 90},  {350, 10, 0.5f, 0},
      {10, 350, 0.5f, 0},      {0, 180, 0.5f, 90}, {-90, 90, 0.25f, -53.1301f}, {0, 90, 2, 90},
      {0, 90, 0.25f, 21.5982f},  // quaternion lerp, not angle lerp (22.5)
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(engine::LerpRotationZ(c.from, c.to, c.t), c.expected, 1e-3f) << c.from << " " << c.to << " " << c.t;
  }
}

TEST_F(TransformTest, HierarchyQueriesAndCycleRefusal) {
  engine::LogCapture log;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a->transform());
  GameObject* c = GameObject::Create("c", b->transform());
  GameObject* d = GameObject::Create("d", a->transform());

  EXPECT_EQ(a->transform()->Find("b/c"), c->transform());
  EXPECT_EQ(a->transform()->Find("b/x"), nullptr);
  EXPECT_EQ(c->transform()->root(), a->transform());
  EXPECT_EQ(d->transform()->GetSiblingIndex(), 1);
  d->transform()->SetAsFirstSibling();
  EXPECT_EQ(a->transform()->GetChild(0), d->transform());

  // c sits below a through b, so this would close a loop. The call must leave a as a root and log
  // something, which the capture opened at the top picks up.
  a->transform()->SetParent(c->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_FALSE(log.entries().empty());
}

}  // namespace
