#include "app/FrontDoor.h"
#include "shell/MessageBoxCanvas.h"
#include "screens/SlugSelector.h"
#include "screens/dev/RaceTester.h"
#include "shell/LinkListener.h"
#include "shell/ShellStartUp.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"
#include "race/results/ResultManager.h"
#include "race/round/LevelView.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "race/round/RaceScreenUI.h"
#include "screens/MenuScenes.h"
#include "screens/ScreenArt.h"
#include "screens/WorldMapScene.h"
#include "screens/WorldMapUIManager.h"
#include "screens/roster/EggShopPanel.h"
#include "screens/roster/SlugSelectionUIManager.h"
#include "shell/DeepLinkManager.h"
#include "shell/GameManager.h"
#include "shell/Logger.h"

namespace slugrace {

GameManager* CreateFlowObject(const engine::SpriteAtlas* atlas) {
  engine::GameObject* flow = engine::GameObject::Create("GameManager");
  auto* boxes = flow->AddComponent<MessageBoxCanvas>();
  auto* gm = flow->AddComponent<GameManager>();
  gm->textBoxContent = boxes->canvas.get();
  flow->AddComponent<Logger>();  // shows nothing unless a build turns showLogs on
  ShellOptions shell;
  shell.atlas = atlas;
  shell.stopMenuMusic = [] {
    if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(false, 0.0f);
  };
  BuildShell(*flow, shell);
  flow->AddComponent<LinkListener>();  // links of later launches
  flow->AddComponent<DeepLinkManager>();
  if (GameData::IsLoaded()) {
    auto* rhythm = flow->AddComponent<RhythmManager>(GameData::Settings());
    rhythm->UseShippedMusicTempos();
    engine::Ref<RhythmManager> music(rhythm);
    gm->services.ChangeTimeScale = [music](float) {
      if (RhythmManager* r = music.get()) r->ChangeTimeScale();
    };
    gm->services.DisableMusicFilters = [music] {
      if (RhythmManager* r = music.get()) r->DisableMusicFilters();
    };
  }
  return gm;
}

void RegisterFrontDoorScenes(const engine::SpriteAtlas* atlas, engine::Renderer* renderer) {
  ScreenArt::Use(atlas, renderer);
  RegisterMenuScenes();
  // The hub's developer press replays its test pack through the race tester.
  RegisterWorldMapScene([](WorldMapUIManager& hub) { hub.prepareTestMatch = RaceTester::UseForNextRace; });
  RegisterSlugSelectionScene();  // the slug collection over the hub
  InstallEggShop();               // its shop panel sells eggs
  // The developer's race tester rides along: the developer screens replay the last map race.
  RegisterPlayScenes(atlas, renderer, [](RaceManager& race) {
    race.gameObject()->AddComponent<RaceTester>(race);
    AddSlugPicker(race);
  });
}

}  // namespace slugrace
