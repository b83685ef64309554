// The command buttons' pictograms for "zktool pictures": each button name has a little drawing in
// a unit square (arrows, lines, triangles, boxes, rings and discs, and a short word where a
// picture cannot say it). The drawing is rasterised four times finer than the icon and averaged
// down, so that its edges stay smooth at the small sizes of the command panel.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/zktool/TextArt.h"

namespace zktool {

// One layer of ink: its colour (0 the icon's own ink) and its coverage, 0..255 a pixel.
struct TIconLayer {
  // Zero is kept for the icon's own ink, so a colour given in a drawing carries the extra bit
  // 0x1000000. Black from "c 000000" is thus stored as 0x1000000 and stays distinct from 0; the
  // colour itself is the low 24 bits.
  uint32_t rgb = 0;
  // Row by row from the top, a square of pixels. Layers still being drawn hold fine pixels, the
  // ones Draw returns hold icon pixels.
  std::vector<uint8_t> cover;
};

// The drawings by button name. Operations, separated by ";", coordinates in 0..1:
//   a x0 y0 x1 y1  arrow            l x0 y0 x1 y1  line          t x0 y0 x1 y1 x2 y2  triangle
//   r x0 y0 x1 y1  filled box       o cx cy r      ring          d cx cy r  disc
//   w TEXT         a word (a "/" breaks the line) over the whole icon; b TEXT  a word along the foot
//   c RRGGBB       colour of what follows (c - the icon's ink)  n  a red stroke: "not"
//   z s ox oy      what follows is scaled by s and moved by (ox, oy) (z 1 0 0 ends it)
inline const std::map<std::string, std::string>& CommandIconDrawings() {
  // The table is built once, by the lambda on the first call, and later calls only hand out the
  // same map.
  static const std::map<std::string, std::string> drawings = [] {
    // Each shared piece ends with ";" so that it can be joined in front of further operations. A
    // piece used alone then merely ends in a separator, which Draw tolerates.
    const std::string person = "d .5 .18 .12;l .5 .3 .5 .62;l .5 .62 .33 .9;l .5 .62 .67 .9;l .28 .44 .72 .44;";
    const std::string house = "t .1 .45 .5 .12 .9 .45;r .2 .45 .8 .88;";
    const std::string tank = "r .12 .45 .88 .72;r .32 .28 .62 .45;l .62 .36 .94 .36;d .26 .78 .08;d .5 .78 .08;d .74 .78 .08;";
    const std::string cross = "o .5 .5 .28;l .5 .08 .5 .34;l .5 .66 .5 .92;l .08 .5 .34 .5;l .66 .5 .92 .5;";
    // The two bands go into a dark layer of their own, and "c -" goes back to the icon's ink.
    // Without it, whatever is appended, such as the arrow of "Transport", would be dark too.
    const std::string crate = "r .18 .28 .82 .78;c 203040;l .18 .45 .82 .45;l .18 .61 .82 .61;c -;";
    const std::string drop = "d .5 .62 .22;t .5 .14 .29 .56 .71 .56;";
    const std::string crystal = "t .5 .08 .28 .46 .72 .46;t .28 .46 .72 .46 .5 .92;";
    const std::string bolt = "t .58 .05 .26 .56 .52 .56;t .46 .44 .76 .44 .4 .95;";
    const std::string wrench = "l .2 .82 .62 .4;o .7 .3 .15;";
    const std::string flask = "l .4 .12 .6 .12;l .43 .12 .43 .42;l .57 .12 .57 .42;t .43 .42 .57 .42 .84 .88;t .43 .42 .16 .88 .84 .88;";
    const std::string bomb = "d .44 .6 .27;l .6 .4 .76 .18;";
    const std::string out = "a .42 .6 .94 .6;";
    const std::string chain = "o .36 .5 .17;o .64 .5 .17;";
    const std::string mast = "l .5 .92 .5 .34;o .5 .28 .1;o .5 .28 .24;";
    const std::string gun = "r .16 .58 .84 .88;r .38 .42 .62 .58;l .62 .5 .95 .32;";
    const std::string gem = "t .5 .08 .24 .36 .76 .36;t .24 .36 .76 .36 .5 .64;";
    // Shrinks a picture to make room for a word at the foot: x 0..1 lands on .16...84 and y 0..1
    // on -.06...62. The setting lasts until another z.
    const std::string small = "z .68 .16 -.06;";
    // Ends a scaled part. Shapes that follow need it, as the wrench after the shrunken tank does;
    // words are placed on the whole icon whatever the scale is.
    const std::string whole = "z 1 0 0;";
    std::map<std::string, std::string> d = {
        {"Move", "a .16 .84 .84 .16"},
        {"Stop", "r .24 .24 .76 .76"},
        {"FortStop", "r .24 .24 .76 .76;c 000000;r .36 .36 .64 .64"},
        {"Attack", cross},
        {"AttackGround", "z .8 .1 0;" + cross + whole + "l .06 .92 .94 .92"},
        {"AttackPrior", small + cross + whole + "b 1st"},
        {"AttackNo", cross + "n"},
        {"Free", "a .5 .5 .08 .5;a .5 .5 .92 .5;a .5 .5 .5 .08;a .5 .5 .5 .92"},
        {"Hold", "d .5 .3 .16;l .5 .44 .5 .9;l .25 .9 .75 .9"},
        {"StandGround", "r .2 .14 .8 .5;t .2 .5 .8 .5 .5 .92"},
        {"SleepOn", "w Zz"},
        {"SleepOff", "w Zz;n"},
        {"NormalGrenades", "d .5 .58 .26;r .42 .2 .58 .34"},
        {"SpaceOn", "l .12 .86 .42 .2;a .42 .2 .88 .84"},
        {"TimeOn", "o .5 .5 .36;l .5 .5 .5 .24;l .5 .5 .72 .5"},
        {"Walk", person},
        {"Crawl", "d .18 .56 .11;l .28 .62 .9 .66;l .5 .64 .44 .86;l .76 .66 .84 .86"},
        {"PlaceDelayedCharge", bomb + "o .78 .2 .14"},
        {"PlaceExp", bomb + "l .78 .52 .78 .12;o .78 .1 .07"},
        {"FireExp", "l .5 .06 .5 .94;l .06 .5 .94 .5;l .18 .18 .82 .82;l .82 .18 .18 .82;d .5 .5 .2"},
        {"RepairVehicle", "z .62 0 .38;" + tank + whole + wrench},
        {"RecycleVehicle", "o .5 .5 .32;t .7 .16 .96 .34 .68 .44;t .3 .84 .04 .66 .32 .56"},
        {"DismantleBuilding", "z .7 0 .3;" + house + whole + "a .84 .1 .84 .6"},
        {"Heal", "c D02020;r .4 .16 .6 .84;r .16 .4 .84 .6"},
        {"Tame", "o .58 .34 .22;l .42 .5 .14 .9"},
        {"TameAr", "o .58 .34 .22;l .42 .5 .14 .9"},
        {"Ghandi", "w PEACE"},
        {"Dumb", "w DUMB"},
        {"Harakir", "w HARA"},
        {"Berserk", "w RAGE"},
        {"Hack", "w VIR"},
        {"Infect", "w VIR"},
        {"Contaminate", "c 40D040;" + crystal},
        {"PlaceTeleportExit", "o .24 .5 .16;o .76 .5 .16;a .4 .5 .6 .5"},
        {"PlaceTeleportExit2", "o .24 .5 .16;o .76 .5 .16;a .4 .5 .6 .5"},
        {"PlaceSecurityLaser", "c E03030;l .1 .5 .9 .5;c -;r .05 .35 .15 .65;r .85 .35 .95 .65"},
        {"PlaceHiddenCamera", "r .12 .34 .7 .74;t .7 .44 .92 .3 .92 .78;c 000000;o .41 .54 .11"},
        {"RepairBuilding", "z .62 0 .38;" + house + whole + wrench},
        {"CraneRepairBuilding", "l .22 .92 .22 .12;l .22 .12 .86 .12;l .74 .12 .74 .5;o .74 .58 .08;l .08 .92 .36 .92"},
        {"ExitVehicle", "r .08 .3 .48 .82;" + out},
        {"Destruct", house + "c D02020;l .16 .16 .84 .84;l .84 .16 .16 .84"},
        {"UpgradeBuilding", "t .5 .08 .16 .5 .84 .5;r .38 .5 .62 .92"},
        {"UpgradeArmory", "t .5 .08 .16 .5 .84 .5;r .38 .5 .62 .92"},
        {"EverybodyExit", "t .04 .38 .28 .14 .52 .38;r .08 .38 .48 .86;a .42 .5 .94 .5;a .42 .74 .94 .74"},
        {"ExitBuilding", "t .04 .38 .28 .14 .52 .38;r .08 .38 .48 .86;" + out},
        {"ConstructVehicle", tank + "c 40D040;l .84 .04 .84 .3;l .71 .17 .97 .17"},
        {"IconGroupCancel", "a .86 .5 .14 .5"},
        {"IconGroupCancel2", "a .86 .5 .14 .5"},
        {"SabreOn", "l .18 .86 .82 .14;l .2 .58 .44 .82"},
        {"CarabineOn", "l .08 .58 .92 .38;r .08 .54 .36 .7"},
        {"SelfDestruction", tank + "c D02020;l .16 .16 .84 .84;l .84 .16 .16 .84"},
        {"CargoUnload", "r .18 .14 .82 .42;a .5 .42 .5 .88"},
        {"CargoUnload2", "r .18 .14 .82 .42;a .5 .42 .5 .88"},
        {"PutDown", "a .5 .1 .5 .72;l .16 .88 .84 .88"},
        {"Speed", "t .14 .22 .14 .78 .5 .5;t .5 .22 .5 .78 .86 .5"},
        {"SelectionUndo", "a .86 .5 .14 .5"},
        {"SelectionRedo", "a .14 .5 .86 .5"},
        {"BuildBehemoth", tank + "b BIG"},
        {"RebuildToBunker", "w TO/BNK"},
        {"RebuildToTurret", "w TO/TUR"},
        {"CP_Soldier", small + person + whole + "b SOL"},
        {"CP_Mechanic", small + person + whole + "b MEC"},
        {"CP_Scientist", small + person + whole + "b SCI"},
        {"CP_Engineer", small + person + whole + "b ENG"},
        {"CP_AmericanSniper", small + person + whole + "b SNP"},
        {"CP_RussianBazooker", small + person + whole + "b BAZ"},
        {"CP_ArabianMortarer", small + person + whole + "b MOR"},
        {"CP_Kamikaze", small + person + whole + "b KAM"},
        {"CP_SoldierF", small + person + whole + "b SOL"},
        {"CP_MechanicF", small + person + whole + "b MEC"},
        {"CP_ScientistF", small + person + whole + "b SCI"},
        {"CP_EngineerF", small + person + whole + "b ENG"},
        {"B_Depot", small + house + whole + "b DEP"},
        {"B_WorkShop", small + house + whole + "b WRK"},
        {"B_Armoury", small + house + whole + "b ARM"},
        {"B_BasicLab", small + house + whole + "b LAB"},
        {"B_RemoteCT", small + mast + whole + "b CTRL"},
        {"B_Teleport", "o .3 .36 .2;o .7 .36 .2;b TELE"},
        {"B_PowerPlantSolar", "d .5 .36 .16;l .5 .04 .5 .14;l .5 .58 .5 .68;l .18 .36 .28 .36;l .72 .36 .82 .36;b SUN"},
        {"B_PowerPlantOil", small + drop + whole + "b OIL"},
        {"B_PowerPlantSiberium", small + crystal + whole + "b SIB"},
        {"B_OilDrillingTower", "l .5 .06 .26 .62;l .5 .06 .74 .62;l .34 .42 .66 .42;b DRILL"},
        {"B_SiberiumMine", small + gem + whole + "b MINE"},
        {"B_BWorks", "r .1 .3 .9 .56;r .1 .16 .26 .3;r .42 .16 .58 .3;r .74 .16 .9 .3;b BRW"},
        {"B_Bunker", small + gun + whole + "b BNK"},
        {"B_Turret", small + gun + whole + "b TUR"},
        {"Transport", crate + "a .5 .86 .94 .86"},
        {"VehTransport", crate + "a .5 .86 .94 .86"},
        {"DepotTransport", crate + "a .06 .86 .94 .86"},
        {"Build", "l .22 .88 .6 .4;r .4 .12 .88 .36"},
        {"VehBuild", "l .22 .88 .6 .4;r .4 .12 .88 .36"},
        {"BuildResources", bolt},
        {"BuildMine", gem},
        {"BuildFortification", "r .12 .44 .88 .88;r .12 .26 .3 .44;r .41 .26 .59 .44;r .7 .26 .88 .44"},
        {"FactoryAddExtension", "r .42 .14 .58 .86;r .14 .42 .86 .58"},
        {"ReplaceWeapon", "w NEW/GUN"},
        {"PlaceWeapon", gun},
        {"PlaceWeapon2", gun},
        {"CancelPlaceWeapon", gun + "n"},
        {"LabBasicResearch", small + flask + whole + "b BASIC"},
        {"OptoResearch1", small + flask + whole + "b OPT"},
        {"OptoResearch2", small + flask + whole + "b OPT"},
        {"BioResearch1", small + flask + whole + "b BIO"},
        {"BioResearch2", small + flask + whole + "b BIO"},
        {"WeaponResearch1", small + flask + whole + "b WPN"},
        {"WeaponResearch2", small + flask + whole + "b WPN"},
        {"TimeResearch1", small + flask + whole + "b S-T"},
        {"TimeResearch2", small + flask + whole + "b S-T"},
        {"CompResearch1", small + flask + whole + "b CMP"},
        {"CompResearch2", small + flask + whole + "b CMP"},
        {"SibResearch1", small + flask + whole + "b SIB"},
        {"SibResearch2", small + flask + whole + "b SIB"},
        {"UpgradeLab1", "w +MOD"},
        {"UpgradeLab2", "w +MOD"},
        {"LabWeapon", "w WPN"},
        {"LabSiberium", "w SIB"},
        {"LabComputer", "w CMP"},
        {"LabBio", "w BIO"},
        {"LabSpace", "w S-T"},
        {"LabOpto", "w OPT"},
        {"ActionPause", "r .28 .18 .43 .82;r .57 .18 .72 .82"},
        {"ActionResume", "t .3 .16 .3 .84 .82 .5"},
        {"ActionCancel", "c D02020;l .2 .2 .8 .8;l .8 .2 .2 .8"},
        {"LinkToCT", chain},
        {"UnLink", chain + "n"},
        {"CT_Link", mast},
        {"CT_UnLink", mast + "n"},
        {"TransportCans", crate},
        {"TransportOil", drop},
        {"TransportSib", "c 50C8F0;" + crystal},
        {"Transport1", "w GET"},
        {"Transport2", "w SEND"},
        {"TransportStop", crate + "n"},
        {"MakeInvisible", "o .5 .5 .34;d .5 .5 .13;n"},
        {"Patrol", "o .5 .5 .3;t .44 .04 .72 .2 .44 .36;t .56 .64 .28 .8 .56 .96"},
        {"Patrol2", "o .5 .5 .3;t .44 .04 .72 .2 .44 .36;t .56 .64 .28 .8 .56 .96"},
        {"LinkToBase", small + house + whole + "b BASE"},
        {"Bury", "r .44 .12 .56 .78;r .28 .28 .72 .38;l .12 .9 .88 .9"},
        {"Maintenance", wrench + "d .3 .3 .12"},
    };
    // The facilities a factory can add: a plus and the kind.
    for (const auto& [name, word] : std::map<std::string, std::string>{
             {"FE_Track", "TRK"}, {"FE_Gun", "GUN"}, {"FE_Rocket", "RKT"}, {"FE_NonCombat", "CRG"},
             {"FE_Radar", "RAD"}, {"FE_Siberium", "SIB"}, {"FE_Radio", "RDO"}, {"FE_Stitching", "STI"},
             {"FE_Computer", "CMP"}, {"FE_Laser", "LAS"}})
      d[name] = "z .5 .25 0;r .42 .14 .58 .86;r .14 .42 .86 .58;z 1 0 0;b " + word;
    // The researches: a word of what they give.
    for (const auto& [name, word] : std::map<std::string, std::string>{
             {"LR_SolPow", "SUN/PWR"}, {"LR_SolEng", "SUN/ENG"}, {"LR_OilPow", "OIL/PWR"}, {"LR_OilEng", "OIL/ENG"},
             {"LR_ApeLang", "APE/TALK"}, {"LR_ApePsych", "APE/WORK"}, {"LR_ApeAgres", "APE/WAR"},
             {"LR_ApeNeural", "APE/NRV"}, {"LR_ApeBrain", "APE/MIND"}, {"LR_StimDrugs", "DRUG"}, {"LR_Radar", "RADAR"},
             {"LR_MatDet", "MAT/SEEK"}, {"LR_BioDet", "BIO/SEEK"}, {"LR_MatPred", "MAT/FALL"}, {"LR_LasSight", "AIM"},
             {"LR_Soporific", "Zz"}, {"LR_Laser", "LASER"}, {"LR_LasDouble", "2x/LAS"}, {"LR_RemCont", "REM/CTRL"},
             {"LR_RemCharge", "REM/BOMB"}, {"LR_PartInvis", "HIDE"}, {"LR_HidCam", "CAM"}, {"LR_SibDet", "SIB/SEEK"},
             {"LR_SibLoc", "SIB/MAP"}, {"LR_SibPow", "SIB/PWR"}, {"LR_SibEng", "SIB/ENG"}, {"LR_Behemoth", "BIG"},
             {"LR_Artifact", "ART"}, {"LR_SibFiss", "SIB/BOMB"}, {"LR_SibImpl", "SIB/IMP"}, {"LR_SibContam", "SIB/TOX"},
             {"LR_TauRad", "TAU"}, {"LR_SpacAnom", "JUMP"}, {"LR_TauField", "TAU/FLD"}, {"LR_Lapser", "LAPS"},
             {"LR_LimTeleport", "TELE"}, {"LR_TargTeleport", "TELE/AIM"}, {"LR_AI", "AI"}, {"LR_AdvAI", "AI+"},
             {"LR_Virus", "VIR"}, {"LR_AdvChassis", "CHAS"}, {"LR_Flame", "FIRE"}, {"LR_Gatling", "GATL"},
             {"LR_Gun", "GUN"}, {"LR_AdvMet", "METAL"}, {"LR_Rocket", "RKT"}, {"LR_AdvRocket", "RKT+"},
             {"LR_Mortar", "MORT"}, {"LR_Explos", "BOMB"}, {"LR_SelfDest", "SELF/BOMB"}, {"LR_Bazooka", "BAZ"}})
      d[name] = "w " + word;
    // Seven prefixes with three levels each give 21 entries, the level on a second line: "LR_Tech"
    // at level 2 becomes "LR_Tech2" with the drawing "w TECH/2".
    for (const auto& [prefix, word] : std::map<std::string, std::string>{{"LR_Tech", "TECH"}, {"LR_Weap", "WPN"},
                                                                        {"LR_Sib", "SIB"}, {"LR_Comp", "CMP"},
                                                                        {"LR_Opto", "OPT"}, {"LR_ST", "S-T"},
                                                                        {"LR_Bio", "BIO"}})
      for (int level = 1; level <= 3; ++level) d[prefix + std::to_string(level)] = "w " + word + "/" + std::to_string(level);
    // Names run from "UseArtefact1" to "UseArtefact15", the number standing below the gem. The gem
    // is not shrunk here: its lowest point is at .64, which leaves the foot mostly free.
    for (int n = 1; n <= 15; ++n) d["UseArtefact" + std::to_string(n)] = gem + "b " + std::to_string(n);
    return d;
  }();
  // The map lives as long as the program, so callers may keep references to its entries.
  return drawings;
}

// Draws one drawing into layers of coverage for an icon of `size` pixels (drawn `k` times finer).
class TIconRaster {
 public:
  // The first layer, in the icon's own ink, must exist before anything is drawn because Plot
  // writes to the last layer without looking whether there is one. The face may be null, in which
  // case words are left out.
  TIconRaster(int size, FT_Face face) : size_(size), fine_(size * kFine), face_(face) { NewLayer(0); }

