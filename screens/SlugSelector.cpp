/*
 * Lets the player choose a slug, a name and a recorded scream before a round, and hands them back
 * to the race. AddSlugPicker sets the race's hook; each call of it stores the confirm callback and
 * runs InitSelector, which copies the roster, picks the starting slug and shows the canvas built
 * in Awake. Changes of slug go through OnSlugSelectionChange, which keeps the name, recorder and
 * stats in line with `slugData`. The confirm button hides the canvas and passes on the slug and
 * the last valid name.
 */
#include "screens/SlugSelector.h"

#include "engine/audio/SoundAssets.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "race/SlugRaceView.h"
#include "race/scream/ScreamRecorder.h"
#include "race/widgets/PlayerRows.h"
#include "screens/ScreenArt.h"
#include "screens/SlugSelectorButtonUI.h"
#include "screens/StatsPanelUI.h"
#include "race/round/RaceManager.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

using namespace screenkit;

namespace {

// Gives -1 when there is no game manager, player or selected slug.
int SelectedServerID() {
  GameManager* gm = GameManager::Instance();
  PlayerManager* pm = gm ? gm->CurrentPlayer() : nullptr;
  SlugDataRef selected = pm ? pm->SelectedSlug() : nullptr;
  return selected ? selected->serverID : -1;
}

// Changes only the bytes of a to z, so the bytes of multi-byte UTF-8 letters pass through whole.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

SlugSelector::SlugSelector() : canvas_(std::make_unique<engine::Canvas>("SlugSelector")) {}
// Defined here because destroying `canvas_` needs the full engine::Canvas type, which this file
// includes.
SlugSelector::~SlugSelector() = default;

// Copies the slugs themselves, not just the pointers, so that colours and levels can be changed
// for a match without touching the player's roster. Null entries are dropped, and an empty roster
// gives one default slug: InitSelector indexes the result and needs at least one.
std::vector<SlugDataRef> SlugSelector::RosterCopy(const std::vector<SlugDataRef>& roster) {
  std::vector<SlugDataRef> copy;
  for (const SlugDataRef& s : roster)
    if (s) copy.push_back(std::make_shared<SlugData>(SlugData::CopyOf(*s)));
  if (copy.empty()) copy.push_back(std::make_shared<SlugData>(true));
  return copy;
}

// Slugs count as duplicates when both head and body ids match. It walks from the back and removes
// at most one slug per pass. Take ids 1, 2, 3 where 1 and 3 look alike: with 3 selected, slug 1
// goes and 2, 3 remain; with any other selection, slug 3 goes and 1, 2 remain.
void SlugSelector::RemoveFriendlyDuplicates(std::vector<SlugDataRef>& copy, int selectedServerID) {
  for (std::size_t later = copy.size(); later-- > 1;) {
    if (later >= copy.size()) continue;
    for (std::size_t earlier = later; earlier-- > 0;) {
      if (!copy[earlier] || !copy[later]) {
        engine::Log::Error("ERROR IN FRIENDLY MATCH INIT: ERROR REMOVING SLUGS COPY FROM ROASTER");
        return;
      }
      if (copy[earlier]->HeadId() != copy[later]->HeadId() || copy[earlier]->BodyId() != copy[later]->BodyId())
        continue;
      // The player's own pick stays; else the earlier slug does.
      if (copy[later]->serverID == selectedServerID) copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(earlier));
      else copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(later));
      // The erase has shifted the list, so this pass ends. If the earlier slug went, the kept one
      // now sits one place lower, where the next pass compares it with the rest.
      break;
    }
  }
}

// Colours run from 1 to 4, with a remainder of 0 standing for 4. Client 3 gets 3, 4, 1, 2 for its
// first four slugs, and a fifth starts again at 3.
void SlugSelector::RecolourForLocalMatch(std::vector<SlugDataRef>& copy, int playerClientId) {
  for (std::size_t i = 0; i < copy.size(); ++i) {
    int n = (playerClientId + static_cast<int>(i)) % 4;
    if (n == 0) n = 4;
    copy[i]->slugColor = GameData::GetColor(n);
  }
}

