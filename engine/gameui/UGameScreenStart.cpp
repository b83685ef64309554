// The game's start through the game screen.
#include "engine/gameui/UGameScreenStart.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/graphics/MainWindow.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/USaveLists.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/GameInit.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk {

int32_t GameScreenCurrentLook = 0;

namespace {

// The loading form over a start: the picture and mission texts its kind chooses, hidden again
// when the start is over (also when it fails).
class TLoadingScreen {
 public:
  // Without a loading form the object does nothing, and the destructor checks for that too. A look
  // set here stays in force after the form is hidden.
  explicit TLoadingScreen(const TLoadingChoice& choice) : form_(LoadingForm()) {
    if (!form_) return;
    if (choice.look != 0 && choice.look != InterfaceLook) {
      // The loading screen of a campaign wears the look of its nation.
      InterfaceLook = choice.look;
      LoadLookDefinitions();
    }
    form_->PictureName = choice.picture;
    form_->SetMissionTexts(choice.name, choice.coordinates, choice.briefing);
    // A screen of another size still showing (a caller that did not hide its own) keeps the
    // loading screen away, never the game.
    try {
      form_->Show();
    } catch (const EToolkitError& e) {
      // A form that could not be shown is hidden and forgotten, so that the destructor leaves it
      // alone and the start goes on without it.
      LogWrite(LogEngine, std::string("Loading screen not shown: ") + e.what());
      form_->Hide();
      form_ = nullptr;
    }
  }
  ~TLoadingScreen() {
    if (form_) form_->Hide();
  }
  // A copy would hide the form as soon as it was destroyed, while the start is still running.
  TLoadingScreen(const TLoadingScreen&) = delete;
  TLoadingScreen& operator=(const TLoadingScreen&) = delete;

 private:
  TLoadingForm* form_;
};

// Widens byte by byte without a code page, which is enough for keys in plain ASCII.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// 7 gives "07" and 12 gives "12"; a negative number gets no zero in front.
std::string TwoDigits(int32_t n) { return (n >= 0 && n <= 9 ? "0" : "") + std::to_string(n); }

// Set by the first start and not reset here, so the additional loading step is reported once in a
// run of the program.
bool g_firstStartDone = false;

}  // namespace

// The texts are emptied before anything can fail, so a missing file leaves no texts of an earlier
// choice behind.
void ReadCampaignHeader(const std::string& key, TLoadingChoice& choice) {
  choice.name.clear();
  choice.briefing.clear();
  choice.coordinates.clear();
  const std::string file = GameLocalizedName("Campaigns\\Headers.wri");
  if (!GameFileExists(file)) return;
  TUnicodeStringList lines;
  lines.LoadFromFile(file);
  const int at = lines.IndexOfText(Widen(key));
  if (at < 0) return;
  // Lines beyond the end of the file read as empty, so a key near the end gives the texts that
  // exist instead of an index error.
  const auto line = [&](int k) { return at + k < lines.Count() ? lines.GetString(at + k) : std::u16string(); };
  choice.name = line(1);
  choice.briefing = line(3);
  choice.coordinates = line(5);
}

// With the prefix "Am" and no save the picture is "Am01" and the header key "__Am\01"; a continued
// mission has "_cont" at the end of both.
TLoadingChoice CampaignLoading(const tcampsave* save, int32_t outcome, bool continued) {
  TLoadingChoice c;
  const std::string prefix = GameSession().campaignPrefix;
  // An outcome of 0 is passed on as 1.
  const std::string code = save ? TwoDigits(NextCampaignMission(save, outcome == 0 ? 1 : outcome)) : "01";
  const std::string cont = continued ? "_cont" : "";
  c.picture = prefix + code + cont;
  ReadCampaignHeader("__" + prefix + "\\" + code + cont, c);
  // The nation is read from the first two characters, whatever their case, so "am" and "AM" both
  // give look 1. The code adds at least two characters, so the cut cannot fail on an empty prefix.
  // The cast is needed because toupper is undefined for negative values.
  std::string nation = c.picture.substr(0, 2);
  for (char& ch : nation) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  c.look = nation == "AM" ? 1 : nation == "RU" ? 2 : nation == "AR" ? 3 : 0;
  return c;
}

