/*
 * Builds slugs from seed texts, skin ids, presets, other slugs or at random, and derives their six
 * stat totals from skins plus bought increases. The totals are stored, not computed on demand, so
 * UpdateStats has to run after a skin or an increase changes. GetSerializedSeeds writes the two
 * texts that the seed constructor reads. An upgrade takes two steps:
 * CreateRandomStatUpdateSeedMetadata proposes the next metadata text without touching the slug,
 * and UpdateMetadata applies such a text.
 */
#include "model/SlugData.h"

#include <array>
#include <cstdint>

#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "model/GameData.h"
#include "model/TextUtil.h"

namespace slugrace {

// ---- SlugStats ----------------------------------------------------------------------------

std::string SlugStats::ToBinayString() const {
  // A stats pack: the member count, then the six increases as unsigned bytes.
  std::array<std::uint8_t, 7> bytes{6,
                                    static_cast<std::uint8_t>(powerLevel),
                                    static_cast<std::uint8_t>(vigorLevel),
                                    static_cast<std::uint8_t>(determinationLevel),
                                    static_cast<std::uint8_t>(maxSpeedLevel),
                                    static_cast<std::uint8_t>(recoveryLevel),
                                    static_cast<std::uint8_t>(enduranceLevel)};
  // The casts above keep only the low eight bits, so 256 would be stored as 0; an increase has to
  // lie within 0 to 255 to read back unchanged.
  return engine::Base64Encode(std::span<const std::uint8_t>(bytes));
}

std::optional<SlugStats> SlugStats::FromBinaryString(std::string_view text) {
  auto bytes = engine::Base64Decode(text);
  if (!bytes || bytes->empty()) return std::nullopt;
  const std::size_t members = (*bytes)[0];
  // An older pack with fewer members leaves the rest at 0; 255 is a null record.
  if (members > 6 || bytes->size() != 1 + members) return std::nullopt;
  // The bytes {2, 5, 1} give power 5, vigor 1 and 0 for the other four, while {2, 5} was refused
  // above because two members need three bytes.
  std::array<int, 6> v{};
  for (std::size_t i = 0; i < members; ++i) v[i] = (*bytes)[1 + i];
  return SlugStats(v[0], v[1], v[2], v[3], v[4], v[5]);
}

std::optional<SlugMetadata> SlugMetadata::Parse(std::string_view text) {
  auto pieces = text::Split(text, ':');
  // Pieces after the seventh are ignored, as older clients wrote them.
  if (pieces.size() < 7) return std::nullopt;
  // v[0] is the level and v[1] to v[6] are the increases in SlugStats order: "2:1:0:0:1:0:0" is
  // level 2 with one increase in power and one in max speed.
  std::array<int, 7> v{};
  for (std::size_t i = 0; i < 7; ++i) {
    auto n = text::ParseInt(pieces[i]);
    if (!n || *n < 0) return std::nullopt;
    v[i] = *n;
  }
  // Negative numbers were refused in the loop, so this leaves levels 0 to 3. The increases get no
  // upper limit here.
  if (v[0] > 3) return std::nullopt;
  SlugMetadata m;
  m.slugLevel = v[0];
  m.stats = SlugStats(v[1], v[2], v[3], v[4], v[5], v[6]);
  return m;
}

// ---- SlugData -----------------------------------------------------------------------------

SlugData::SlugData(bool randomized) {
  // An empty slug keeps the declared totals of 3. Calling UpdateStats on it would turn them into
  // 0, as there are no skins to add up.
  if (!randomized) return;
  Randomize();
  UpdateStats();
}

// Leaves the totals as they were, so both callers run UpdateStats afterwards. The name is set last
// because it is read from the head just picked.
void SlugData::Randomize() {
  slugHeadSkin = GameData::GetRandomizedHeadSkin();
  slugBodySkin = GameData::GetRandomizedBodySkin();
  slugDefaultScream = GameData::GetRandomizedScream();
  slugColor = GameData::GetRandomizedColor();
  NameFromHead();
}

void SlugData::NameFromHead() { slugName = slugHeadSkin ? ToUpperName(slugHeadSkin->headName) : std::string(); }

SlugData::SlugData(std::string_view seed, std::string_view metaData, int serverID_) {
  auto pieces = text::Split(seed, ':');
  // Split keeps empty pieces, so "::" also passes as three pieces; none of them is a number, and
  // all three skins are then drawn at random.
  if (pieces.size() == 3) {
    auto head = text::ParseInt(pieces[0]);
    auto body = text::ParseInt(pieces[1]);
    auto scream = text::ParseInt(pieces[2]);
    // Only a piece that is not an integer leads to a random skin. A number goes to the lookup, and
    // whatever that returns is kept.
    slugHeadSkin = head ? GameData::GetHeadSkinWithServerId(*head) : GameData::GetRandomizedHeadSkin();
    slugBodySkin = body ? GameData::GetBodySkinWithServerID(*body) : GameData::GetRandomizedBodySkin();
    slugDefaultScream = scream ? GameData::GetScreamWithServerID(*scream) : GameData::GetRandomizedScream();
    NameFromHead();
    serverID = serverID_;
    // The totals are left for the UpdateStats call at the end, which serves both branches. A
    // rejected text leaves level 0 and no increases, and the slug is still built.
    UpdateMetadata(metaData, false);
  } else {
    engine::Log::Error("SlugData: Invalid seed");
    // On this path serverID stays 0 and the metadata is not read. A colour is drawn too, whereas
    // the branch above keeps the default one.
    Randomize();
  }
  UpdateStats();
}

SlugData::SlugData(int headId, int bodyID, int screamID, std::string_view, SoundClipRef customAudioClip) {
  slugHeadSkin = GameData::GetHeadSkinWithServerId(headId);
  slugBodySkin = GameData::GetBodySkinWithServerID(bodyID);
  slugDefaultScream = GameData::GetScreamWithServerID(screamID);
  // Without a custom clip assignedScream stays null, and AssignedScream() falls back to the scream
  // skin's clip.
  if (customAudioClip) assignedScream = std::move(customAudioClip);
  UpdateStats();
  NameFromHead();
}

SlugData SlugData::FromPack(int headId, int bodyId, int screamId, int slugColorID) {
  SlugData s;
  s.slugHeadSkin = GameData::GetHeadSkinWithServerId(headId);
  s.slugBodySkin = GameData::GetBodySkinWithServerID(bodyId);
  s.slugDefaultScream = GameData::GetScreamWithServerID(screamId);
  s.slugColor = GameData::GetColor(slugColorID);
  // Level and increases are still 0 here, so the totals are the sums of the skin levels alone.
  s.UpdateStats();
  s.NameFromHead();
  return s;
}

SlugData SlugData::CopyOf(const SlugData& copy) {
  SlugData s;
  s.slugHeadSkin = copy.slugHeadSkin;
  s.slugBodySkin = copy.slugBodySkin;
  s.slugDefaultScream = copy.slugDefaultScream;
  s.slugColor = copy.slugColor;
  s.slugName = copy.slugName;
  s.serverID = copy.serverID;
  s.slugLevel = copy.slugLevel;
  s.leveldUpStats = copy.leveldUpStats;
  // Totals are worked out again rather than copied, so this has to follow the skins and the
  // increases. A total set by hand on the source is not carried over.
  s.UpdateStats();
  return s;
}

// Takes only the three skins. The preset's own name, totals and assigned scream are not read.
SlugData SlugData::FromAsset(const SlugDataAsset& asset) {
  SlugData s;
  s.slugHeadSkin = asset.slugHeadSkin;
  s.slugBodySkin = asset.slugBodySkin;
  s.slugDefaultScream = asset.slugDefaultScream;
  s.NameFromHead();
  s.UpdateStats();
  return s;
}

void SlugData::UpdateStats() {
  const SlugHeadData* h = slugHeadSkin.get();
  const SlugBodyData* b = slugBodySkin.get();
  const SlugScreamData* c = slugDefaultScream.get();
  // Adds one stat over the three skins through pointers to members; a missing skin adds nothing.
  // Skins at their default levels with one increase give 2 + 2 + 1 + 1 = 6. The sum is not capped.
  auto sum = [&](auto member, int increase) {
    int total = increase;
    if (h) total += h->*member.head;
    if (b) total += b->*member.body;
    if (c) total += c->*member.scream;
    return total;
  };
  struct Members {
    int SlugHeadData::*head;
    int SlugBodyData::*body;
    int SlugScreamData::*scream;
  };
  powerLevel = sum(Members{&SlugHeadData::powerLevel, &SlugBodyData::powerLevel, &SlugScreamData::powerLevel},
                   leveldUpStats.powerLevel);
  vigorLevel = sum(Members{&SlugHeadData::vigorLevel, &SlugBodyData::vigorLevel, &SlugScreamData::vigorLevel},
                   leveldUpStats.vigorLevel);
  // Two totals go by other names than their sources: willLevel sums determinationLevel, and
  // speedLevel sums maxSpeedLevel.
  willLevel = sum(Members{&SlugHeadData::determinationLevel, &SlugBodyData::determinationLevel,
                          &SlugScreamData::determinationLevel},
                  leveldUpStats.determinationLevel);
  speedLevel = sum(Members{&SlugHeadData::maxSpeedLevel, &SlugBodyData::maxSpeedLevel,
                           &SlugScreamData::maxSpeedLevel},
                   leveldUpStats.maxSpeedLevel);
  recoveryLevel = sum(Members{&SlugHeadData::recoveryLevel, &SlugBodyData::recoveryLevel,
                              &SlugScreamData::recoveryLevel},
                      leveldUpStats.recoveryLevel);
  enduranceLevel = sum(Members{&SlugHeadData::enduranceLevel, &SlugBodyData::enduranceLevel,
                               &SlugScreamData::enduranceLevel},
                       leveldUpStats.enduranceLevel);
}

bool SlugData::UpdateMetadata(std::string_view metaData, bool updateStats) {
  if (metaData.empty()) return true;
  // Read whole and applied all or nothing, so a bad text never leaves a half-updated slug.
  auto parsed = SlugMetadata::Parse(metaData);
  if (!parsed) {
    engine::Log::Error("SlugData: Invalid meta data");
    return false;
  }
  slugLevel = parsed->slugLevel;
  leveldUpStats = parsed->stats;
  // When updateStats is false the totals stay out of date until the caller runs UpdateStats.
  if (updateStats) UpdateStats();
  return true;
}

namespace {
// The order has to match the one SlugMetadata::Parse reads, or increases would move to other
// stats.
std::string JoinStats(int level, const SlugStats& s) {
  return std::to_string(level) + ":" + std::to_string(s.powerLevel) + ":" + std::to_string(s.vigorLevel) + ":" +
         std::to_string(s.determinationLevel) + ":" + std::to_string(s.maxSpeedLevel) + ":" +
         std::to_string(s.recoveryLevel) + ":" + std::to_string(s.enduranceLevel);
}
}  // namespace

void SlugData::GetSerializedSeeds(std::string& seed, std::string& metaData) const {
  // A missing skin is written as 0. Name and colour are in neither text.
  seed = std::to_string(HeadId()) + ":" + std::to_string(BodyId()) + ":" + std::to_string(ScreamId());
  metaData = JoinStats(slugLevel, leveldUpStats);
}

bool SlugData::CreateRandomStatUpdateSeedMetadata(std::string& seed, std::string& metaData) const {
  // Clearing first keeps the caller's old text from surviving a refusal. When every stat is at its
  // limit, seed has already been filled and only metaData is empty, so go by the return value.
  seed.clear();
  metaData.clear();
  // Level 3 is the highest that Parse accepts, so a slug already there gets no further text.
  if (slugLevel > 2) return false;
  seed = std::to_string(HeadId()) + ":" + std::to_string(BodyId()) + ":" + std::to_string(ScreamId());
  const int maxStat = GameData::Settings().maxStatLevel;
  // Same order as members below, since one index serves both arrays. The limit is compared with
  // the whole total, skins included, not with the increase alone.
  const int totals[6] = {powerLevel, vigorLevel, willLevel, speedLevel, recoveryLevel, enduranceLevel};
  std::vector<int> candidates;
  for (int i = 0; i < 6; ++i)
    if (totals[i] < maxStat) candidates.push_back(i);
  if (candidates.empty()) {
    engine::Log::Error("ERROR IN UPDATE SLUG: Slug has max level in all stats");
    return false;
  }
  // Passes the size as the upper bound, which relies on Range leaving that end out.
  const int picked = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
  // Works on a copy, so the slug keeps its stats. From level 0 without increases, picking index 3
  // gives "1:0:0:0:1:0:0".
  SlugStats s = leveldUpStats;
  int* members[6] = {&s.powerLevel, &s.vigorLevel, &s.determinationLevel,
                     &s.maxSpeedLevel, &s.recoveryLevel, &s.enduranceLevel};
  *members[picked] += 1;
  metaData = JoinStats(slugLevel + 1, s);
  return true;
}

// A clip assigned to this slug wins over the skin's own; the result is null when neither exists.
SoundClipRef SlugData::AssignedScream() const {
  if (assignedScream) return assignedScream;
  return slugDefaultScream ? slugDefaultScream->screamClip : nullptr;
}

}  // namespace slugrace