// Builds all widgets once and leaves the canvas hidden; InitSelector only fills them and switches
// them on or off for each round.
void SlugSelector::Awake() {
  canvas_->sortingOrder = 60;  // over the race's overlays, under the message boxes
  auto* shade = canvas_->Add<engine::Image>("Shade");
  shade->rect.Stretch();
  shade->color = {0.06f, 0.09f, 0.16f, 0.55f};
  panel_ = AddPanel(*canvas_, "Panel", {0.5f, 0.5f}, {0, 0}, {660, 1120});

  titleText_ = AddLabel(*panel_, "Title", "YOUR SLUG", {0.5f, 1}, {0, -24}, {600, 60}, 40, kInk);
  titleText_->style.shadow = false;

  // The player's name, typed in the first round of a match on one device.
  nameInputField = panel_->Add<engine::InputField>("Name");
  nameInputField->rect.AnchorAt({0.5f, 1}, {-40, -100}, {460, 80});
  nameInputField->sprite = ScreenArt::Get("ui/pill.png");
  nameInputField->type = engine::Image::Type::Sliced;
  nameInputField->characterLimit = 12;
  nameInputField->textComponent = nameInputField->Add<engine::Text>("Text");
  nameInputField->textComponent->rect.Stretch(10);
  nameInputField->textComponent->style.fontSize = 40;
  nameInputField->textComponent->style.bold = true;
  nameInputField->textComponent->style.shadow = true;
  // Capitals are made as each character is typed. Other characters pass unchanged.
  nameInputField->onValidateInput = [](const std::string&, int, char32_t ch) -> char32_t {
    return ch >= U'a' && ch <= U'z' ? ch - U'a' + U'A' : ch;
  };
  nameInputField->onValueChanged.Add([this](const std::string& text) {
    const std::string upper = UpperAscii(text);
    // An emptied field does not overwrite the last name, so there is always something to fall back
    // on if one was given.
    if (!upper.empty()) lastValidPlayerName_ = upper;
  });
  nameInputField->onEndEdit.Add([this](const std::string&) { UI_Event_UsernameChanged(); });
  startEdiNameButtonObj = AddIconButton(*panel_, "EditName", "edit", {0.5f, 1}, {250, -100}, 80);
  startEdiNameButtonObj->onClick.Add([this] { UI_Event_ChangingName(); });

  // The slug: a snapping list of the roster's slug buttons in a competitive match, one button
  // otherwise.
  slugsArea_ = panel_->Add<engine::Widget>("Slugs");
  slugsArea_->rect.AnchorAt({0.5f, 1}, {0, -168}, {460, 290});
  // The list and the single button share this area; InitSelector makes exactly one of them active.
  lootVerticalScrollSnap = slugsArea_->Add<LootVerticalScrollSnap>();
  lootVerticalScrollSnap->cellSize = {SlugSelectorButtonUI::kWidth, SlugSelectorButtonUI::kHeight};
  singleSlugVisualization = slugsArea_->Add<SlugSelectorButtonUI>("SingleSlug");
  singleSlugVisualization->rect.AnchorAt({0.5f, 0.5f}, {0, 0},
                                         {SlugSelectorButtonUI::kWidth, SlugSelectorButtonUI::kHeight});
  singleSlugVisualization->interactable = false;
  slugNameText_ = AddLabel(*panel_, "SlugName", "", {0.5f, 1}, {0, -462}, {600, 56}, 36, kInk);
  slugNameText_->style.shadow = false;

  statsPanelUI = panel_->Add<StatsPanelUI>();
  statsPanelUI->rect.AnchorAt({0.5f, 1}, {0, -530}, {StatsPanelUI::kWidth, StatsPanelUI::kHeight});

  // The scream recorder: hold to record a scream of the player's own.
  screamPanel_ = panel_->Add<engine::Widget>("Scream");
  screamPanel_->rect.AnchorAt({0.5f, 0}, {0, 150}, {600, 200});
  screamPanel_->rect.localScale = {0.7f, 0.7f};
  screamRecorder = gameObject()->AddComponent<ScreamRecorder>();
  // Has to come before the styling below, which reaches into the recorder's widgets.
  screamRecorder->BuildPanel(*screamPanel_);
  // The recorder's own panel is bare: it takes the game's buttons and ink.
  for (engine::Button* b : {screamRecorder->RecordButton, screamRecorder->DeleteRecordButtonObj,
                            screamRecorder->PlayButtonObj, screamRecorder->StopButtonObj}) {
    b->sprite = ScreenArt::Get("ui/button.png");
    b->type = engine::Image::Type::Sliced;
    if (auto* label = b->FindAs<engine::Text>("Label")) {
      label->style.bold = true;
      label->style.shadow = true;
      label->style.fontSize = 26;
    }
  }
  screamRecorder->RecordScreamHintImage->sprite = ScreenArt::Get("ui/icons/mic.png");
  screamRecorder->RecordScreamHintImage->preserveAspect = true;
  screamRecorder->ConsoleText->style.color = kInk;
  screamRecorder->ConsoleText->style.bold = true;
  screamRecorder->onScreamAnimation = [this](bool screaming) { SetSlugScreamAnimation(screaming); };

  confirm_ = AddButton(*panel_, "Confirm", "GO!", {0.5f, 0}, {0, 24}, {360, 110}, 46);
  confirm_->onClick.Add([this] { UIEvent_SlugSelected(); });
  canvas_->SetActive(false);
}