// Reads the description of a save without loading the save. Each failure on the way gives an empty
// choice, which means the default picture and the current look.
TLoadingChoice SavedGameLoading(const std::string& name) {
  // A save whose description cannot be read gets the plain loading screen; its load then says
  // what is wrong with it.
  if (!IsPlainSaveName(name)) return {};
  const std::string archive = "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\GameSaves\\" + name;
  const bool packed = fs::FileExists(fs::GameFolder() + PlainPath(archive + ".zkp"));
  // A packed save is added to the game archive for the one read below, whose path then has no
  // folder in front. If it is not packed or cannot be added, the file is read from the save's
  // folder.
  const bool mounted = packed && GameArchive && AddPakFile(*GameArchive, archive, true);
  std::vector<uint8_t> bytes;
  const bool read = ReadSaveFileBytes((mounted ? std::string() : SavedGameFolderBase(name)) + "description.txt", bytes);
  // Removed right after the read and before the returns below, so that none of them leaves the
  // save's archive attached.
  if (mounted) RemovePakFile(*GameArchive, archive);
  if (!read) return {};
  TSaveDescription d;
  try {
    d = ParseSaveDescription(std::string(bytes.begin(), bytes.end()), name + "\\description.txt");
  } catch (const std::exception& e) {
    LogWrite(LogEngine, std::string("Loading screen of a damaged save: ") + e.what());
    return {};
  }
  const tcampsave* save = nullptr;
  if (d.hasCampaign) {
    // CampaignLoading takes the prefix from the session, not from the save, so a save of another
    // campaign has its definition loaded first.
    if (!fs::SameFileName(d.campaignPrefix, GameSession().campaignPrefix)) LoadCampaignDefinition(d.campaignPrefix);
    save = LoadCampaignSaveOf(d.campaignPrefix, d.campaignSave + ".txt");
  }
  // A save without a campaign passes a null save and so gets the mission code "01". A missing
  // answer counts as 1.
  return CampaignLoading(save, d.hasAnswer ? d.answer : 1, d.mission.find("_cont") != std::string::npos);
}

TLoadingChoice LoadingChoiceFor(int32_t kind, const std::string& name, int32_t answer) {
  TGameSessionState& s = GameSession();
  switch (kind) {
    case kStartMission:
      // A mission reached by a pending map change within a campaign gets the continued screen;
      // other missions get the default one.
      if (s.mapChangePending && !s.currentCampaignSaveName.empty())
        return CampaignLoading(LoadCampaignSaveByName(s.currentCampaignSaveName), s.campaignMissionNumber, true);
      return {};
    case kStartMultiplayer: {
      // The part of the map name before the last backslash chooses the picture: "Desert\map1"
      // gives "multiplayer\Desert". A name without a backslash is used whole.
      std::string map = s.multiplayerMap;
      const size_t slash = map.find_last_of('\\');
      map = slash == std::string::npos ? map : map.substr(0, slash);
      TLoadingChoice c;
      if (!map.empty()) c.picture = "multiplayer\\" + map;
      return c;
    }
    case kStartCampaign: return CampaignLoading(LoadCampaignSaveByName(name), answer, false);
    case kStartSavedGame: return SavedGameLoading(name);
    case kStartRestart:
      if (s.currentCampaignSave) return CampaignLoading(s.currentCampaignSave, s.campaignMissionNumber, false);
      return {};
    default: return SavedGameLoading("___tmp");
  }
}

// Built on the first call and handed out by reference, so a routine replaced by a caller stays
// replaced for later starts. playerNation is left empty here.
TGameStartRoutines& GameStartRoutines() {
  static TGameStartRoutines r = [] {
    TGameStartRoutines d;
    d.startMission = [](const std::string& name) { StartMission(name); };
    d.loadSavedGame = [](const std::string& name) { LoadSavedGame(name); };
    d.startMultiplayer = StartMultiplayerMission;
    d.restartMission = RestartMission;
    d.resumeTempSave = ResumeTempSave;
    d.closeGame = CloseGameSession;
    d.startCampaign = [](const std::string& save, int32_t answer) { StartCampaignMission(save, answer, false); };
    return d;
  }();
  return r;
}

bool GameScreenStartGame(int32_t kind, const std::string& name, int32_t answer) {
  // Refuses unknown kinds before anything changes, which lets the default case of the switch below
  // stand for the temporary save.
  if (kind < kStartMission || kind > kStartTempSave) return false;
  TGameStartRoutines& r = GameStartRoutines();
  // Lives until the function returns, so the form stays up through the whole start and is hidden
  // even when a routine throws.
  TLoadingScreen loading(LoadingChoiceFor(kind, name, answer));
  LoadingStatusHook(0, "");
  if (!g_firstStartDone) {
    g_firstStartDone = true;
    LoadingStatusHook(420, "");
  }
  // Cleared before each start and set again ahead of the multiplayer routine, so the routines
  // already see the right value while they run.
  IsMultiplayer = false;
  switch (kind) {
    case kStartMission: r.startMission(name); break;
    case kStartMultiplayer:
      IsMultiplayer = true;
      r.startMultiplayer();
      break;
    case kStartCampaign: r.startCampaign(name, answer); break;
    case kStartSavedGame: r.loadSavedGame(name); break;
    case kStartRestart: r.restartMission(); break;
    default: r.resumeTempSave(); break;
  }
  // Chosen after the routine has run, so that playerNation is asked about the started game.
  // Without that function nation 1 is used. If the routine throws, the previous look number stays.
  GameScreenCurrentLook = GameScreenLook(DisplaySettings.screenWidth, r.playerNation ? r.playerNation() : 1);
  return true;
}

// The running game is closed before the kind is checked, so an unknown kind still closes it and
// then gives false. A campaign start made this way has answer 1.
bool GameScreenRestartGame(int32_t kind, const std::string& name) {
  GameStartRoutines().closeGame();
  return GameScreenStartGame(kind, name);
}

}  // namespace zk
