/*
 * Turns the JSON text of the game content into an MData object that is either accepted whole or
 * rejected with a list of problems. LoadFile reads the file and passes its text to FromJsonText,
 * which parses it, reads it strictly into the record, makes the scream clips, runs Validate, loads
 * the level files and last builds the run-time worlds. A failed parse or strict read ends the load
 * at once, while problems from Validate and from the level files are gathered into one report. The
 * helpers at the top append to that shared list and name each field by its path in the content.
 */
#include "model/MData.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/log/Log.h"
#include "engine/platform/Content.h"
#include "engine/platform/Files.h"
#include "model/TextUtil.h"

namespace slugrace {

namespace {

// Field("headsDatabase", 2, "headId") gives "headsDatabase[2].headId", the same form the strict
// JSON read uses for its paths. Without a member the dot is left out too.
std::string Field(std::string_view list, std::size_t i, std::string_view member = {}) {
  std::string s = std::string(list) + "[" + std::to_string(i) + "]";
  if (!member.empty()) s += "." + std::string(member);
  return s;
}

// Adds at most one problem per path. An empty path returns early, so it is reported as missing and
// not also as lying outside the prefix.
void CheckContentPath(const std::string& path, std::string_view prefix, const std::string& field,
                      std::vector<std::string>& problems, bool allowEmpty = false) {
  if (path.empty()) {
    if (!allowEmpty) problems.push_back(field + ": missing path");
    return;
  }
  // rfind with position 0 can match only at the very start, so this is a starts-with test. The
  // prefixes passed in end with a slash, which keeps "soundsets/a" from counting as "sounds/".
  if (!engine::IsSafeContentPath(path) || path.rfind(prefix, 0) != 0)
    problems.push_back(field + ": \"" + path + "\" is not a path under " + std::string(prefix));
}

// Checks that ids lie in minId..maxId, both ends included, and that none repeats. The caller's
// idOf fetches the id, so the same code serves lists of records and lists of pointers.
template <class List, class IdOf>
void CheckIds(const List& list, std::string_view name, std::string_view idName, IdOf idOf, int minId, int maxId,
              std::vector<std::string>& problems) {
  std::set<int> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    int id = idOf(list[i]);
    if (id < minId || id > maxId)
      problems.push_back(Field(name, i, idName) + ": " + std::to_string(id) + " is outside " + std::to_string(minId) +
                         ".." + std::to_string(maxId));
    // insert reports false when the id is already in the set, so the second and later uses are
    // named, not the first. An id out of range is recorded as well and can therefore get both
    // messages.
    if (!seen.insert(id).second) problems.push_back(Field(name, i, idName) + ": " + std::to_string(id) + " is used twice");
  }
}

// An empty curve gives one problem and skips the loop. Infinity and NaN are both refused by
// isfinite.
void CheckCurve(const engine::AnimationCurve& c, const std::string& field, std::vector<std::string>& problems) {
  if (c.keys.empty()) problems.push_back(field + ": no keys");
  for (std::size_t i = 0; i < c.keys.size(); ++i)
    if (!std::isfinite(c.keys[i].time) || !std::isfinite(c.keys[i].value))
      problems.push_back(field + ".keys[" + std::to_string(i) + "]: time and value must be finite");
}

}  // namespace

