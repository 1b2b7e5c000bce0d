#include "app/Startup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Content.h"
#include "engine/render/Sprite.h"
#include "shell/DeepLinkManager.h"
#include "shell/GameManager.h"
#include "shell/IntroManager.h"
#include "shell/Logger.h"

namespace slugrace {

void StartThroughIntro(engine::Renderer& renderer, std::unique_ptr<TestScene>& menu, bool playMusic) {
  engine::GameObject* flow = engine::GameObject::Create("GameManager");
  flow->AddComponent<slugrace::GameManager>();
  flow->AddComponent<slugrace::Logger>();  // shows nothing unless a build turns showLogs on
  flow->AddComponent<slugrace::DeepLinkManager>();
  engine::SceneManager::Register("Intro", [&renderer, playMusic](engine::Scene) {
    auto* intro = engine::GameObject::Create("Intro")->AddComponent<slugrace::IntroManager>();
    intro->waitFor = kIntroWait;
    // One picture, loaded before the first frame; the menu's art and music load behind it.
    if (engine::TexturePtr title = renderer.LoadTexture(engine::AssetsDir() / "art/ui/title.png"))
      intro->logoPicture = engine::Sprite::FromTexture(title);
    intro->whilePlaying = [&renderer, playMusic] { TestScene::Preload(renderer, playMusic); };
  });
  engine::SceneManager::Register("Menu", [&renderer, &menu, playMusic](engine::Scene) {
    menu = std::make_unique<slugrace::TestScene>(renderer, playMusic);
  });
  engine::SceneManager::LoadScene("Intro");
}

}  // namespace slugrace