// The event system is handed a raw pointer to the canvas this object owns, so adding and removing
// must stay paired.
void SlugSelector::OnEnable() { engine::UIEventSystem::Main().Add(canvas_.get()); }
void SlugSelector::OnDisable() { engine::UIEventSystem::Main().Remove(canvas_.get()); }

void SlugSelector::LateUpdate() {
  // Landscape fits by height and portrait by width: 1920 x 1080 gives 1, 1080 x 1920 gives 0, and
  // a square screen also 0. It is worked out on each LateUpdate, so a resized or turned screen is
  // followed.
  canvas_->matchWidthOrHeight = engine::Screen::width() > engine::Screen::height() ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
}

bool SlugSelector::Shown() const { return canvas_->activeSelf(); }

// Prepares and shows the selector for one round. The roster is copied afresh, then thinned and
// recoloured as the match type asks, and only then is the starting slug chosen, because the index
// refers to the final list. A later friendly round keeps the slug it is given; a competitive one
// finds its slug in the new copy.
void SlugSelector::InitSelector(SlugDataRef previousRoundSlugData, int playerClientId, const std::string& playerName,
                                bool showSlugSelection, bool pro, bool allowScreamEdit, bool isFirstRound,
                                bool local) {
  isProMatch = pro;
  isLocalMatch = local;
  nameInputField->SetTextWithoutNotify(playerName);
  // Set by hand, since filling the field without notifying skips the handler that would record the
  // name.
  lastValidPlayerName_ = playerName;
  GameManager* gm = GameManager::Instance();
  PlayerManager* pm = gm ? gm->CurrentPlayer() : nullptr;
  copy_ = RosterCopy(pm ? pm->SlugsRoaster() : std::vector<SlugDataRef>{});
  const int selected = SelectedServerID();
  if (!isProMatch) RemoveFriendlyDuplicates(copy_, selected);
  // Runs after the duplicates are gone, because each colour depends on the slug's place in the
  // list.
  if (isLocalMatch) RecolourForLocalMatch(copy_, playerClientId);

  index_ = 0;
  if (!isProMatch && previousRoundSlugData) {
    // The very object from the previous round is used, not a copy, so it keeps the colour and
    // levels it had.
    slugData = previousRoundSlugData;
  } else if (isProMatch) {
    // Slugs are matched by `serverID`, since the copies are new objects. The previous round's slug
    // comes before the profile's selection, and if neither lookup succeeds index 0 stays.
    const int wanted = previousRoundSlugData ? previousRoundSlugData->serverID : selected;
    for (std::size_t i = 0; i < copy_.size() && copy_.size() > 1; ++i)
      if (copy_[i]->serverID == wanted) {
        index_ = i;
        break;
      }
    slugData = copy_[index_];
  } else {
    // A friendly first round: any slug of the roster, all stats equal.
    index_ = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(copy_.size()) - 1));
    slugData = copy_[index_];
    // These levels are written to the copy, so the player's real slug keeps its own. UpdateStats
    // comes last, once the levels and level-ups are in place.
    slugData->powerLevel = slugData->vigorLevel = slugData->willLevel = 3;
    slugData->speedLevel = slugData->recoveryLevel = slugData->enduranceLevel = 3;
    slugData->leveldUpStats = SlugStats();
    slugData->UpdateStats();
  }
  // Cleared while the list is being set up, so that nothing it reports then reaches this selector
  // through a callback from an earlier round. The direct call further down does the first update.
  lootVerticalScrollSnap->OnSlugSelectionChange = nullptr;
  showsList_ = isProMatch && showSlugSelection;
  lootVerticalScrollSnap->SetActive(showsList_);
  singleSlugVisualization->SetActive(!showsList_);
  if (showsList_) {
    lootVerticalScrollSnap->Init(copy_, static_cast<int>(index_), SlugButtons(), screamRecorder);
    lootVerticalScrollSnap->OnSlugSelectionChange = [this](SlugDataRef s) {
      // `index_` is unsigned, so a negative index from the list is taken as 0 rather than wrapping
      // to a huge number.
      index_ = static_cast<std::size_t>(std::max(0, lootVerticalScrollSnap->currentSelectedIndex));
      OnSlugSelectionChange(std::move(s));
    };
  } else {
    singleSlugVisualization->Init(slugData, false, false);
  }
  // Needed for both the list and the single button: it fills the slug's name, the recorder's
  // default scream and, in a competitive match, the stats.
  OnSlugSelectionChange(slugData);

  // The name can be edited only in the first round of a local match with slug selection on.
  const bool nameEntry = isFirstRound && isLocalMatch && showSlugSelection;
  startEdiNameButtonObj->SetActive(nameEntry);
  // The field stays locked until the edit button opens it.
  nameInputField->interactable = false;
  if (allowScreamEdit) screamRecorder->ShowScreamRecordButton(!isProMatch);
  else screamRecorder->HideScreamRecordButton(!showSlugSelection);
  screamPanel_->SetActive(showSlugSelection);
  // Has to be settled before the recorder is placed, because the next step reads whether the stats
  // are active.
  statsPanelUI->SetActive(isProMatch && showSlugSelection);
  // Without the stats the recorder moves up beside the slug.
  screamPanel_->rect.anchoredPosition.y = statsPanelUI->activeSelf() ? 150.0f : 330.0f;
  titleText_->text = showSlugSelection ? (isProMatch ? "PICK YOUR SLUG" : "YOUR SLUG") : "READY?";
  // Shown last, once every widget holds this round's values.
  canvas_->SetActive(true);
}

