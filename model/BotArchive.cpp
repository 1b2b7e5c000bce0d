/*
 * Keeps one process-wide bot archive, read from JSON on first use, and one bot record shared by
 * the traces added during the run. Lookups and additions both go through Archive(), so either may
 * trigger the load. The preview methods fill their fields from the GameData lookups.
 */
#include "model/BotArchive.h"

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/platform/Files.h"
#include "model/GameData.h"

namespace slugrace {

namespace {

std::shared_ptr<BotArchive>& TheArchive() {
  static std::shared_ptr<BotArchive> archive;
  return archive;
}

std::shared_ptr<BotData>& SharedRunBot() {
  static std::shared_ptr<BotData> bot;
  return bot;
}

}  // namespace

BotArchive& BotArchiveManager::Archive() {
  auto& archive = TheArchive();
  if (!archive) {
    // The empty archive is installed before reading, so a failed load is neither retried nor
    // logged again on later calls.
    archive = std::make_shared<BotArchive>();
    const auto path = std::filesystem::path(GameData::AssetsDir()) / kFileName;
    std::string error;
    auto text = engine::ReadWholeFile(path, &error);
    if (!text) {
      engine::Log::Error("Bot archive not loaded: " + error);
    } else if (auto parsed = json_io::FromJsonText<BotArchive>(*text, &error)) {
      *archive = std::move(*parsed);
    } else {
      engine::Log::Error("Bot archive not loaded: " + path.string() + ": " + error);
    }
  }
  return *archive;
}

void BotArchiveManager::SetArchive(std::shared_ptr<BotArchive> archive) {
  TheArchive() = std::move(archive);
  // The next addition starts a fresh shared bot, while entries already holding the old one keep it
  // alive. Passing null makes the next Archive() call load the file again.
  SharedRunBot().reset();
}

void BotArchiveManager::AddToArchive(int mapID, std::string serializedInput) {
  auto& bot = SharedRunBot();
  if (!bot) bot = std::make_shared<BotData>();
  auto& archive = Archive();
  for (auto& entry : archive.mapsBots) {
    if (entry.mapID == mapID) {
      entry.botRaceData.emplace_back(bot, std::move(serializedInput));
      return;
    }
  }
  archive.mapsBots.emplace_back(mapID, bot, std::move(serializedInput));
}

bool BotArchiveManager::MapBotsForMap(int mapID, std::vector<RaceBot>& racebots) {
  for (const auto& entry : Archive().mapsBots) {
    // Entries without traces are passed over: if map 3 has an empty entry and then one with two
    // bots, those two are returned.
    if (entry.mapID == mapID && !entry.botRaceData.empty()) {
      racebots = entry.botRaceData;
      return true;
    }
  }
  racebots.clear();
  return false;
}

void BotData::UpdatePreview() {
  auto head = GameData::GetHeadSkinWithServerId(headSkinID);
  PreviewTexture = head ? head->slugHeadRunningSprite1 : SpriteRef();
}

void BotData::UpdateColor() { PreviewColor = GameData::GetColor(colorID); }

void SinglePlayerRaceData::ShowPreview() {
  auto level = GameData::GetMap(levelID);
  PreviewTexture = level ? level->bgPreview : SpriteRef();
}

}  // namespace slugrace
