#pragma once
// The content: tuning settings, catalogues that map the service's ids to content, skins,
// palette, names and the offline worlds. Loaded from assets/GameData.json (see GameData).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "model/GameSettings.h"
#include "model/Json.h"
#include "model/MLevel.h"
#include "model/ModelTypes.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "model/SlugData.h"
#include "model/SlugSkins.h"

namespace slugrace {

class MData;

struct GameColor {
  int id = 0;
  std::string colorName;
  engine::Color color;
  SLUGRACE_JSON_RECORD(JF(id) JF(colorName) JF(color))
};

enum class Size : int { Small = 0, Medium = 1, Large = 2 };

using MLevelRef = std::shared_ptr<const MLevel>;

struct GameMap {
  int id = 0;
  std::string name;
  MLevelRef map;

  GameMap() = default;
  GameMap(int id_, std::string name_, MLevelRef map_) : id(id_), name(std::move(name_)), map(std::move(map_)) {}
};

// ---- catalogue building blocks ------------------------------------------------------------

struct CatalogBaseAsset {
  int ID = 0;
  std::string assetName = "InsertName";
  SpriteRef sprite1, sprite2, sprite3, sprite4;
  SLUGRACE_JSON_RECORD(JF(ID) JF(assetName) JF(sprite1) JF(sprite2) JF(sprite3) JF(sprite4))
};

// Puddles: the picture's outline sprite, and the water shape in the puddle's local units.
struct CatalogBaseAssetWithOutline : CatalogBaseAsset {
  SpriteRef outlineSprite;
  std::vector<engine::Vector2> outline;
  SLUGRACE_JSON_RECORD(JF(ID) JF(assetName) JF(sprite1) JF(sprite2) JF(sprite3) JF(sprite4) JF(outlineSprite)
                           JF(outline))
};

// Dirt: a size class, and the off-road shape in the patch's local units.
struct CatalogBaseAssetWithSize : CatalogBaseAsset {
  Size assetSize = Size::Small;
  std::vector<engine::Vector2> outline;
  SLUGRACE_JSON_RECORD(JF(ID) JF(assetName) JF(sprite1) JF(sprite2) JF(sprite3) JF(sprite4) JF(assetSize) JF(outline))
};

struct CatalogTemplateAsset {
  int ID = 0;
  std::string assetName = "Unknown";
  TemplateRef template_;
  const TemplateRef& Template() const { return template_; }
  SLUGRACE_JSON_RECORD(JF(ID) JF(assetName) v("template", s.template_);)
};

struct CharactersCollection {
  std::string collectionName;
  std::vector<CatalogTemplateAsset> charactersList;
  SLUGRACE_JSON_RECORD(JF(collectionName) JF(charactersList))
};

struct CharacterCollectionAsset {
  int ID = 0;
  CharactersCollection charactersCollection;
  SLUGRACE_JSON_RECORD(JF(ID) JF(charactersCollection))
};

// ---- catalogues ---------------------------------------------------------------------------

struct LevelAssetsCatalog {
  int backendID = 0;
  // Path of the level file under assets/, e.g. "levels/garden_1.json".
  std::string levelFile;
  // The loaded level; none while the file is not there yet.
  MLevelRef level;
  SLUGRACE_JSON_RECORD(JF(backendID) v("level", s.levelFile);)
};

struct MapsCatalogue {
  std::vector<LevelAssetsCatalog> levels;
  const std::vector<LevelAssetsCatalog>& levelsCatalogue() const { return levels; }
  // A new map with the entry's level and the given name; none (logged) when no entry has the id.
  std::optional<GameMap> GetMap(int backendID, std::string_view backendName) const;
  SLUGRACE_JSON_RECORD(JF(levels))
};

struct EggAnimationData {
  std::vector<SpriteRef> eggFrames;
  AnimatorRef eggOpenRunitmeAnimatorController;
  SLUGRACE_JSON_RECORD(JF(eggFrames) JF(eggOpenRunitmeAnimatorController))
};

struct EggAssetsCatalog {
  int backendID = 0;
  EggAnimationData eggData;
  SLUGRACE_JSON_RECORD(JF(backendID) JF(eggData))
};

struct EggCatalog {
  std::vector<EggAssetsCatalog> eggs;
  const std::vector<EggAssetsCatalog>& eggsCatalogue() const { return eggs; }
  const EggAnimationData* GetEggData(int backendID) const;
  SLUGRACE_JSON_RECORD(JF(eggs))
};

struct WorldBuyPanelAssetCatalog {
  int backendWorldID = 0;
  TemplateRef shopPanelUIObj;
  SLUGRACE_JSON_RECORD(JF(backendWorldID) JF(shopPanelUIObj))
};

struct WorldsBuyPanelsCatalogue {
  std::vector<WorldBuyPanelAssetCatalog> buyPanelAsset;
  const std::vector<WorldBuyPanelAssetCatalog>& BuyPanelAsset() const { return buyPanelAsset; }
  const WorldBuyPanelAssetCatalog* GetWorldBuyPanelData(int backendID) const;
  SLUGRACE_JSON_RECORD(JF(buyPanelAsset))
};

struct CharactersCatalog {
  std::vector<CharacterCollectionAsset> charactersCollections;
  // The (collection ID, character ID) of the entry whose template is that template.
  bool GetTemplateIDs(const TemplateRef& templ, std::pair<int, int>& ids) const;
  SLUGRACE_JSON_RECORD(JF(charactersCollections))
};

struct BaseAssetsCatalog {
  std::vector<CatalogBaseAsset> catalogAssets;
  const std::vector<CatalogBaseAsset>& CatalogAssets() const { return catalogAssets; }
  SLUGRACE_JSON_RECORD(JF(catalogAssets))
};

struct BaseAssetsCatalogWithOutline {
  std::vector<CatalogBaseAssetWithOutline> catalogAssets;
  const std::vector<CatalogBaseAssetWithOutline>& CatalogAssets() const { return catalogAssets; }
  SLUGRACE_JSON_RECORD(JF(catalogAssets))
};

struct BaseAssetsCatalogWithSize {
  std::vector<CatalogBaseAssetWithSize> catalogAssets;
  const std::vector<CatalogBaseAssetWithSize>& CatalogAssets() const { return catalogAssets; }
  SLUGRACE_JSON_RECORD(JF(catalogAssets))
};

struct NameListAsset {
  std::vector<std::string> slugNames;
  // Every name once, in an order drawn from the engine's generator; the list is unchanged.
  std::vector<std::string> GetNamesInRandomOrder() const;
  SLUGRACE_JSON_RECORD(JF(slugNames))
};

struct AnimationsDatabase {
  CatalogBaseAsset starTurnedOff;
  CatalogBaseAsset starTurnedOn;
  CatalogBaseAsset slugSelectorSlugButtonSelected;
  CatalogBaseAsset slugSelectorSlugButtonUnselected;
  SLUGRACE_JSON_RECORD(JF(starTurnedOff) JF(starTurnedOn) JF(slugSelectorSlugButtonSelected)
                           JF(slugSelectorSlugButtonUnselected))
};

// ---- client worlds ------------------------------------------------------------------------

struct EggData {
  std::vector<SpriteRef> eggFrames;
  int cost = 0;
  std::vector<int> eggHeads;
  AnimatorRef eggOpenRunitmeAnimatorController;
};

struct GameWorldData {
  int id = 0;
  std::string name;
  bool isUnlocked = false;
  std::vector<GameMap> maps;
  std::vector<EggData> eggs;
  std::optional<WorldBuyPanelAssetCatalog> buyPanelAssetData;