// Goes on after each problem so that one run reports as many as it can; an empty result means the
// content is valid. Nothing is changed and no file is opened here.
std::vector<std::string> MData::Validate() const {
  std::vector<std::string> p;
  const GameSettings& s = gameSettings;
  const std::string gs = "gameSettings.";

  // ---- settings
  CheckCurve(s.roundPointsCurve, gs + "roundPointsCurve", p);
  CheckCurve(s.matchCoinsCurve, gs + "matchCoinsCurve", p);
  CheckCurve(s.matchXPCurve, gs + "matchXPCurve", p);
  CheckCurve(s.XPLevelThresholdCurve, gs + "XPLevelThresholdCurve", p);
  CheckCurve(s.slugTraceSpeedModifierCurve, gs + "slugTraceSpeedModifierCurve", p);
  // Both flags are worked out first because the combined check below divides by the divisor and
  // makes sense only when the two values are good on their own.
  const bool tickOk = s.simulationFixedDeltaTimeTick > 0.0f && std::isfinite(s.simulationFixedDeltaTimeTick);
  const bool divisorOk = s.simulationSpeedDivisor > 0.0f && std::isfinite(s.simulationSpeedDivisor);
  if (!tickOk) p.push_back(gs + "simulationFixedDeltaTimeTick: must be a finite number above 0");
  if (!divisorOk) p.push_back(gs + "simulationSpeedDivisor: must be a finite number above 0");
  if (tickOk && divisorOk) {
    // The simulation text carries the tick converter in ten-thousandths of a second, as an int32.
    float converter = s.simulationFixedDeltaTimeTick * s.simulationSpeed();
    // With a tick of 0.01 and a divisor of 20 the converter is 0.0005 and scaled is 5, which
    // passes. A divisor of 30 gives about 3.33 and fails. The 0.001 tolerance absorbs float
    // rounding, since a product meant to be 5 may come out slightly off.
    float scaled = converter * 10000.0f;
    // 2147483648 is 2^31, the first value beyond an int32. A float holds it exactly, but cannot
    // hold 2147483647, so the test is written with >= against the higher number.
    if (!std::isfinite(scaled) || scaled >= 2147483648.0f)
      p.push_back(gs + "simulationFixedDeltaTimeTick: the tick converter (tick / simulationSpeedDivisor = " +
                  text::FloatText(converter) + ") does not fit the simulation text");
    else if (scaled < 1.0f || std::fabs(scaled - std::nearbyint(scaled)) > 1e-3f)
      p.push_back(gs + "simulationFixedDeltaTimeTick: the tick converter (tick / simulationSpeedDivisor = " +
                  text::FloatText(converter) + ") must be a whole number of 0.0001 s");
  }
  // Written as !(x > 0) so that NaN fails too, which x <= 0 would let through. For a divisor of 6,
  // a multiplier of 0.1666667 passes, while 0.166 gives a product of 0.996 and is refused.
  if (!(s.raceSpeedDivisor > 0.0f)) {
    p.push_back(gs + "raceSpeedDivisor: must be above 0");
  } else if (std::fabs(s.raceSpeedMultiplier * s.raceSpeedDivisor - 1.0f) > 1e-5f) {
    // Playback scales durations by the divisor and ticks by the multiplier: they must agree.
    p.push_back(gs + "raceSpeedMultiplier: must be 1 / raceSpeedDivisor (" + text::FloatText(1.0f / s.raceSpeedDivisor) +
                ")");
  }
  if (!(s.trailLifeTimeInTracksRace > 0.0f)) p.push_back(gs + "trailLifeTimeInTracksRace: must be above 0");
  if (!(s.distanceConsideredSleep >= 0.0f)) p.push_back(gs + "distanceConsideredSleep: must not be negative");
  if (s.maxStatLevel < 2) p.push_back(gs + "maxStatLevel: must be at least 2");
  if (s.posFloatToIntConvertPrecision <= 0) p.push_back(gs + "posFloatToIntConvertPrecision: must be above 0");
  if (s.maxTrailComputingPerFrame <= 0) p.push_back(gs + "maxTrailComputingPerFrame: must be above 0");
  if (s.songBPM <= 0) p.push_back(gs + "songBPM: must be above 0");
  if (s.slugsUpgradeLevelsCost.empty()) p.push_back(gs + "slugsUpgradeLevelsCost: no costs");
  for (std::size_t i = 0; i < s.slugsUpgradeLevelsCost.size(); ++i)
    if (s.slugsUpgradeLevelsCost[i] < 0) p.push_back(Field(gs + "slugsUpgradeLevelsCost", i) + ": negative");
  if (s.coinsAudioClips.empty()) p.push_back(gs + "coinsAudioClips: no clips");
  if (s.buttonsPressAudioClips.empty()) p.push_back(gs + "buttonsPressAudioClips: no clips");
  for (std::size_t i = 0; i < s.coinsAudioClips.size(); ++i)
    CheckContentPath(s.coinsAudioClips[i], "sounds/", Field(gs + "coinsAudioClips", i), p);
  for (std::size_t i = 0; i < s.buttonsPressAudioClips.size(); ++i)
    CheckContentPath(s.buttonsPressAudioClips[i], "sounds/", Field(gs + "buttonsPressAudioClips", i), p);
  // There is no check for an empty list here, so content may come without error clips.
  for (std::size_t i = 0; i < s.errorsAudioClips.size(); ++i)
    CheckContentPath(s.errorsAudioClips[i], "sounds/", Field(gs + "errorsAudioClips", i), p);

  // ---- templates
  if (slugTemplate.empty()) p.push_back("slugTemplate: missing");
  if (simSlugTemplate.empty()) p.push_back("simSlugTemplate: missing");
  if (slugOnMapTemplate.empty()) p.push_back("slugOnMapTemplate: missing");

  // ---- palette: ids 1 to 4 in id order (the trace text sends the list position)
  if (gameColors.size() < 4) p.push_back("gameColors: needs the four colours with ids 1 to 4");
  // Entry i must carry id i + 1, which rules out gaps, duplicates and wrong order in one test: ids
  // 1, 2, 4 are reported at index 2 as "must be 3". More than four entries are allowed if the
  // numbering goes on.
  for (std::size_t i = 0; i < gameColors.size(); ++i)
    if (gameColors[i].id != static_cast<int>(i) + 1)
      p.push_back(Field("gameColors", i, "id") + ": must be " + std::to_string(i + 1) + " (ids in order from 1)");

  // ---- skins: service ids travel as one byte
  if (headsDatabase.empty()) p.push_back("headsDatabase: no heads");
  if (bodiesDatabase.empty()) p.push_back("bodiesDatabase: no bodies");
  if (screamsDatabase.empty()) p.push_back("screamsDatabase: no screams");
  // The lambdas use -> because the skin lists hold pointers. The range starts at 1, so 0 is
  // refused, and 256 would no longer fit in a byte.
  CheckIds(headsDatabase, "headsDatabase", "headId", [](const auto& h) { return h->headId; }, 1, 255, p);
  CheckIds(bodiesDatabase, "bodiesDatabase", "bodyId", [](const auto& b) { return b->bodyId; }, 1, 255, p);
  CheckIds(screamsDatabase, "screamsDatabase", "screamId", [](const auto& c) { return c->screamId; }, 1, 255, p);
  for (std::size_t i = 0; i < headsDatabase.size(); ++i) {
    const auto& h = *headsDatabase[i];
    // The list holds addresses, so the path strings are not copied. All eight sprites share one
    // label, so a message gives the index of the head and quotes the path if there is one.
    for (const auto* sprite : {&h.slugHeadRunningSprite1, &h.slugHeadRunningSprite2, &h.slugHeadRunningSprite3,
                               &h.slugHeadRunningSprite4, &h.slugHeadScreamingSprite1, &h.slugHeadScreamingSprite2,
                               &h.slugHeadScreamingSprite3, &h.slugHeadScreamingSprite4})
      CheckContentPath(*sprite, "art/", Field("headsDatabase", i, "sprites"), p);
  }
  for (std::size_t i = 0; i < bodiesDatabase.size(); ++i) {
    const auto& b = *bodiesDatabase[i];
    for (const auto* sprite : {&b.torsoSprite1, &b.torsoSprite2, &b.torsoSprite3, &b.torsoSprite4, &b.hipSprite1,
                               &b.hipSprite2, &b.hipSprite3, &b.hipSprite4, &b.tailSprite1, &b.tailSprite2,
                               &b.tailSprite3, &b.tailSprite4})
      CheckContentPath(*sprite, "art/", Field("bodiesDatabase", i, "sprites"), p);
  }
  for (std::size_t i = 0; i < screamsDatabase.size(); ++i)
    CheckContentPath(screamsDatabase[i]->screamClipPath, "sounds/", Field("screamsDatabase", i, "screamClip"), p);

  if (namesData.slugNames.empty()) p.push_back("namesData.slugNames: no names");

  // ---- catalogues
  CheckIds(levelsCatalog.levels, "levelsCatalog.levels", "backendID", [](const auto& l) { return l.backendID; }, 1,
           1 << 30, p);
  // Only the form of the path is judged here; whether the file exists and holds a valid level is
  // settled later in FromJsonText.
  for (std::size_t i = 0; i < levelsCatalog.levels.size(); ++i)
    CheckContentPath(levelsCatalog.levels[i].levelFile, "levels/", Field("levelsCatalog.levels", i, "level"), p);
  // The upper bound 1 << 30 is 1073741824, so for catalogue ids the check amounts mainly to
  // "positive and unique".
  CheckIds(eggsCatalogue.eggs, "eggsCatalogue.eggs", "backendID", [](const auto& e) { return e.backendID; }, 1,
           1 << 30, p);
  for (std::size_t i = 0; i < eggsCatalogue.eggs.size(); ++i) {
    const auto& frames = eggsCatalogue.eggs[i].eggData.eggFrames;
    if (frames.empty()) p.push_back(Field("eggsCatalogue.eggs", i, "eggData.eggFrames") + ": no frames");
    for (const auto& f : frames) CheckContentPath(f, "art/", Field("eggsCatalogue.eggs", i, "eggData.eggFrames"), p);
  }
  // An outline needs three points to enclose an area.
  for (std::size_t i = 0; i < dirtCatalog.catalogAssets.size(); ++i)
    if (dirtCatalog.catalogAssets[i].outline.size() < 3)
      p.push_back(Field("dirtCatalog.catalogAssets", i, "outline") + ": fewer than 3 points");
  for (std::size_t i = 0; i < puddleCatalog.catalogAssets.size(); ++i)
    if (puddleCatalog.catalogAssets[i].outline.size() < 3)
      p.push_back(Field("puddleCatalog.catalogAssets", i, "outline") + ": fewer than 3 points");

  // ---- offline worlds: every reference resolves
  if (contentWorlds.empty()) p.push_back("gameWorlds: no worlds");
  CheckIds(contentWorlds, "gameWorlds", "id", [](const auto& w) { return w.id; }, 1, 1 << 30, p);
  // Labels are nested by joining: wf is "gameWorlds[0]" and Field(".maps", 2, "id") adds
  // ".maps[2].id". The inner list name therefore has to start with a dot.
  for (std::size_t w = 0; w < contentWorlds.size(); ++w) {
    const auto& world = contentWorlds[w];
    std::string wf = Field("gameWorlds", w);
    if (world.maps.empty()) p.push_back(wf + ".maps: no maps");
    for (std::size_t m = 0; m < world.maps.size(); ++m) {
      int id = world.maps[m].id;
      bool found = false;
      // A map refers to a level by its backendID, not by its position in the catalogue, so levels
      // can be reordered without touching the worlds.
      for (const auto& l : levelsCatalog.levels) found = found || l.backendID == id;
      if (!found) p.push_back(wf + Field(".maps", m, "id") + ": map " + std::to_string(id) + " is not in levelsCatalog");
    }
    for (std::size_t e = 0; e < world.eggs.size(); ++e) {
      const auto& egg = world.eggs[e];
      std::string ef = wf + Field(".eggs", e);
      bool found = false;
      for (const auto& c : eggsCatalogue.eggs) found = found || c.backendID == egg.id;
      if (!found) p.push_back(ef + ".id: egg " + std::to_string(egg.id) + " is not in eggsCatalogue");
      // The cost is stored as text, so it has to parse as an integer before its sign can be
      // tested. "0" is accepted; "-5" and "free" are not.
      auto cost = text::ParseInt(egg.cost);
      if (!cost || *cost < 0) p.push_back(ef + ".cost: must be a whole number of coins");
      // heads is a comma-separated list of ids: "3,7" is checked as 3 and then 7. Each piece that
      // does not parse or matches no headId gets its own message.
      for (auto piece : text::Split(egg.heads, ',')) {
        auto head = text::ParseInt(piece);
        bool known = false;
        if (head)
          for (const auto& h : headsDatabase) known = known || h->headId == *head;
        if (!known) p.push_back(ef + ".heads: \"" + std::string(piece) + "\" is not a head id");
      }
    }
    // World 1 may do without a buy panel; each world with a higher id needs one whose
    // backendWorldID matches.
    if (world.id > 1) {
      bool found = false;
      for (const auto& b : worldsBuyPanelsCatalogue.buyPanelAsset) found = found || b.backendWorldID == world.id;
      if (!found) p.push_back(wf + ".id: world " + std::to_string(world.id) + " has no buy panel in worldsBuyPanelsCatalogue");
    }
  }
  return p;
}

