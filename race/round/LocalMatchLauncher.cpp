/*
 * Turns command-line words into a running offline match. Parsing fills a plain options struct and
 * needs no game data; starting the match does, because the world and track numbers are resolved to
 * a map id through it. Both checks in StartLocalMatch return before any object is created, so a
 * refused start leaves no half-built flow behind. After them come the flow object with its
 * components, then the scenes, and last the match, which the GameManager takes over.
 */
#include "race/round/LocalMatchLauncher.h"

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"
#include "race/round/LevelView.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "race/round/RaceScreenUI.h"
#include "race/results/ResultManager.h"
#include "shell/GameManager.h"
#include "shell/MessageBoxCanvas.h"

namespace slugrace {

namespace {

// Succeeds only when strtol consumed the whole text and the value lies in lo to hi, both included;
// otherwise out keeps its old value. "3x" stops at the x and is refused. Empty text needs its own
// test, since there end already points at the terminator.
bool ReadInt(const std::string& text, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// Where the scenes that the menus will own later leave the developer's match: the game ends.
class EndOfMatch : public engine::Component {
 protected:
  void Start() override { engine::Application::Quit(); }
};

}  // namespace

std::optional<LocalMatchOptions> ParseLocalMatchArgs(const std::vector<std::string>& args,
                                                     std::vector<std::string>& rest, std::string* error) {
  LocalMatchOptions o;
  bool local = false;
  rest.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Reads the word after option i and steps i onto it, so the loop's own increment lands on the
    // next option.
    auto number = [&](int lo, int hi, int& out) {
      if (i + 1 >= args.size() || !ReadInt(args[i + 1], lo, hi, out)) {
        if (error) *error = a + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      ++i;
      return true;
    };
    if (a == "--local") local = true;
    else if (a == "--players") { if (!number(2, 4, o.players)) return std::nullopt; }
    else if (a == "--world") { if (!number(1, 99, o.world)) return std::nullopt; }
    else if (a == "--track") { if (!number(1, 99, o.track)) return std::nullopt; }
    else if (a == "--attempts") { if (!number(0, 5, o.attempts)) return std::nullopt; }
    else if (a == "--rounds") { if (!number(1, 10, o.rounds)) return std::nullopt; }
    else if (a == "--tutorial") o.tutorial = true;
    else rest.push_back(a);
  }
  // Both this case and a bad option return nullopt; the cleared error text is what tells them
  // apart. A bad number is reported even without --local, because it returns from inside the loop.
  if (!local) {
    if (error) error->clear();
    return std::nullopt;
  }
  return o;
}

std::optional<int> MapIdOf(int world, int track) {
  if (!GameData::IsLoaded()) return std::nullopt;
  for (const GameWorldData& w : GameData::GetAllWorlds()) {
    if (w.id != world) continue;
    // Tracks count from 1 and maps from 0, so track 2 is maps[1]. The parser lets through numbers
    // up to 99, so the world's real size is tested here.
    if (track < 1 || track > static_cast<int>(w.maps.size())) return std::nullopt;
    return w.maps[static_cast<std::size_t>(track - 1)].id;
  }
  return std::nullopt;
}

bool StartLocalMatch(const LocalMatchOptions& options, const engine::SpriteAtlas* atlas, engine::Renderer* renderer,
                     std::string* error) {
  if (!GameData::IsLoaded()) {
    if (error) *error = "the game data could not be loaded";
    return false;
  }
  const std::optional<int> mapId = MapIdOf(options.world, options.track);
  if (!mapId || !GameData::GetMap(*mapId)) {
    if (error) *error = "world " + std::to_string(options.world) + " has no track " + std::to_string(options.track);
    return false;
  }

  engine::GameObject* flow = engine::GameObject::Create("GameManager");
  auto* layer = flow->AddComponent<MessageBoxCanvas>();
  auto* gm = flow->AddComponent<GameManager>();
  gm->textBoxContent = layer->canvas.get();
  auto* rhythm = flow->AddComponent<RhythmManager>(GameData::Settings());
  rhythm->UseShippedMusicTempos();
  // The service can be called after the rhythm component is gone, so the lambda holds a Ref and
  // tests it on each call.
  engine::Ref<RhythmManager> music(rhythm);
  gm->services.ChangeTimeScale = [music](float) {
    if (RhythmManager* r = music.get()) r->ChangeTimeScale();
  };
  gm->SetLoginState(LoginState::PlayingOffline);

  RegisterPlayScenes(atlas, renderer);
  for (const char* name : {"WorldMap", "Menu"})
    if (!engine::SceneManager::IsRegistered(name))
      engine::SceneManager::Register(name, [](engine::Scene) {
        engine::GameObject::Create("EndOfMatch")->AddComponent<EndOfMatch>();
      });

  // Comes last, so that services, login state and scenes are in place when the match starts.
  gm->SetLocalMatchAndPlay(BuildLocalMatch(options, *mapId));
  return true;
}

std::shared_ptr<RaceMatch> BuildLocalMatch(const LocalMatchOptions& options, int mapId) {
  std::vector<PlayerDataRef> players;
  for (int i = 0; i < options.players; ++i)
    players.push_back(std::make_shared<PlayerData>(i, i, "PLAYER" + std::to_string(i + 1), i, 0, false));
  std::vector<MRound> rounds(static_cast<std::size_t>(options.rounds));
  for (MRound& r : rounds) r.map_id = mapId;
  auto match = std::make_shared<RaceMatch>(players, rounds, options.attempts, true, options.tutorial);
  // The match data is new from here on: each player's slug goes in after it, in its own colour.
  for (std::size_t i = 0; i < match->players.size(); ++i) {
    // One slug object per player, since the colour is written into the object itself.
    auto slug = std::make_shared<SlugData>(true);
    slug->slugColor = GameData::GetColor(static_cast<int>(i % 4) + 1);
    match->players[i]->AssignSlugData(slug);
  }
  return match;
}

}  // namespace slugrace