  GameWorldData() = default;
  // Builds a client world from the service's world record with the hub's catalogues.
  explicit GameWorldData(const BWorldData& worldData);
  GameWorldData(const BWorldData& worldData, const MData& content);
};

// ---- the content root ---------------------------------------------------------------------

class MData {
 public:
  GameSettings gameSettings;
  TemplateRef slugTemplate;
  TemplateRef simSlugTemplate;
  TemplateRef slugOnMapTemplate;
  MapsCatalogue levelsCatalog;
  EggCatalog eggsCatalogue;
  WorldsBuyPanelsCatalogue worldsBuyPanelsCatalogue;
  CharactersCatalog charactersCatalog;
  BaseAssetsCatalogWithSize dirtCatalog;
  BaseAssetsCatalogWithOutline puddleCatalog;
  NameListAsset namesData;
  AnimationsDatabase animationsDatabase;
  std::vector<GameColor> gameColors;
  std::vector<GameWorldData> gameWorlds;
  std::vector<std::shared_ptr<SlugHeadData>> headsDatabase;
  std::vector<std::shared_ptr<SlugBodyData>> bodiesDatabase;
  std::vector<std::shared_ptr<SlugScreamData>> screamsDatabase;
  std::string lastSerializedMatchTestData;
  std::string lastSerializedRace;
  std::vector<PlayerDataRef> currentMatchPlayers;
  std::shared_ptr<std::vector<SlugDataRef>> playerSlugRoaster = std::make_shared<std::vector<SlugDataRef>>();

  // The offline worlds as the content file states them; built into gameWorlds on load.
  std::vector<BWorldData> contentWorlds;

  // The content file's form: everything above but the run-time values.
  SLUGRACE_JSON_RECORD(JF(gameSettings) JF(slugTemplate) JF(simSlugTemplate) JF(slugOnMapTemplate) JF(levelsCatalog)
                           JF(eggsCatalogue) JF(worldsBuyPanelsCatalogue) JF(charactersCatalog) JF(dirtCatalog)
                               JF(puddleCatalog) JF(namesData) JF(animationsDatabase) JF(gameColors)
                                   v("gameWorlds", s.contentWorlds); JF(headsDatabase) JF(bodiesDatabase)
                                       JF(screamsDatabase))

  // Reads and validates a content file; the levels it references are loaded from
  // assetsDir/levels/... when present. None, with every problem named (file and field) in
  // *error, when the content is not valid.
  static std::shared_ptr<MData> LoadFile(const std::string& path, const std::string& assetsDir,
                                         std::string* error = nullptr);
  static std::shared_ptr<MData> FromJsonText(std::string_view text, std::string_view fileName,
                                             const std::string& assetsDir, std::string* error = nullptr);
  // Problems with the content's values and cross references, each naming the field.
  std::vector<std::string> Validate() const;
};

}  // namespace slugrace
