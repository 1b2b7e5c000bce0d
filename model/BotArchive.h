#pragma once
// Bots race along traces that players once drew: the bot archive (content "BotArchive2.json")
// keeps trace texts per map, and the single-player race records name a level and its bots.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "model/Json.h"
#include "model/ModelTypes.h"

namespace slugrace {

struct BotData {
  int botID = 0;
  std::string botName;
  int colorID = 0;
  engine::Color PreviewColor{1, 1, 1, 1};
  int headSkinID = 0;
  int bodySkinID = 0;
  int screamID = 0;
  SpriteRef PreviewTexture;

  // Authoring hooks that keep the previews current: the head's first running frame (none
  // without a head) and the palette colour.
  void UpdatePreview();
  void UpdateColor();

  SLUGRACE_JSON_RECORD(JF(botID) JF(botName) JF(colorID) JF(PreviewColor) JF(headSkinID) JF(bodySkinID) JF(screamID)
                           JF(PreviewTexture))
};

struct RaceBot {
  std::shared_ptr<BotData> bot;
  std::string raceSerializedInput;  // the bot's trace text

  RaceBot() = default;
  RaceBot(std::shared_ptr<BotData> bot_, std::string input) : bot(std::move(bot_)), raceSerializedInput(std::move(input)) {}
  SLUGRACE_JSON_RECORD(JF(bot) JF(raceSerializedInput))
};

struct MapBots {
  int mapID = 0;
  std::vector<RaceBot> botRaceData;

  MapBots() = default;
  MapBots(int mapID_, std::shared_ptr<BotData> bot, std::string input) : mapID(mapID_) {
    botRaceData.emplace_back(std::move(bot), std::move(input));
  }
  SLUGRACE_JSON_RECORD(JF(mapID) JF(botRaceData))
};

struct BotArchive {
  std::vector<MapBots> mapsBots;
  SLUGRACE_JSON_RECORD(JF(mapsBots))
};

class BotArchiveManager {
 public:
  static constexpr const char* kFileName = "BotArchive2.json";

  // Loaded from the assets folder on first use; an empty archive (logged) when it cannot be.
  static BotArchive& Archive();
  static void SetArchive(std::shared_ptr<BotArchive> archive);
  // Adds a trace for the map, for the rest of the run. All bots added in one run share one
  // empty bot record.
  static void AddToArchive(int mapID, std::string serializedInput);
  // The bots of the first entry for the map that has any.
  static bool MapBotsForMap(int mapID, std::vector<RaceBot>& racebots);
};

struct VariantsSelection {
  int variantID = 0;
  int variantSelection = 0;
  SLUGRACE_JSON_RECORD(JF(variantID) JF(variantSelection))
};

// One race of the single-player map scene.
struct SinglePlayerRaceData {
  int levelID = 0;
  SpriteRef PreviewTexture;
  std::vector<VariantsSelection> charactersVariants;
  std::vector<RaceBot> raceBots;

  // Authoring hook: the level's preview picture, none when no world has the level.
  void ShowPreview();

  SLUGRACE_JSON_RECORD(JF(levelID) JF(PreviewTexture) JF(charactersVariants) JF(raceBots))
};

struct SinglePlayerData {
  float gameTime = 0.0f;
};

struct MapSlugState {
  engine::Vector3 lastPosition;
  bool isInsideBuilding = false;
  std::optional<int> buildingID;
  int slotNumber = 0;
};

}  // namespace slugrace
