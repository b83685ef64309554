// The film forms of the campaign screen and the demo menu: three sequence forms (a plain one in the
// video mode, one over a receiver picture and one over an e-mail picture, both in the menu mode)
// that run sequence scripts, and the AVI form that plays a campaign mission's film. When a form
// ends it hides and calls what follows it (the campaign's mission, or the screen it came from).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/media/MAsciiVideo.h"
#include "engine/media/MFilmPlayers.h"
#include "engine/media/MKelVideo.h"
#include "engine/media/MKelXSeq.h"
#include "engine/ui/USkinControls.h"

namespace zk {

class TKelSeqForm;

// The control the sequence draws into.
class TKelSeqArea : public TDXControl {
 public:
  const char* ClassName() const override { return "TKelSeqArea"; }
  void Paint() override;
  TKelSeqForm* Form = nullptr;
};

class TKelSeqForm : public TDXForm {
 public:
  enum TLook { kPlainLook, kReceiverLook, kEmailLook };
  explicit TKelSeqForm(TLook look) : PlainLook(look == kPlainLook), EmailLook(look == kEmailLook) {}
  const char* ClassName() const override { return "TKelSeqForm"; }
  void Paint() override { Canvas->FillRect(0, 0, Width, Height, 0); }
  void FormInit() override;
  void OnShow() override;
  void OnHide() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void RunScript(const std::string& file);
  // Stops the script, hides the form and runs what follows it.
  void Finish();

  bool PlainLook = false, EmailLook = false;
  TDXImage2* Background = nullptr;
  TKelXSeq Sequence;
  TKelSeqArea* SequenceArea = nullptr;
  // What follows: `After` starts the campaign's mission when `StartsMission` is set, else it
  // shows the screen the sequence came from. Both are cleared when the form finishes.
  bool StartsMission = false;
  std::function<void()> After;
};

// The control the AVI form's film is drawn into, over the whole form.
class TAviArea : public TDXControl {
 public:
  const char* ClassName() const override { return "TAviArea"; }
  void Paint() override;
  TAVIControl* Control = nullptr;
};

class TAVI_ALL : public TDXForm {
 public:
  const char* ClassName() const override { return "TAVI_ALL"; }
  void Paint() override { Canvas->FillRect(0, 0, Width, Height, 0); }
  void FormInit() override;
  void OnShow() override;
  void OnHide() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Tick() override;
  void FilmEnded();

  TAviArea* Area = nullptr;
  TAVIControl AviControl;
  // The film: a file of the active mod's folder (of the game folder without a mod), with or
  // without its ".avi".
  std::string VideoFile;
  std::function<void()> After;  // what follows the film; kept after it
};

// The title slides shown before a campaign's mission in the game mode: the numbered slides 0 to 3
// (set 1) or the single slide, each for its time; a button, Enter or Escape ends the slide shown.
// At the end the campaign named by `NextCampaign` starts (the main menu comes back without one).
class TSlideForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TSlideForm"; }
  void FormInit() override;
  void OnShow() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void ShowSlide(const std::string& file);

  TDXImage* SlideImage = nullptr;
  std::string NextCampaign;
  uint32_t SlideStart = 0;
  int32_t SlideSet = 1;
  int32_t SlideState = 0;
};
// How long each slide stays (ms): states 1, 2, 3 and 4, then the single slide (state 0).
extern const int32_t SlideDurations[5];

class TAsciiForm;
// The control the ASCII film draws into.
class TAsciiArea : public TDXControl {
 public:
  const char* ClassName() const override { return "TAsciiArea"; }
  void Paint() override;
  TAsciiForm* Form = nullptr;
};

// A film form's clock: the frame shown follows the time since the film started; a button, Enter
// or Escape skips the film.
class TTimedFilmForm : public TDXForm {
 public:
  bool HandleEvent(const TDXEvent& event) override;
  // Moves on to the frame of the time (invalidating when it changes) while the film is neither
  // skipped nor past its frame count; false once it is.
  bool StepFrames(int32_t frameCount, double frameMs);
  void RestartClock(int32_t firstFrame);

  uint32_t StartTime = 0;
  int32_t CurrentFrame = 0;
  int32_t SoundHandle = 0;
  bool Skipped = false;
};

// The ASCII film "videos\RusIntro.frm" of the game folder over the receiver picture, 25 frames a
// second with its sound "videos\RusIntro.wav". At the end the campaign named by `NextCampaign`
// starts (the main menu comes back without one).
class TAsciiForm : public TTimedFilmForm {
 public:
  const char* ClassName() const override { return "TAsciiForm"; }
  void Paint() override { Canvas->FillRect(0, 0, Width, Height, 0); }
  void FormInit() override;
  void OnShow() override;
  void Tick() override;

  TDXImage* Background = nullptr;
  std::unique_ptr<TAsciiPlayer> AsciiPlayer;
  std::string NextCampaign;
  TAsciiArea* VideoArea = nullptr;
};

class TKelXForm;
// The control the frame film draws into, 640 x 480 at the form's corner.
class TKelXArea : public TDXControl {
 public:
  const char* ClassName() const override { return "TKelXArea"; }
  void Paint() override;
  TKelXForm* Form = nullptr;
};

// A list of ".klx" films played one after the other at 19 frames a second: list 1
// "intro\denik1.klx" to "intro\denik10.klx" (then the American campaign's first mission starts),
// list 2 "intro\reject1.klx" (then `ReturnControl` shows). The list's first sound plays under all
// of its films; a skip ends the list.
class TKelXForm : public TTimedFilmForm {
 public:
  const char* ClassName() const override { return "TKelXForm"; }
  void Paint() override { Canvas->FillRect(0, 0, Width, Height, 0); }
  void FormInit() override;
  void OnShow() override;
  void OnHide() override;
  void Tick() override;
  void OpenNextFilm();

  std::unique_ptr<TKelVideo> Video;
  TKelXArea* VideoArea = nullptr;
  int32_t VideoList = 1;
  int32_t VideoCount = 0;
  TDXControl* ReturnControl = nullptr;
};
// The film lists of the frame-film form, by number 1 and 2.
extern const char* const IntroVideoLists[2];

// The forms on the desktop, hidden: the slide, ASCII and frame-film forms, the sequence forms 1
// (plain), 2 (receiver) and 3 (e-mail) and the AVI form.
void CreateFilmForms();
TSlideForm* SlideForm();
TAsciiForm* AsciiForm();
TKelXForm* KelXForm();
TKelSeqForm* SequenceForm(int screen);
TAVI_ALL* AviForm();
// Loads a script into sequence form 1 to 3 and shows it (nothing for another number).
void PlaySequenceForm(int screen, const std::string& file, bool startsMission, std::function<void()> after);
void PlayAviForm(const std::string& file, std::function<void()> after);
// The campaign screen's film slots, the demo menu's film, campaign and font commands.
void InstallFilmFormJoins();

}  // namespace zk
