#pragma once
// The static hub through which the game reaches its content: settings, catalogues, skins,
// palette, names, worlds, and the few run-time values kept beside them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "model/MData.h"

namespace slugrace {

class RaceMatch;

class GameData {
 public:
  // The content, loaded from "GameData.json" in the assets folder on first use. When it cannot
  // be loaded the error is logged and an empty content with default settings stands in.
  static MData& mData();
  static bool IsLoaded();
  // Replaces the content (tests, tools); none unloads it, so the next use loads the file.
  static void SetData(std::shared_ptr<MData> data);
  // Where the content is read from: $SLUGRACE_ASSETS_DIR, else the engine's assets folder.
  static std::string AssetsDir();

  static GameSettings& Settings() { return mData().gameSettings; }
  static const MapsCatalogue& LevelsCatalog() { return mData().levelsCatalog; }
  static const EggCatalog& EggsCatalog() { return mData().eggsCatalogue; }
  static const WorldsBuyPanelsCatalogue& WorldsBuyPanelsCatalog() { return mData().worldsBuyPanelsCatalogue; }
  static const CharactersCatalog& GetCharactersCatalog() { return mData().charactersCatalog; }
  static const BaseAssetsCatalogWithSize& DirtCatalog() { return mData().dirtCatalog; }
  static const BaseAssetsCatalogWithOutline& PuddleCatalog() { return mData().puddleCatalog; }
  static const AnimationsDatabase& AnimationsDatabaseAsset() { return mData().animationsDatabase; }
  static const std::string& GetTestMatchData() { return mData().lastSerializedMatchTestData; }
  static const TemplateRef& GetSimSlugTemplate() { return mData().simSlugTemplate; }
  static const TemplateRef& GetRaceSlugTemplate() { return mData().slugTemplate; }
  static const TemplateRef& GetMapSlugTemplate() { return mData().slugOnMapTemplate; }

  // ---- palette ----
  static const std::vector<GameColor>& GetColors() { return mData().gameColors; }
  // Ids above 4 wrap to ((id - 1) mod 4) + 1; an id no entry has gives white (logged).
  static engine::Color GetColor(int id);
  // The id of the first entry with that colour; 1 (logged) when none has it.
  static int GetColorID(engine::Color color);
  static engine::Color GetColor(std::string_view name);
  static engine::Color GetRandomizedColor();

  // ---- worlds and maps ----
  static MLevelRef GetMap(int id);
  static std::vector<GameMap> GetAllMaps();
  static void SetWorlds(std::vector<GameWorldData> worlds);
  static std::vector<GameWorldData>& GetAllWorlds() { return mData().gameWorlds; }
  static std::vector<GameWorldData> GetUnlockedWorlds();

  // ---- names ----
  static std::vector<std::string> GetSlugsNamesShuffled();
  static std::string GetRandomizedSlugName();

  // ---- skins ----
  static SlugHeadRef GetHeadSkinWithServerId(int id);
  static SlugBodyRef GetBodySkinWithServerID(int id);
  static SlugScreamRef GetScreamWithServerID(int id);
  static SlugHeadRef GetHeadSkinAtPosition(int i);
  static SlugBodyRef GetBodySkinAtPosition(int i);
  static SlugScreamRef GetScreamAtPosition(int i);
  static int GetHeadSkinCount() { return static_cast<int>(mData().headsDatabase.size()); }
  static int GetBodySkinCount() { return static_cast<int>(mData().bodiesDatabase.size()); }
  static int GetScreamCount() { return static_cast<int>(mData().screamsDatabase.size()); }
  static SlugHeadRef GetRandomizedHeadSkin();
  static SlugBodyRef GetRandomizedBodySkin();
  static SlugScreamRef GetRandomizedScream();

  // ---- run-time values ----
  // The test pack text is made by the codec; it hands the text (or a failure) in here.
  static void SetLastMatchTestData(const std::optional<std::string>& testPackText);
  // The match as a test pack text; a match that cannot be packed keeps the old text (logged).
  static void SetLastMatchTestData(const RaceMatch& match);
  static void SetLastSerializedRace(std::string text) { mData().lastSerializedRace = std::move(text); }
  // The roster mirror becomes the player's roster list itself, and the roster is saved.
  static void UpdateSlugRoaster(std::shared_ptr<std::vector<SlugDataRef>> roster);
  static std::string GetRandomPopClip();
  static std::string GetRandomCoinClip();
};

// Unicode upper-casing of player and slug names.
std::string ToUpperName(std::string_view utf8);

}  // namespace slugrace