void SlugSelector::ShowSlug(const SlugData& slug) { slugNameText_->text = ToUpperName(slug.slugName); }

// Gives the list the functions it needs to make and select buttons without knowing their type. The
// lambdas capture nothing, so they do not depend on this selector staying alive.
LootVerticalScrollSnap::ButtonTemplate SlugSelector::SlugButtons() {
  LootVerticalScrollSnap::ButtonTemplate t;
  t.make = [](engine::Widget& parent, const SlugDataRef& slug) {
    auto* b = parent.Add<SlugSelectorButtonUI>();
    b->Init(slug, false, true);
    return b;
  };
  t.select = [](engine::Widget& b) {
    if (auto* button = dynamic_cast<SlugSelectorButtonUI*>(&b)) button->SelectSlug();
  };
  t.deselectAll = [] { SlugSelectorButtonUI::Static_DeselectSlug(); };
  return t;
}

void SlugSelector::SetSlugScreamAnimation(bool isScreaming) {
  // Follows the choice made in the last InitSelector, so the scream plays on whichever widget is
  // visible.
  if (showsList_) SlugSelectorButtonUI::Static_SetScreaming(isScreaming);
  else singleSlugVisualization->SetScreaming(isScreaming);
}

// Makes `slug` the current one and refreshes what depends on it. A null slug is ignored and the
// former choice stays.
void SlugSelector::OnSlugSelectionChange(SlugDataRef slug) {
  if (!slug) return;
  slugData = slug;
  ShowSlug(*slug);
  const SoundClipRef scream = slug->AssignedScream();
  // Reset first, so a slug without a scream does not inherit the one before it. Samples held in
  // memory win over a path, and the path is loaded only when there are none.
  screamRecorder->defaultSlugAudioClip = nullptr;
  if (scream && !scream->samples.empty())
    screamRecorder->defaultSlugAudioClip =
        engine::AudioClip::FromSamples("Scream", scream->samples, scream->channels, scream->frequency);
  else if (scream && !scream->path.empty())
    screamRecorder->defaultSlugAudioClip = engine::LoadSoundAsset(scream->path);
  screamRecorder->LoadDefaultSlugAudioClip();
  if (isProMatch) statsPanelUI->SetStats(*slug);
}

