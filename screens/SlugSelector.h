#pragma once
// The panel a drawing player sees before drawing: the slug of this round, picked from the
// player's roster in a competitive ("pro") match with its stats shown, or handed out in a
// friendly one (the first round a random roster slug with equal stats, later rounds the same
// one). In the first round of a match on one device the player also types a name and may
// record a scream, which the slug uses until the match ends. GO reports the slug and the name.
//
// The player works on a copy of the roster: whatever the panel changes (colours, stats, the
// recorded scream) never reaches the saved slugs.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "model/SlugData.h"
#include "screens/LootVerticalScrollSnap.h"

namespace engine {
class Button;
class Canvas;
class Image;
class InputField;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class ScreamRecorder;
class SlugSelectorButtonUI;
class StatsPanelUI;

class SlugSelector : public engine::Component {
 public:
  using SlugSelectedDelegate = std::function<void(SlugDataRef slugdata, const std::string& name)>;

  SlugSelector();
  ~SlugSelector() override;

  SlugSelectedDelegate OnSlugConfirmed;

  void InitSelector(SlugDataRef previousRoundSlugData, int playerClientId, const std::string& playerName,
                    bool showSlugSelection, bool isProMatch, bool allowScreamEdit, bool isFirstRound,
                    bool isLocalMatch);
  void OnSlugSelectionChange(SlugDataRef slug);
  // The slug with the recorder's current scream.
  SlugDataRef GetSlugData();

  void UIEvent_SlugSelected();
  void UI_Event_ChangingName();
  void UI_Event_UsernameChanged();
  // The next or previous slug of the roster copy (pro matches): the list snaps to it.
  void UI_Event_NextSlug(int step);
  // The shown slug's head screams (the scream recorder calls this while a scream plays).
  void SetSlugScreamAnimation(bool isScreaming);

  // ---- pieces, for the round and the tests ----
  // A copy of each slug (none: one random slug, so an empty roster still races).
  static std::vector<SlugDataRef> RosterCopy(const std::vector<SlugDataRef>& roster);
  // Friendly matches keep one slug of each head and body: the selected one when it is among them.
  static void RemoveFriendlyDuplicates(std::vector<SlugDataRef>& copy, int selectedServerID);
  // On one device every player's slugs take other palette colours: (client id + i) mod 4, 0 as 4.
  static void RecolourForLocalMatch(std::vector<SlugDataRef>& copy, int playerClientId);

  bool Shown() const;
  const std::vector<SlugDataRef>& Copy() const { return copy_; }
  SlugDataRef CurrentSlug() const { return slugData; }
  const std::string& lastValidPlayerName() const { return lastValidPlayerName_; }
  engine::InputField* nameField() const { return nameInputField; }
  engine::Canvas* canvas() const { return canvas_.get(); }
  ScreamRecorder* screamRecorder = nullptr;
  LootVerticalScrollSnap* lootVerticalScrollSnap = nullptr;
  SlugSelectorButtonUI* singleSlugVisualization = nullptr;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void ShowSlug(const SlugData& slug);
  static LootVerticalScrollSnap::ButtonTemplate SlugButtons();

  std::unique_ptr<engine::Canvas> canvas_;
  engine::Widget* panel_ = nullptr;
  engine::Text* titleText_ = nullptr;
  engine::Widget* slugsArea_ = nullptr;
  bool showsList_ = false;
  engine::Text* slugNameText_ = nullptr;
  StatsPanelUI* statsPanelUI = nullptr;
  engine::InputField* nameInputField = nullptr;
  engine::Button* startEdiNameButtonObj = nullptr;
  engine::Widget* screamPanel_ = nullptr;
  engine::Button* confirm_ = nullptr;

  SlugDataRef slugData;
  std::vector<SlugDataRef> copy_;
  std::size_t index_ = 0;
  bool isProMatch = false;
  bool isLocalMatch = false;
  std::string lastValidPlayerName_;
};

class RaceManager;
// Puts the picker in a race scene as the round's slug picker.
void AddSlugPicker(RaceManager& race);

}  // namespace slugrace
