#pragma once
// One slug: skins, colour, name, level and six stat totals, plus the increases bought.
// A SlugData is shared by whoever holds it (roster, participant, trace): pass SlugDataRef.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "model/Json.h"
#include "model/ModelTypes.h"
#include "model/SlugSkins.h"

namespace slugrace {

struct SlugStats {
  int powerLevel = 0;
  int vigorLevel = 0;
  int determinationLevel = 0;
  int maxSpeedLevel = 0;
  int recoveryLevel = 0;
  int enduranceLevel = 0;

  SlugStats() = default;
  SlugStats(int power, int vigor, int determination, int maxSpeed, int recovery, int endurance)
      : powerLevel(power), vigorLevel(vigor), determinationLevel(determination), maxSpeedLevel(maxSpeed),
        recoveryLevel(recovery), enduranceLevel(endurance) {}

  bool operator==(const SlugStats&) const = default;

  // Base64 of the six increases as a stats pack of six unsigned bytes, and back.
  std::string ToBinayString() const;
  static std::optional<SlugStats> FromBinaryString(std::string_view text);

  SLUGRACE_JSON_RECORD(JF(powerLevel) JF(vigorLevel) JF(determinationLevel) JF(maxSpeedLevel) JF(recoveryLevel)
                           JF(enduranceLevel))
};

// The metadata text "lvl:p:v:d:m:r:e" read whole: seven decimal integers, level 0 to 3,
// increases not negative. None when any of that fails.
struct SlugMetadata {
  int slugLevel = 0;
  SlugStats stats;
  static std::optional<SlugMetadata> Parse(std::string_view text);
};

class SlugData {
 public:
  std::string slugName;
  int serverID = 0;
  engine::Color slugColor{0, 0, 0, 0};
  int slugLevel = 0;
  SlugHeadRef slugHeadSkin;
  SlugBodyRef slugBodySkin;
  SlugScreamRef slugDefaultScream;
  int powerLevel = 3;
  int vigorLevel = 3;
  int willLevel = 3;
  int speedLevel = 3;
  int recoveryLevel = 3;
  int enduranceLevel = 3;
  SlugStats leveldUpStats;
  SoundClipRef assignedScream;

  // An empty slug, or a random one (head, scream and colour from the hub, the first body).
  explicit SlugData(bool randomized = false);
  // From the service's seed text "head:body:scream" and metadata text.
  SlugData(std::string_view seed, std::string_view metaData, int serverID);
  // Skins by service id; the name comes from the head (the given name is not used).
  SlugData(int headId, int bodyID, int screamID, std::string_view slugName, SoundClipRef customAudioClip);
  // From the slug part of a simulation text: skins by id, colour from the palette.
  static SlugData FromPack(int headId, int bodyId, int screamId, int slugColorID);
  // The same skins, colour, name, server id, level and increases; no recorded scream.
  static SlugData CopyOf(const SlugData& copy);
  // From a content preset; the name comes from the head.
  static SlugData FromAsset(const SlugDataAsset& asset);

  void UpdateStats();
  // Reads the metadata text; an empty text changes nothing. A text that is not seven valid
  // integers (level 0 to 3, increases >= 0) is rejected whole and logged. Returns whether
  // the text was applied (or empty).
  bool UpdateMetadata(std::string_view metaData, bool updateStats);
  void GetSerializedSeeds(std::string& seed, std::string& metaData) const;
  bool CreateRandomStatUpdateSeedMetadata(std::string& seed, std::string& metaData) const;
  void AssignScream(SoundClipRef clip) { assignedScream = std::move(clip); }
  SoundClipRef AssignedScream() const;

  int HeadId() const { return slugHeadSkin ? slugHeadSkin->headId : 0; }
  int BodyId() const { return slugBodySkin ? slugBodySkin->bodyId : 0; }
  int ScreamId() const { return slugDefaultScream ? slugDefaultScream->screamId : 0; }

 private:
  void Randomize();
  void NameFromHead();
};

using SlugDataRef = std::shared_ptr<SlugData>;

}  // namespace slugrace
