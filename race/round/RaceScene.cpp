#include "race/round/RaceScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "model/GameData.h"
#include "race/round/InputManager.h"
#include "race/round/RaceManager.h"

namespace slugrace {

void RegisterRaceScene(RaceSceneOptions options) {
  engine::SceneManager::Register("Race", [options](engine::Scene) {
    engine::GameObject* root = engine::GameObject::Create("RaceManager");
    auto* input = root->AddComponent<drawing::InputManager>();
    input->screenToWorld = options.screenToWorld;
    auto* race = root->AddComponent<RaceManager>(GameData::Settings(), GameData::mData());
    race->input = input;
    race->slugsContainer = engine::GameObject::Create("Slugs", root->transform())->transform();
    if (options.configure) options.configure(*race, *input);
  });
}

}  // namespace slugrace
