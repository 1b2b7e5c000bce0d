/*
 * Serves game content from one shared MData, which mData() loads from the assets folder on first
 * use or SetData() supplies beforehand. The static lookups go through mData(), so the first of
 * them may read files. Most searches are linear and the first match wins; a miss gives a fallback
 * value, null or an empty optional, depending on the method. The file also builds client worlds by
 * joining service records with the content catalogues.
 */
#include "model/GameData.h"

#include <cstdlib>
#include <filesystem>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/Content.h"
#include "model/SavesDataManager.h"
#include "model/TextUtil.h"

namespace slugrace {

namespace {

std::shared_ptr<MData>& Data() {
  static std::shared_ptr<MData> data;
  return data;
}

bool& Loaded() {
  static bool loaded = false;
  return loaded;
}

std::string ColorText(engine::Color c) {
  return "RGBA(" + text::FloatText(c.r) + ", " + text::FloatText(c.g) + ", " + text::FloatText(c.b) + ", " +
         text::FloatText(c.a) + ")";
}

// Position lookup with a lenient range: an empty list gives null, and an index outside the list
// gives the first entry. Only a negative index is logged. With three entries, 2 gives the last one
// and 3 gives the first.
template <class List>
typename List::value_type AtPosition(const List& list, int i, const char* what) {
  if (list.empty()) return nullptr;
  if (i < 0) {
    engine::Log::Error(std::string(what) + " not found: " + std::to_string(i));
    return list.front();
  }
  if (static_cast<std::size_t>(i) >= list.size()) return list.front();
  return list[static_cast<std::size_t>(i)];
}

}  // namespace

std::string GameData::AssetsDir() { return engine::AssetsDir().string(); }

// The returned reference is good only until SetData() replaces the content, which may free the old
// object.
MData& GameData::mData() {
  auto& data = Data();
  if (!data) {
    std::string dir = AssetsDir();
    std::string error;
    data = MData::LoadFile((std::filesystem::path(dir) / "GameData.json").string(), dir, &error);
    // Recorded before the empty fallback is installed below; afterwards the pointer is non-null
    // and could no longer tell a failed load from a good one.
    Loaded() = data != nullptr;
    if (!data) {
      engine::Log::Error(error);
      data = std::make_shared<MData>();
    }
  }
  return *data;
}

// Asking forces the load, so the answer is never merely "not yet". Content handed to SetData()
// counts as loaded too.
bool GameData::IsLoaded() {
  mData();
  return Loaded();
}

// Null discards the current content and makes the next mData() call load from disk again.
void GameData::SetData(std::shared_ptr<MData> data) {
  Loaded() = data != nullptr;
  Data() = std::move(data);
}

// ---- palette ------------------------------------------------------------------------------

engine::Color GameData::GetColor(int id) {
  // Ids above 4 wrap onto 1 to 4: 5 becomes 1, 7 becomes 3 and 8 becomes 4. Zero and negative ids
  // are not wrapped, so they give white unless the palette lists them.
  if (id > 4) id = ((id - 1) % 4) + 1;
  for (const auto& c : mData().gameColors)
    if (c.id == id) return c.color;
  engine::Log::Error("Color not found: " + std::to_string(id));
  return engine::Color::white();
}

int GameData::GetColorID(engine::Color color) {
  // The single-precision number just below 1e-10.
  constexpr float kTolerance = 9.9999994e-11f;
  for (const auto& c : mData().gameColors) {
    float dr = c.color.r - color.r, dg = c.color.g - color.g, db = c.color.b - color.b, da = c.color.a - color.a;
    // This is a squared distance over all four channels, so the colours must be nearly identical.
    // One 8-bit step in a single channel, 1/255, gives about 1.5e-5 and does not match.
    if (dr * dr + dg * dg + db * db + da * da < kTolerance) return c.id;
  }
  engine::Log::Error("Color not found: " + ColorText(color));
  return 1;
}

engine::Color GameData::GetColor(std::string_view name) {
  for (const auto& c : mData().gameColors)
    if (c.colorName == name) return c.color;
  engine::Log::Error("Color not found: " + std::string(name));
  return engine::Color::white();
}

// The upper bound of Range is exclusive, so this draws ids 1 to 4.
engine::Color GameData::GetRandomizedColor() { return GetColor(engine::Random::Range(1, 5)); }

// ---- worlds and maps ----------------------------------------------------------------------

MLevelRef GameData::GetMap(int id) {
  for (const auto& world : mData().gameWorlds) {
    for (const auto& map : world.maps) {
      if (map.id != id) continue;
      if (map.map) return map.map;
      break;  // this world's first map with the id has no level: try the next world
    }
  }
  return nullptr;
}

std::vector<GameMap> GameData::GetAllMaps() {
  std::vector<GameMap> all;
  for (const auto& world : mData().gameWorlds) all.insert(all.end(), world.maps.begin(), world.maps.end());
  return all;
}

void GameData::SetWorlds(std::vector<GameWorldData> worlds) { mData().gameWorlds = std::move(worlds); }

// Returns copies, so changing the result does not change the stored worlds.
std::vector<GameWorldData> GameData::GetUnlockedWorlds() {
  std::vector<GameWorldData> unlocked;
  for (const auto& w : mData().gameWorlds)
    if (w.isUnlocked) unlocked.push_back(w);
  return unlocked;
}

// ---- names --------------------------------------------------------------------------------

std::vector<std::string> GameData::GetSlugsNamesShuffled() { return mData().namesData.GetNamesInRandomOrder(); }

std::string GameData::GetRandomizedSlugName() {
  auto names = GetSlugsNamesShuffled();
  if (names.empty()) {
    engine::Log::Error("No names found");
    return "Slug";
  }
  return ToUpperName(names.front());
}

std::vector<std::string> NameListAsset::GetNamesInRandomOrder() const {
  // Draw a position among the names not yet taken, one name at a time.
  std::vector<std::string> pool = slugNames;
  std::vector<std::string> shuffled;
  shuffled.reserve(pool.size());
  while (!pool.empty()) {
    int r = engine::Random::Range(0, static_cast<int>(pool.size()));
    shuffled.push_back(std::move(pool[static_cast<std::size_t>(r)]));
    // Erasing keeps the moved-from string from being drawn again and shrinks the range of the next
    // draw, so each name comes out exactly once per listing.
    pool.erase(pool.begin() + r);
  }
  return shuffled;
}

// ---- skins --------------------------------------------------------------------------------

SlugHeadRef GameData::GetHeadSkinWithServerId(int id) {
  for (const auto& h : mData().headsDatabase)
    if (h->headId == id) return h;
  return nullptr;
}

SlugBodyRef GameData::GetBodySkinWithServerID(int id) {
  for (const auto& b : mData().bodiesDatabase)
    if (b->bodyId == id) return b;
  return nullptr;
}

SlugScreamRef GameData::GetScreamWithServerID(int id) {
  for (const auto& s : mData().screamsDatabase)
    if (s->screamId == id) return s;
  return nullptr;
}

SlugHeadRef GameData::GetHeadSkinAtPosition(int i) {
  return AtPosition(mData().headsDatabase, i, "Head");
}
SlugBodyRef GameData::GetBodySkinAtPosition(int i) {
  return AtPosition(mData().bodiesDatabase, i, "Body");
}
SlugScreamRef GameData::GetScreamAtPosition(int i) {
  return AtPosition(mData().screamsDatabase, i, "Scream");
}

SlugHeadRef GameData::GetRandomizedHeadSkin() {
  // r in [1, count]: r = count wraps to the first skin, so every head is equally likely.
  return GetHeadSkinAtPosition(engine::Random::Range(1, GetHeadSkinCount() + 1));
}
// No draw is made: the result is the first body, or null when there are none.
SlugBodyRef GameData::GetRandomizedBodySkin() { return GetBodySkinAtPosition(0); }
SlugScreamRef GameData::GetRandomizedScream() {
  return GetScreamAtPosition(engine::Random::Range(1, GetScreamCount() + 1));
}

// ---- run-time values ----------------------------------------------------------------------

void GameData::SetLastMatchTestData(const std::optional<std::string>& testPackText) {
  if (!testPackText) {
    engine::Log::Error("CANNOT SERIALIZE MATCH TO TEST DATA");
    return;
  }
  mData().lastSerializedMatchTestData = *testPackText;
}

void GameData::UpdateSlugRoaster(std::shared_ptr<std::vector<SlugDataRef>> roster) {
  if (!roster) roster = std::make_shared<std::vector<SlugDataRef>>();
  // The pointer is copied here and moved only in the next call; swapping the two lines would store
  // an emptied pointer. A null roster has already become an empty list.
  mData().playerSlugRoaster = roster;
  SavesDataManager::SaveRoaster(std::move(roster));
}

std::string GameData::GetRandomPopClip() {
  const auto& clips = Settings().buttonsPressAudioClips;
  int r = engine::Random::Range(0, static_cast<int>(clips.size()));
  // The list is tested before the drawn number is used as an index, so an empty list gives an
  // empty string.
  return clips.empty() ? std::string() : clips[static_cast<std::size_t>(r)];
}

std::string GameData::GetRandomCoinClip() {
  const auto& clips = Settings().coinsAudioClips;
  int r = engine::Random::Range(0, static_cast<int>(clips.size()));
  return clips.empty() ? std::string() : clips[static_cast<std::size_t>(r)];
}

// ---- catalogues ---------------------------------------------------------------------------

std::optional<GameMap> MapsCatalogue::GetMap(int backendID, std::string_view backendName) const {
  for (const auto& entry : levels)
    if (entry.backendID == backendID) return GameMap(entry.backendID, std::string(backendName), entry.level);
  engine::Log::Error("Error getting level from catalogue with ID: " + std::to_string(backendID));
  return std::nullopt;
}

// The pointer refers into the catalogue's own list, so it must not outlive the catalogue or a
// change to that list.
const EggAnimationData* EggCatalog::GetEggData(int backendID) const {
  for (const auto& entry : eggs)
    if (entry.backendID == backendID) return &entry.eggData;
  engine::Log::Error("Error getting egg from catalogue with ID: " + std::to_string(backendID));
  return nullptr;
}

const WorldBuyPanelAssetCatalog* WorldsBuyPanelsCatalogue::GetWorldBuyPanelData(int backendID) const {
  for (const auto& entry : buyPanelAsset)
    if (entry.backendWorldID == backendID) return &entry;
  engine::Log::Error("Error getting world unlock panel with ID: " + std::to_string(backendID));
  return nullptr;
}

// The pair is written only when a character matches; on false it keeps its previous values. An
// empty template matches nothing, even a character whose own template is empty.
bool CharactersCatalog::GetTemplateIDs(const TemplateRef& templ, std::pair<int, int>& ids) const {
  for (const auto& collection : charactersCollections) {
    for (const auto& character : collection.charactersCollection.charactersList) {
      if (!templ.empty() && character.Template() == templ) {
        ids = {collection.ID, character.ID};
        return true;
      }
    }
  }
  return false;
}

// ---- client worlds ------------------------------------------------------------------------

GameWorldData::GameWorldData(const BWorldData& worldData) : GameWorldData(worldData, GameData::mData()) {}

// Works from the given content and never calls mData(), so it does not depend on the shared
// content being loaded. Maps and eggs missing from the catalogues are dropped, and the rest keep
// the order of the service record.
GameWorldData::GameWorldData(const BWorldData& worldData, const MData& content) {
  for (const auto& m : worldData.maps) {
    if (auto map = content.levelsCatalog.GetMap(m.id, m.name)) {
      maps.push_back(std::move(*map));
    } else {
      engine::Log::Error("MAP WITH ID: " + std::to_string(m.id) + " NOT FOUND IN CATALOGUE");
    }
  }
  for (const auto& e : worldData.eggs) {
    // An egg without looks cannot be shown or opened: leave it out of the world.
    const EggAnimationData* looks = content.eggsCatalogue.GetEggData(e.id);
    if (!looks) continue;
    EggData egg;
    egg.eggOpenRunitmeAnimatorController = looks->eggOpenRunitmeAnimatorController;
    egg.eggFrames = looks->eggFrames;
    // A cost that does not parse leaves the egg's default in place.
    if (auto cost = text::ParseInt(e.cost)) egg.cost = *cost;
    // Pieces that do not parse are skipped one by one: "3,x,7" gives heads 3 and 7.
    for (auto piece : text::Split(e.heads, ','))
      if (auto head = text::ParseInt(piece)) egg.eggHeads.push_back(*head);
    eggs.push_back(std::move(egg));
  }
  id = worldData.id;
  name = worldData.name;
  isUnlocked = worldData.is_unlocked;
  // The id assigned just above decides this. World 1 and lower ids are not looked up, so they keep
  // the default panel and log no error.
  if (id > 1) {
    if (const auto* panel = content.worldsBuyPanelsCatalogue.GetWorldBuyPanelData(id)) buyPanelAssetData = *panel;
  }
}

// ---- names --------------------------------------------------------------------------------

std::string ToUpperName(std::string_view utf8) {
  // Full Unicode mapping can change the length, as "ß" becomes "SS", so the text cannot be
  // converted in place. The root locale keeps the result independent of the user's language: "i"
  // becomes "I" even on a Turkish system.
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  s.toUpper(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace slugrace