  // Runs the operations in order, each painting fine pixels into the newest layer, then shrinks
  // each layer to icon size. Layers and scale are not reset at the start, so a second call would
  // paint over the first drawing: use a new object for each drawing.
  std::vector<TIconLayer> Draw(const std::string& drawing) {
    std::istringstream ops(drawing);
    for (std::string op; std::getline(ops, op, ';');) {
      std::istringstream w(op);
      std::string code;
      // An empty operation, as between two separators, is passed over.
      if (!(w >> code)) continue;
      std::vector<double> v;
      if (code == "w" || code == "b") {
        std::string text;
        std::getline(w, text);
        // Reading the code leaves the blank after it in the stream; it is cut here, as it would
        // otherwise widen the word and push it off centre. Blanks inside the text stay.
        text.erase(0, text.find_first_not_of(' '));
        Word(text, code == "b");
        continue;
      }
      if (code == "c") {
        std::string rgb;
        w >> rgb;
        // A colour change always opens a new layer, even for a colour used before, so that the
        // order of painting is kept. "c D02020" gives 0x1D02020. Anything but "-" must start with
        // hex digits, since std::stoul throws otherwise.
        NewLayer(rgb == "-" ? 0 : uint32_t(std::stoul(rgb, nullptr, 16)) | 0x1000000);
        continue;
      }
      // Takes numbers until the text ends or something else turns up. The count then has to match
      // the operation exactly, or the operation is silently skipped, as an unknown code is.
      for (double x; w >> x;) v.push_back(x);
      // Each z replaces the one before, they do not multiply. With "z .62 0 .38" the unit square
      // shrinks to x 0...62 and y .38..1, the lower left corner.
      if (code == "z" && v.size() == 3) scale_ = v[0], ox_ = v[1], oy_ = v[2];
      else if (code == "l" && v.size() == 4) Line(v[0], v[1], v[2], v[3]);
      else if (code == "a" && v.size() == 4) Arrow(v[0], v[1], v[2], v[3]);
      else if (code == "t" && v.size() == 6) Triangle(v[0], v[1], v[2], v[3], v[4], v[5]);
      else if (code == "r" && v.size() == 4) Rect(v[0], v[1], v[2], v[3]);
      else if (code == "o" && v.size() == 3) Circle(v[0], v[1], v[2], false);
      else if (code == "d" && v.size() == 3) Circle(v[0], v[1], v[2], true);
      else if (code == "n") Not();
    }
    // Averaged down to the icon's pixels.
    std::vector<TIconLayer> out;
    // The result keeps the order of painting. Where a later layer covers an earlier one, both hold
    // coverage, so the layers have to be laid over each other in this order.
    for (const TIconLayer& fine : layers_) {
      TIconLayer l{fine.rgb, std::vector<uint8_t>(size_t(size_) * size_)};
      bool any = false;
      for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x) {
          // Sixteen fine pixels of 0 or 255 make up one icon pixel, so the sum is at most 4080 and
          // the mean fits a byte. With eight of them set, 2040 / 16 gives 127.
          int sum = 0;
          for (int dy = 0; dy < kFine; ++dy)
            for (int dx = 0; dx < kFine; ++dx) sum += fine.cover[size_t(y * kFine + dy) * fine_ + x * kFine + dx];
          l.cover[size_t(y) * size_ + x] = uint8_t(sum / (kFine * kFine));
          any = any || sum > 0;
        }
      // Layers without ink are dropped: the first one when a drawing starts with a colour, as
      // "Heal" does, or the one that Not opens at the end. A drawing that paints nothing gives an
      // empty list.
      if (any) out.push_back(std::move(l));
    }
    return out;
  }

