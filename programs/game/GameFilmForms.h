// The film forms of the campaign screen and the demo menu: three sequence forms (a plain one in the
// video mode, one over a receiver picture and one over an e-mail picture, both in the menu mode)
// that run sequence scripts, and the AVI form that plays a campaign mission's film. When a form
// ends it hides and calls what follows it (the campaign's mission, or the screen it came from).
#pragma once
#include <functional>
#include <string>

#include "engine/media/MFilmPlayers.h"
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

// The forms on the desktop, hidden: the sequence forms 1 (plain), 2 (receiver) and 3 (e-mail) and
// the AVI form.
void CreateFilmForms();
TKelSeqForm* SequenceForm(int screen);
TAVI_ALL* AviForm();
// Loads a script into sequence form 1 to 3 and shows it (nothing for another number).
void PlaySequenceForm(int screen, const std::string& file, bool startsMission, std::function<void()> after);
void PlayAviForm(const std::string& file, std::function<void()> after);
// The campaign screen's film slots, the demo menu's film, campaign and font commands.
void InstallFilmFormJoins();

}  // namespace zk