// Returns null on failure, with the whole report in *error if error is not null; on success *error
// is left alone. fileName serves only as a label in messages, while assetsDir is the folder that
// level paths are joined to.
std::shared_ptr<MData> MData::FromJsonText(std::string_view text, std::string_view fileName,
                                           const std::string& assetsDir, std::string* error) {
  // Returns a null pointer so that a caller can report and leave in one statement. The report has
  // a headline and then one indented line per problem.
  auto fail = [&](const std::vector<std::string>& problems) -> std::shared_ptr<MData> {
    if (error) {
      *error = std::string(fileName) + ": invalid content";
      for (const auto& p : problems) *error += "\n  " + std::string(fileName) + ": " + p;
    }
    return nullptr;
  };
  std::string parseError;
  auto j = json_io::ParseText(text, &parseError);
  if (!j) return fail({"not JSON: " + parseError});

  auto data = std::make_shared<MData>();
  json_io::ReadIssues issues;
  // Read returns false here only when the root is not an object, and the empty path is then shown
  // as "(root)". Problems inside fields are already in issues even when it returns true.
  if (!json_io::Read(*j, *data, &issues)) issues.Add("", "expected an object");
  // A field that failed to read still holds its default, so going on to Validate would add
  // misleading follow-up problems.
  if (!issues.empty()) return fail(issues.problems);

  // The clip is made from the path that came with the content. An empty path is skipped here and
  // reported by Validate just below.
  for (auto& scream : data->screamsDatabase)
    if (!scream->screamClipPath.empty()) scream->screamClip = MakeContentClip(scream->screamClipPath);

  std::vector<std::string> problems = data->Validate();
  // Levels the catalogue names are loaded when their file is there; a present file must be valid.
  for (auto& entry : data->levelsCatalog.levels) {
    // The test has to come before the join: std::filesystem drops the left side when the right
    // side is an absolute path, so the result could lie outside assetsDir.
    if (!engine::IsSafeContentPath(entry.levelFile)) continue;  // reported by Validate
    auto path = std::filesystem::path(assetsDir) / entry.levelFile;
    // With an error_code, exists returns false on a file system error instead of throwing, so such
    // a file is treated as absent.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      // An absent level file is no problem for the load: the entry goes on without a loaded level
      // and only the log tells of it.
      engine::Log::Warning("Level file not found yet: " + entry.levelFile);
      continue;
    }
    std::string levelError;
    auto level = MLevel::LoadFile(path.string(), &levelError);
    if (!level) {
      problems.push_back("levelsCatalog: " + levelError);
      continue;
    }
    // The level is moved into a shared const object, so those who hold the pointer share one level
    // that cannot be changed through it.
    entry.level = std::make_shared<const MLevel>(std::move(*level));
  }
  if (!problems.empty()) return fail(problems);

  // Comes last because each run-time world is built with the whole content at hand, so levels must
  // be attached and references checked by then.
  for (const auto& world : data->contentWorlds) data->gameWorlds.emplace_back(world, *data);
  return data;
}

// The full path doubles as the file label in the report. A file that cannot be read gives null
// before any parsing.
std::shared_ptr<MData> MData::LoadFile(const std::string& path, const std::string& assetsDir, std::string* error) {
  auto text = engine::ReadWholeFile(path, error);
  if (!text) return nullptr;
  return FromJsonText(*text, path, assetsDir, error);
}

}  // namespace slugrace
