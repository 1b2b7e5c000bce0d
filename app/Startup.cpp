/*
 * Assembles a plain start in a fixed order: the flow object, the scene registrations, then the
 * load of the intro. The intro's builder gives its component the waiting time, the title picture
 * if it loads, and the calls that reach the music.
 */
#include "app/Startup.h"

#include "app/FrontDoor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Content.h"
#include "engine/render/Sprite.h"
#include "race/RhythmManager.h"
#include "screens/lobby/LobbyScene.h"
#include "shell/IntroManager.h"

namespace slugrace {

void StartThroughIntro(engine::Renderer& renderer, const engine::SpriteAtlas* atlas) {
  CreateFlowObject(atlas);
  RegisterFrontDoorScenes(atlas, &renderer);
  RegisterLobbyScene(&renderer);
  engine::SceneManager::Register("Intro", [&renderer](engine::Scene) {
    auto* intro = engine::GameObject::Create("Intro")->AddComponent<IntroManager>();
    intro->waitFor = kIntroWait;
    // One picture, there from the first frame.
    if (engine::TexturePtr title = renderer.LoadTexture(engine::AssetsDir() / "art/ui/title.png"))
      intro->logoPicture = engine::Sprite::FromTexture(title);
    // The music object is looked up at each call, since CreateFlowObject adds one only when the
    // game data is loaded; without it the intro runs silently.
    intro->playMenuMusic = [](bool play, float time) {
      if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(play, time);
    };
    intro->setMusicFilters = [](float cutOff, float resonance, float volume) {
      if (RhythmManager* r = RhythmManager::Instance()) r->SetMusicFilters(cutOff, resonance, volume);
    };
  });
  engine::SceneManager::LoadScene("Intro");
}

}  // namespace slugrace