void SlugSelector::UI_Event_NextSlug(int step) {
  if (copy_.empty()) return;
  const int n = static_cast<int>(copy_.size());
  // Wraps at both ends for any step. With 3 slugs, a step of -1 from 0 gives (-1 + 3) % 3 = 2, and
  // +1 from 2 gives 0. The added `n` is needed because % keeps the sign of a negative number in
  // C++.
  index_ = static_cast<std::size_t>(((static_cast<int>(index_) + step) % n + n) % n);
  screamRecorder->StopScream();
  // With the list on screen, the callback set in InitSelector is the way to OnSlugSelectionChange;
  // without it the method is called directly.
  if (showsList_) lootVerticalScrollSnap->SnapTo(static_cast<int>(index_));
  else OnSlugSelectionChange(copy_[index_]);
}

// Returns the current slug, first giving it the player's recording if there is one. A clip counts
// as a recording when it is not the same object as the default one set in OnSlugSelectionChange,
// so the slug's own scream is not assigned back to it.
SlugDataRef SlugSelector::GetSlugData() {
  if (slugData) {
    if (engine::AudioClipPtr take = screamRecorder->GetSlugAudio(); take && take != screamRecorder->defaultSlugAudioClip) {
      auto clip = std::make_shared<SoundClip>();
      // The sound is stored as samples with their channels and frequency, which is the form
      // OnSlugSelectionChange turns back into a clip.
      clip->samples = take->data();
      clip->channels = take->channels();
      clip->frequency = take->frequency();
      slugData->AssignScream(clip);
      if (GameManager* gm = GameManager::Instance()) gm->PreserveRecordedAudio(clip);
    }
  }
  return slugData;
}

// The canvas is hidden and the sound stopped before the callback, so the selector is already at
// rest when the race takes over.
void SlugSelector::UIEvent_SlugSelected() {
  canvas_->SetActive(false);
  screamRecorder->StopScream();
  if (OnSlugConfirmed) OnSlugConfirmed(GetSlugData(), lastValidPlayerName_);
}

void SlugSelector::UI_Event_ChangingName() {
  startEdiNameButtonObj->SetActive(false);
  // Emptied without notifying; `lastValidPlayerName_` still holds the old name in case nothing is
  // typed.
  nameInputField->SetTextWithoutNotify("");
  // Unlocked before it is activated, as InitSelector left the field closed to input.
  nameInputField->interactable = true;
  nameInputField->ActivateInputField();
}

// Ends the editing: "bob" is stored and shown as "BOB", while an empty field brings back the last
// valid name. The field is locked again and the edit button returns.
void SlugSelector::UI_Event_UsernameChanged() {
  const std::string upper = UpperAscii(nameInputField->text());
  if (!upper.empty()) lastValidPlayerName_ = upper;
  nameInputField->SetTextWithoutNotify(lastValidPlayerName_);
  nameInputField->interactable = false;
  startEdiNameButtonObj->SetActive(true);
}

// Creates the selector on its own object and connects it to the race. The hook keeps a checked
// reference instead of a plain pointer, because it may be called after the selector is gone.
void AddSlugPicker(RaceManager& race) {
  auto* picker = engine::GameObject::Create("SlugSelector")->AddComponent<SlugSelector>();
  engine::Ref<SlugSelector> ref(picker);
  race.hooks.slugPicker = [ref](const RoundHooks::PickerArgs& a,
                                std::function<void(SlugDataRef, std::optional<std::string>)> confirm) {
    SlugSelector* p = ref.get();
    if (!p) {
      // Without a selector the race still gets an answer, with no slug and no name, instead of
      // waiting for one.
      confirm(nullptr, std::nullopt);
      return;
    }
    // Copied out of `a`, since the callback runs when the player confirms and the arguments may no
    // longer exist by then.
    const bool local = a.isLocalMatch;
    // Replaces the callback of the round before, and does so before InitSelector shows the button
    // that triggers it.
    p->OnSlugConfirmed = [confirm, local](SlugDataRef slug, const std::string& name) {
      // The name goes back only for a local match; otherwise the race gets no name at all rather
      // than an empty one.
      confirm(std::move(slug), local ? std::optional<std::string>(name) : std::nullopt);
    };
    p->InitSelector(a.previousRoundSlugData, a.id_client, a.playerName, a.showSlugSelection, a.isProMatch,
                    a.allowScreamEdit, a.isFirstRound, a.isLocalMatch);
  };
}

}  // namespace slugrace
