// The nesting check every reader of outside JSON goes through before the library parses.
#include <gtest/gtest.h>

#include <string>

#include "engine/json/JsonText.h"

using engine::json::kMaxNesting;
using engine::json::NestingProblem;
using engine::json::Parse;

namespace {

// Depth 3 gives "[[[]]]".
std::string Nested(int depth, char open = '[', char close = ']') {
  return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
}

// Depth 2 gives {"a":{"a":1}}. The keys and the inner value keep the text valid JSON, so Parse can
// accept it at the limit.
std::string NestedObjects(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "{\"a\":";
  s += "1";
  for (int i = 0; i < depth; ++i) s += "}";
  return s;
}

struct NestingCase {
  const char* name;
  std::string text;
  bool refused;
};

class Nesting : public ::testing::TestWithParam<NestingCase> {};

// Puts the same text through the bare check and through Parse. A refusal must reach the caller of
// Parse with exactly the text that NestingProblem gives, and an accepted text must also parse.
TEST_P(Nesting, RefusedOnlyBeyondTheLimitWithAClearText) {
  const auto& c = GetParam();
  const auto problem = NestingProblem(c.text);
  std::string error;
  const auto parsed = Parse(c.text, &error);
  if (c.refused) {
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("nested deeper than " + std::to_string(kMaxNesting) + " levels"), std::string::npos)
        << *problem;
    EXPECT_FALSE(parsed.has_value());
    EXPECT_EQ(error, *problem);
  } else {
    EXPECT_FALSE(problem.has_value()) << *problem;
    EXPECT_TRUE(parsed.has_value()) << error;
  }
}

// The cases sit on both sides of kMaxNesting. In the last one the outer bracket plus kMaxNesting -
// 1 inner levels just reaches the limit, and the second sibling passes only if the count falls
// again when the first one closes. With stray closers, a count allowed to drop to -100 would let
// 100 extra levels through.
INSTANTIATE_TEST_SUITE_P(
    JsonText, Nesting,
    ::testing::Values(NestingCase{"flat", R"({"a":[1,2,{"b":null}]})", false},
                      NestingCase{"arraysAtTheLimit", Nested(kMaxNesting), false},
                      NestingCase{"arraysOneBeyond", Nested(kMaxNesting + 1), true},
                      NestingCase{"objectsAtTheLimit", NestedObjects(kMaxNesting), false},
                      NestingCase{"objectsOneBeyond", NestedObjects(kMaxNesting + 1), true},
                      // Far beyond what the library's recursion could survive.
                      NestingCase{"millionOpeners", std::string(1000000, '['), true},
                      NestingCase{"mixedOpeners", std::string(200, '{') + std::string(200, '['), true},
                      // Brackets inside strings, escaped quotes included, are text.
                      NestingCase{"bracketsInStrings", "[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]",
                                  false},
                      // Stray closers must not let a later run go deeper than the limit.
                      NestingCase{"strayClosersFirst", std::string(100, ']') + Nested(kMaxNesting + 1), true},
                      NestingCase{"siblingsEachAtTheLimit", "[" + Nested(kMaxNesting - 1) + "," + Nested(kMaxNesting - 1) + "]",
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonText, ParseReportsNonJsonWithoutThrowing) {
  // Besides broken syntax, the list holds bytes that are not UTF-8 and a number too large for a
  // double, which the library also reports as an error.
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "\xff\xfe", "1e99999", "\"unterminated"}) {
    std::string error;
    EXPECT_FALSE(Parse(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // A stray closer is a parse error, not a nesting one.
  std::string error;
  EXPECT_FALSE(Parse("]]]", &error).has_value());
  // Closers alone never open a level, so the message must come from the parser.
  EXPECT_EQ(error.find("nested"), std::string::npos);
}

}  // namespace