 private:
  // Fine pixels per icon pixel in each direction. A higher value gives smoother edges, but the
  // memory and work grow with its square.
  static constexpr int kFine = 4;
  // The drawing's square inside the icon's frame, in fine pixels.
  double Px(double x) const { return (0.16 + 0.68 * (ox_ + x * scale_)) * fine_; }
  // The scale and shift of z come first, then the margin of 16% on each side. For a 32 pixel icon
  // fine_ is 128, so y = 0 falls on 20.48, .5 on 64 and 1 on 107.52.
  double Py(double y) const { return (0.16 + 0.68 * (oy_ + y * scale_)) * fine_; }
  // Line width in fine pixels: a fourteenth of the icon but at least one icon pixel. It shrinks
  // with the scale only down to .75, so thin lines survive in small pictures. A 28 pixel icon gets
  // 8, and 6 at scale .68.
  double Stroke() const { return std::max(1.0, size_ / 14.0) * kFine * std::max(scale_, 0.75); }
  // The coverage starts at zero. Adding a layer may move the others in memory, so no reference
  // into layers_ may be held across this call.
  void NewLayer(uint32_t rgb) { layers_.push_back({rgb, std::vector<uint8_t>(size_t(fine_) * fine_)}); }
  // Clips to the icon, so the shapes may run past its edge without checks of their own. Ink is set
  // rather than added, which makes overlapping shapes of one layer harmless.
  void Plot(int x, int y) {
    if (x >= 0 && y >= 0 && x < fine_ && y < fine_) layers_.back().cover[size_t(y) * fine_ + x] = 255;
  }
  void Line(double x0, double y0, double x1, double y1) { Segment(Px(x0), Py(y0), Px(x1), Py(y1), Stroke()); }
  // Paints each pixel whose centre lies within half the width of the segment, which gives round
  // ends. Coordinates are fine pixels, already passed through Px and Py. The lower bound on len2
  // avoids a division by zero, so a segment of no length becomes a dot.
  void Segment(double ax, double ay, double bx, double by, double width) {
    const double r = width / 2, dx = bx - ax, dy = by - ay, len2 = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = int(std::min(ay, by) - r) - 1; y <= int(std::max(ay, by) + r) + 1; ++y)
      for (int x = int(std::min(ax, bx) - r) - 1; x <= int(std::max(ax, bx) + r) + 1; ++x) {
        // Position along the segment of the point nearest to the pixel centre, 0 at the start and
        // 1 at the end. The clamp makes pixels beyond an end measure their distance to that end.
        const double t = std::clamp(((x + .5 - ax) * dx + (y + .5 - ay) * dy) / len2, 0.0, 1.0);
        const double ex = ax + t * dx - (x + .5), ey = ay + t * dy - (y + .5);
        if (ex * ex + ey * ey <= r * r) Plot(x, y);
      }
  }
  void Arrow(double x0, double y0, double x1, double y1) {
    const double ax = Px(x0), ay = Py(y0), bx = Px(x1), by = Py(y1);
    // The unit vector (ux, uy) points to the tip; the lower bound keeps an arrow of no length from
    // dividing by zero.
    const double len = std::max(std::hypot(bx - ax, by - ay), 1e-9), ux = (bx - ax) / len, uy = (by - ay) / len;
    // The head takes at most 55% of the length, so short arrows keep a shaft. At fine_ 128, "a .4
    // .5 .6 .5" is 17.4 long and gets a head of 9.6, while the long arrow of "Move" stops at 38.4.
    const double head = std::min(len * 0.55, fine_ * 0.3 * std::max(scale_, 0.6));
    // The shaft ends inside the head, 60% of the head's length behind the tip; drawn to the tip,
    // its thick round end would blunt the point.
    Segment(ax, ay, bx - ux * head * 0.6, by - uy * head * 0.6, Stroke());
    // The tip, then the two back corners: a head's length back along the shaft and 0.6 of that to
    // either side, along the perpendicular (-uy, ux).
    FineTriangle(bx, by, bx - ux * head - uy * head * 0.6, by - uy * head + ux * head * 0.6, bx - ux * head + uy * head * 0.6,
                 by - uy * head - ux * head * 0.6);
  }
  void Triangle(double x0, double y0, double x1, double y1, double x2, double y2) {
    FineTriangle(Px(x0), Py(y0), Px(x1), Py(y1), Px(x2), Py(y2));
  }
  void FineTriangle(double ax, double ay, double bx, double by, double cx, double cy) {
    // The sign tells on which side of the line from p to q the point lies; zero means on the line.
    const auto edge = [](double px, double py, double qx, double qy, double x, double y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const double area = edge(ax, ay, bx, by, cx, cy);
    // Corners on one line enclose nothing, and the sign test below would have no direction to go
    // by.
    if (std::abs(area) < 1e-9) return;
    for (int y = int(std::min({ay, by, cy})); y <= int(std::max({ay, by, cy})) + 1; ++y)
      for (int x = int(std::min({ax, bx, cx})); x <= int(std::max({ax, bx, cx})) + 1; ++x) {
        const double px = x + .5, py = y + .5;
        const double e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py), e2 = edge(cx, cy, ax, ay, px, py);
        // The corners may be given in either turning direction, as the sign of the area picks the
        // test. Points on an edge count as inside, so the two halves of the crystal meet without a
        // gap.
        if (area > 0 ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0)) Plot(x, y);
      }
  }
  // The right and bottom ends are left out, so boxes sharing an edge meet without overlapping. The
  // first corner must be the upper left one; with the corners swapped nothing is painted.
  void Rect(double x0, double y0, double x1, double y1) {
    for (int y = int(Py(y0)); y < int(Py(y1)); ++y)
      for (int x = int(Px(x0)); x < int(Px(x1)); ++x) Plot(x, y);
  }
  void Circle(double cx, double cy, double r, bool filled) {
    // The radius is scaled as in Px but without margin or shift, being a length: .36 at fine_ 128
    // gives 31.3. A ring's line lies half inside and half outside this radius, while a disc ends
    // exactly at it.
    const double x0 = Px(cx), y0 = Py(cy), rr = r * 0.68 * scale_ * fine_, w = Stroke();
    for (int y = int(y0 - rr - w); y <= int(y0 + rr + w); ++y)
      for (int x = int(x0 - rr - w); x <= int(x0 + rr + w); ++x) {
        const double d = std::hypot(x + .5 - x0, y + .5 - y0);
        if (filled ? d <= rr : std::abs(d - rr) <= w / 2) Plot(x, y);
      }
  }
  void Not() {
    // Copied before the new layer is added, because that layer then becomes the last one.
    const uint32_t keep = layers_.back().rgb;
    NewLayer(0x1D02020);
    const double s = scale_, x = ox_, y = oy_;
    // The stroke crosses the whole icon even inside a scaled part, so the scale is set aside
    // first: Px, Py and Stroke all read it. It is put back afterwards for the operations that
    // follow.
    scale_ = 1, ox_ = oy_ = 0;
    Segment(Px(.1), Py(.9), Px(.9), Py(.1), Stroke() * 1.2);
    scale_ = s, ox_ = x, oy_ = y;
    // Later shapes return to the former ink and lie above the stroke, instead of joining the red
    // layer.
    NewLayer(keep);
  }
  // A word (or two lines) as large as fits: over the whole icon, or in its lowest third.
  void Word(const std::string& text, bool foot) {
    // Without a face the pictures still come out, only lacking their words.
    if (!face_) return;
    std::vector<std::string> lines;
    std::istringstream parts(text);
    for (std::string line; std::getline(parts, line, '/');) lines.push_back(line);
    if (lines.empty()) return;
    // A foot word may fill the width except for one icon pixel on each side. At fine_ 128 that is
    // 120 wide and 46 high, against 107 by 102 for a word over the whole icon.
    const int roomW = foot ? fine_ - 2 * kFine : int(fine_ * 0.84);
    const int roomH = foot ? int(fine_ * 0.36) : int(fine_ * 0.8);
    std::vector<TTextArt> arts;
    // Tries sizes from the largest downwards: two lines in a height of 102 start at 51. If even
    // size 4 does not fit, the lines of that last attempt are used and Plot cuts off what sticks
    // out.
    for (int px = roomH / int(lines.size()); px >= 4; --px) {
      arts.clear();
      bool fits = true;
      int height = 0;
      for (const std::string& line : lines) {
        arts.push_back(RenderText(face_, px, line));
        fits = fits && arts.back().width <= roomW;
        height += arts.back().height;
      }
      // The height may exceed the room by a third of the size before a smaller one is tried: at
      // size 45 in a room of 46, up to 61 is accepted. The width has no such allowance.
      if (fits && height <= roomH + px / 3) break;
    }
    int total = 0;
    for (const TTextArt& a : arts) total += a.height;
    // A foot word ends 4% above the lower edge, however high it is; other words are centred.
    // Either start may be negative for text that is too large, which Plot's clipping allows for.
    int top = foot ? fine_ - int(fine_ * 0.04) - total : (fine_ - total) / 2;
    for (const TTextArt& a : arts) {
      const int left = (fine_ - a.width) / 2;
      // Text coverage above 100 becomes a full fine pixel and the rest is dropped, since layers
      // hold only 0 or 255 at this stage. The soft edges come from the averaging in Draw.
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
          if (a.cover[size_t(y) * a.width + x] > 100) Plot(left + x, top + y);
      top += a.height;
    }
  }

  // The icon's side in its own pixels and in fine ones; fine_ is also the row length of the layers
  // being drawn.
  int size_, fine_;
  // Borrowed: it is not released here and has to stay valid while drawing.
  FT_Face face_;
  // The current z setting. It affects shapes when they are painted, not those already in a layer.
  double scale_ = 1, ox_ = 0, oy_ = 0;
  // In order of painting and never empty after construction; only the last one receives ink.
  std::vector<TIconLayer> layers_;
};

}  // namespace zktool
