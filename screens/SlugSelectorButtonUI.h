#pragma once
// One slug of a roster as a button: the slug in its colour, three level stars and a frame that
// shows whether it is the selected slug. The selection is one for the whole process: the
// collection overlay and the pre-race picker both select through it, and whoever listens to
// OnSlugSelectedInSlugSelector hears every pick. A destroyed button is never the selection.
#include <array>
#include <string>

#include "engine/events/Event.h"
#include "engine/ui/Widgets.h"
#include "model/SlugData.h"
#include "screens/FourFrameImage.h"

namespace slugrace {

class SlugFigureUI;

class SlugSelectorButtonUI : public engine::Button {
 public:
  using OnSlugSelectedInSlugSelectorDelegate = engine::Event<SlugDataRef>;
  static inline OnSlugSelectedInSlugSelectorDelegate OnSlugSelectedInSlugSelector;

  static constexpr float kWidth = 200.0f;
  static constexpr float kHeight = 250.0f;

  explicit SlugSelectorButtonUI(std::string name = "SlugButton");
  ~SlugSelectorButtonUI() override;

  void Init(SlugDataRef slugData, bool isSelected, bool animatedColorsOnSelection);
  // Stars for the slug's level: one above level 0, two above 1, three from 3 up.
  void RefreshLevel();
  void SelectSlug();
  void UI_Event_OnButtonPressed() { SelectSlug(); }
  void SetScreaming(bool isScreaming);

  SlugDataRef AssignedSlugData() const { return slugData; }
  bool IsScreaming() const { return isScreaming; }
  bool IsSelected() const { return selectedButton_ == this && !destroyed(); }
  // Lit stars: 0 to 3.
  static int LitStars(int slugLevel);

  static void Static_DeselectSlug();
  static SlugDataRef Static_GetSelectedSlugData();
  static void Static_SetScreaming(bool isScreaming);
  static void Static_RefreshSelected();
  // The selected button, none when it is gone or being destroyed.
  static SlugSelectorButtonUI* SelectedButton();

  FourFrameImage* buttonAnimator = nullptr;
  SlugFigureUI* slug = nullptr;
  std::array<FourFrameImage*, 3> starAnimators{};

 private:
  SlugDataRef slugData;
  bool animatedColorsOnSelection = false;
  bool isScreaming = false;
  static inline SlugSelectorButtonUI* selectedButton_ = nullptr;
};

// The small button of the map that always shows the selected slug.
class SlugSelectionRoasterButtonUI : public engine::Button {
 public:
  static constexpr float kSize = 130.0f;

  explicit SlugSelectionRoasterButtonUI(std::string name = "RoasterButton");
  // What the selection event does, for a slug known before the button listened.
  void ForceUpdate(SlugDataRef slugData);
  SlugDataRef ShownSlug() const { return shown_; }

  SlugFigureUI* slug = nullptr;
  engine::Image* emptyImage = nullptr;  // an egg, until there is a slug to show

 private:
  SlugDataRef shown_;
  engine::EventSubscription listener_;
};

}  // namespace slugrace
