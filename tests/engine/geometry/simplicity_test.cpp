// Simple or not: the check level files go through before a track or an obstacle is built.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/Simplicity.h"

namespace engine {
namespace {

Path Comb(int teeth) {
  // Teeth up along the bottom edge: many reflex corners, still simple.
  Path p{{0, 0}, {static_cast<float>(teeth), 0}};
  for (int t = teeth; t > 0; --t) {
    const float x = static_cast<float>(t);
    p.push_back({x, 3});
    p.push_back({x - 0.5f, 3});
    p.push_back({x - 0.5f, 1});
    p.push_back({x - 1.0f, 1});
  }
  p.back() = {0, 3};
  return p;
}

struct ContactCase {
  const char* name;
  Path path;
  std::optional<std::pair<std::size_t, std::size_t>> contact;
};

class SelfContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(SelfContact, FindsTheFirstEdgesThatMeet) {
  const auto& c = GetParam();
  EXPECT_EQ(FindSelfContact(c.path), c.contact);
  // The direction and start of the path do not make a simple path look crossed.
  Path reversed(c.path.rbegin(), c.path.rend());
  EXPECT_EQ(FindSelfContact(reversed).has_value(), c.contact.has_value());
}

using P = std::pair<std::size_t, std::size_t>;

INSTANTIATE_TEST_SUITE_P(
    Simplicity, SelfContact,
    ::testing::Values(ContactCase{"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, std::nullopt},
                      ContactCase{"twoPoints", {{0, 0}, {1, 0}}, std::nullopt},
                      ContactCase{"comb", Comb(60), std::nullopt},
                      ContactCase{"bowtie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, P{0, 2}},
                      // A vertex resting on a far edge: touching is not simple.
                      ContactCase{"vertexOnEdge", {{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}}, P{0, 2}},
                      ContactCase{"repeatedPoint", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, P{0, 1}},
                      // Going back along the edge it came by.
                      ContactCase{"foldBack", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, P{0, 1}},
                      ContactCase{"straightThroughIsFine", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, std::nullopt},
                      ContactCase{"flatTriangle", {{0, 0}, {1, 0}, {2, 0}}, P{0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Simplicity, ALongSimpleOutlineAndOneCrossingNearItsEnd) {
  Path circle;
  for (int i = 0; i < 1024; ++i) {
    const double t = 6.283185307179586 * i / 1024;
    circle.push_back({static_cast<float>(4 * std::cos(t)), static_cast<float>(4 * std::sin(t))});
  }
  EXPECT_FALSE(FindSelfContact(circle).has_value());
  // Pull one point out past the far side: its two edges now cross the outline there.
  circle[700] = {8.0f, 0.5f};
  auto contact = FindSelfContact(circle);
  ASSERT_TRUE(contact.has_value());
  EXPECT_TRUE(contact->first == 699 || contact->first == 700 || contact->second == 699 || contact->second == 700)
      << contact->first << " " << contact->second;
}

}  // namespace
}  // namespace engine
