/*
 * Builds a content object and keeps it in GameData for the length of each test that uses
 * CodecContentTest. SetUp installs a newly built object and TearDown removes it, so changes a test
 * makes to the content do not reach the next one. Slug makes the slugs for those tests.
 */
#pragma once
// A small content set for the codec tests: four palette colours in id order, heads 1-4 (and
// 300, beyond what a text can hold), bodies 1-3, screams 1-3, default settings.
#include <gtest/gtest.h>

#include <memory>

#include "model/GameData.h"
#include "model/MData.h"

namespace codec_test {

inline const engine::Color kRed{1, 0, 0, 1};
inline const engine::Color kGreen{0, 1, 0, 1};
inline const engine::Color kBlue{0, 0, 1, 1};
inline const engine::Color kYellow{1, 1, 0, 1};

inline std::shared_ptr<slugrace::MData> MakeCodecContent() {
  auto data = std::make_shared<slugrace::MData>();
  const engine::Color colors[] = {kRed, kGreen, kBlue, kYellow};
  for (int id = 1; id <= 4; ++id) {
    slugrace::GameColor c;
    c.id = id;
    c.colorName = "c" + std::to_string(id);
    // Ids start at 1 and the array at 0, so id 1 takes kRed and id 4 takes kYellow.
    c.color = colors[id - 1];
    data->gameColors.push_back(c);
  }
  // Head 300 sits at index 4, where position no longer matches id - 1.
  for (int id : {1, 2, 3, 4, 300}) {
    auto head = std::make_shared<slugrace::SlugHeadData>();
    head->headId = id;
    head->headName = "Head" + std::to_string(id);
    data->headsDatabase.push_back(head);
  }
  for (int id = 1; id <= 3; ++id) {
    auto body = std::make_shared<slugrace::SlugBodyData>();
    body->bodyId = id;
    data->bodiesDatabase.push_back(body);
    auto scream = std::make_shared<slugrace::SlugScreamData>();
    scream->screamId = id;
    data->screamsDatabase.push_back(scream);
  }
  return data;
}

class CodecContentTest : public ::testing::Test {
 protected:
  void SetUp() override { slugrace::GameData::SetData(MakeCodecContent()); }
  void TearDown() override { slugrace::GameData::SetData(nullptr); }

  // The colour is given as a value, not as a palette id, so a test can pass one that the palette
  // lacks.
  static slugrace::SlugDataRef Slug(int head, int body, int scream, engine::Color color) {
    auto slug = std::make_shared<slugrace::SlugData>(head, body, scream, "", nullptr);
    slug->slugColor = color;
    return slug;
  }
};

}  // namespace codec_test
