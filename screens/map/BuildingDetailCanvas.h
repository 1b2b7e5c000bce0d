#pragma once
// The race building's panel: the race's name and track preview, the slugs waiting inside to
// pick from (arrows when there are several) and the button that starts the race with the one
// shown. The shown slug is a preview map slug that only wears the picked slug's skin.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "model/BotArchive.h"
#include "screens/map/MapWorld.h"
#include "simulation/SlugControllerMap.h"

namespace slugrace {

class BuildingDetailCanvas : private IMapSlugView {
 public:
  // Builds the panel under `root` (a full-screen widget of the map's canvas), hidden.
  BuildingDetailCanvas(engine::Widget& root, MapWorldRef world);
  ~BuildingDetailCanvas() override;

  void ShowDetails(const SinglePlayerRaceData& raceData, const std::string& raceName,
                   const std::vector<SlugControllerMap*>& slugs);
  void Hide();
  bool IsShown() const;
  void UI_Event_NextSlug();
  void UI_Event_PreviousSlug();
  void UI_Event_StartRace();

  // MapManager.StartRace with the race and the slug shown.
  std::function<void(const SinglePlayerRaceData&, SlugControllerMap*)> onStartRace;

  engine::Text* raceNameText = nullptr;
  engine::Text* slugName = nullptr;
  engine::Image* previewImage = nullptr;
  engine::Widget* slugSelector = nullptr;
  engine::Widget* slugSelectorArrows = nullptr;
  engine::Button* startButton = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Button* nextButton = nullptr;
  engine::Button* previousButton = nullptr;
  engine::Image* previewHead = nullptr;
  engine::Image* previewBody = nullptr;
  std::unique_ptr<SlugControllerMap> previewSlug;
  std::vector<SlugControllerMap*> assignedSlugs;
  int selectedSlugIndex = 0;
  SinglePlayerRaceData raceData;

 private:
  void UpdatePreview();
  // A track preview from the atlas, or read from the content folder.
  engine::Sprite PreviewSprite(const std::string& ref) const;
  // IMapSlugView of the preview slug: the panel's head and body pictures.
  void SetSkin(const SlugData& slug) override;
  void SetColor(engine::Color color) override;

  MapWorldRef world_;
  engine::Widget* root_;
};

}  // namespace slugrace
