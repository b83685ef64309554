/*
 * Recolours registered 16-bit palettes by rules read from text profiles. RegisterProfilePalette
 * keeps a copy of the original colours, then the global and the mission profile run over it: a
 * block whose conditions all hold applies its actions to floating-point working colours, which are
 * written back to the lower 256 entries, and the upper 256 are derived from those as a shaded
 * half. ReapplyProfilePalette repeats this from the kept copy after the profiles change. Records
 * point into memory owned by the caller, so a record must be removed before its palette is freed.
 * ParseColourProfile and WriteColourProfile convert profiles from and to text.
 */
#include "engine/render/ColourProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Colors.h"

namespace zk {

std::vector<std::unique_ptr<TProfilePalette>> ProfilePaletteList;
std::unique_ptr<TColourProfile> GlobalColourProfile, MissionColourProfile;

namespace colourprofiles {

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return int(std::nearbyint(v)); }

void ResetWorking(TProfilePalette& r) {
  for (int i = 0; i < 256; ++i) {
    uint8_t cr, cg, cb;
    Color16ToRGB(r.kept[size_t(i)], cr, cg, cb);
    r.working[i][0] = cr;
    r.working[i][1] = cg;
    r.working[i][2] = cb;
  }
}

// The packed result is not read back into working, so a chain of actions does not lose precision
// to the 16-bit format at each step.
void WriteBack(TProfilePalette& r) {
  for (int i = 0; i < 256; ++i) r.palette[i] = RGBFloatToColor16(r.working[i][0], r.working[i][1], r.working[i][2]);
}

// The rounded working value as a channel byte: values outside 0..255 keep their low eight bits.
uint8_t RoundedByte(double v) { return uint8_t(RoundEven(v) & 0xFF); }

bool Holds(const tcolorcom& c, const TProfilePalette& r) {
  bool result = true;
  switch (c.code) {
    case kCondType: result = r.kind == c.n1; break;
    case kCondSubtype: result = r.subKind == c.n1; break;
    case kCondIndex: result = r.index == c.n1; break;
    case kCondInident: result = r.label.find(c.text) != std::string::npos; break;
    case kCondIdent: result = r.label == c.text; break;
    // An unknown condition counts as true, so it does not block its command unless it carries
    // "not".
    default: result = true; break;
  }
  return c.notFlag ? !result : result;
}

void Apply(const tcolorcom& a, TProfilePalette& r) {
  for (int i = 0; i < 256; ++i) {
    double* w = r.working[i];
    switch (a.code) {
      case kActRgb:
        w[0] = w[0] * a.n1 / 100;
        w[1] = w[1] * a.n2 / 100;
        w[2] = w[2] * a.n3 / 100;
        break;
      case kActAll:
        for (int c = 0; c < 3; ++c) w[c] = w[c] * a.n1 / 100;
        break;
      case kActAdd: {
        // The lowest byte is red: 0xFF8000 means red 0, green 128, blue 255. With n1 at 50, a red
        // of 100 becomes (50 * 0 + 50 * 100) / 100 = 50.
        const double colour[3] = {double(a.n2 & 0xFF), double((a.n2 >> 8) & 0xFF), double((a.n2 >> 16) & 0xFF)};
        for (int c = 0; c < 3; ++c) w[c] = (a.n1 * colour[c] + (100 - a.n1) * w[c]) / 100;
        break;
      }
      case kActHue:
      case kActSat: {
        int h, s, v;
        // Hue and saturation work on whole bytes, so fractions are lost here and a channel that
        // earlier actions raised to 300 comes in as 44.
        RGBToHSV(RoundedByte(w[0]), RoundedByte(w[1]), RoundedByte(w[2]), h, s, v);
        // The second modulo handles large negative turns: hue 10 with -400 gives -30 after the
        // first and 330 at the end. Saturation is a percentage of the old value, held within 0 to
        // 100.
        if (a.code == kActHue)
          h = ((h + a.n1 + 360) % 360 + 360) % 360;
        else
          s = a.n1 < 0 ? 0 : std::min(100, RoundEven(double(a.n1) * s / 100));
        uint8_t cr, cg, cb;
        HSVToRGB(h, s, v, cr, cg, cb);
        w[0] = cr;
        w[1] = cg;
        w[2] = cb;
        break;
      }
      case kActContr:
        // Contrast scales the distance from the middle value 128: at 50 percent, 200 becomes 72 /
        // 2 + 128 = 164. Unlike the plain percentages, the result is clamped.
        for (int c = 0; c < 3; ++c)
          w[c] = std::clamp(RoundEven((double(RoundedByte(w[c])) - 128) * a.n1 / 100 + 128), 0, 255);
        break;
      default: break;
    }
  }
  WriteBack(r);
}

void ApplyProfile(const TColourProfile* profile, TProfilePalette& r) {
  if (!profile) return;
  // Blocks run in file order, each on the colours the earlier ones left. A block without
  // conditions applies to every palette.
  for (const auto& block : profile->blocks) {
    if (block.actions.empty()) continue;
    bool all = true;
    for (const auto& c : block.conditions)
      if (!Holds(c, r)) {
        all = false;
        break;
      }
    if (!all) continue;
    for (const auto& a : block.actions) Apply(a, r);
  }
}

void ApplyProfiles(TProfilePalette& r) {
  ApplyProfile(GlobalColourProfile.get(), r);
  ApplyProfile(MissionColourProfile.get(), r);
  // This comes last because the shaded half is computed from the finished lower half. It also runs
  // when no profile is loaded.
  BuildShadedPaletteHalf(r.palette);
}

// Kinds count from 1, and 0 stands for any other word. WordOfKind has the same words one place
// later, so the two tables must change together.
int32_t KindOfWord(const std::string& w) {
  static const char* const kKinds[] = {"terrain", "grass", "tree", "single_tree", "boulder", "human", "vehicle", "building"};
  for (int i = 0; i < 8; ++i)
    if (w == kKinds[i]) return i + 1;
  return 0;
}
const char* WordOfKind(int32_t kind) {
  static const char* const kKinds[] = {"\"\"", "terrain", "grass", "tree", "single_tree", "boulder", "human", "vehicle", "building"};
  return kind >= 0 && kind <= 8 ? kKinds[kind] : kKinds[0];
}

// A text as one word of the file, quoted and escaped as the data-file writer does it.
std::string QuotedIfNeeded(const std::string& text) { return DataWordText(text); }

}  // namespace colourprofiles

// The buffer must hold 512 entries. Red 200, green 100, blue 50 give grey 135, and so 45 + 50, 45
// + 25 and 45 + 12: 95, 70, 57 before packing.
void BuildShadedPaletteHalf(uint16_t* palette) {
  if (!palette) return;
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    Color16ToRGB(palette[i], r, g, b);
    const int grey = (4 * r + 5 * g + b) / 10;
    palette[256 + i] = RGBToColor16Clamped(grey / 3 + r / 4, grey / 3 + g / 4, grey / 3 + b / 4);
  }
}

// Each colour is reduced to its average, as red in the lower half and green in the upper. The
// original colours are overwritten, so a second call would average the red and come out darker.
void MakePlacementPalette(uint16_t* palette) {
  if (!palette) return;
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    Color16ToRGB(palette[i], r, g, b);
    const uint8_t a = uint8_t((r + g + b) / 3);
    palette[256 + i] = RGBToColor16(0, a, 0);
    palette[i] = RGBToColor16(a, 0, 0);
  }
}

void RegisterProfilePalette(uint16_t* palette, int32_t kind, int32_t subKind, const std::string& label, int32_t index) {
  if (!palette) return;
  TProfilePalette* r = nullptr;
  for (auto& reg : ProfilePaletteList)
    if (reg->palette == palette) {
      r = reg.get();
      break;
    }
  if (!r) {
    ProfilePaletteList.push_back(std::make_unique<TProfilePalette>());
    r = ProfilePaletteList.back().get();
    r->palette = palette;
  }
  // The present content becomes the original, so the palette must hold its unchanged colours at
  // this point, also when a known pointer is registered again with new data.
  r->kept.assign(palette, palette + kPaletteEntries);
  colourprofiles::ResetWorking(*r);
  r->kind = kind;
  r->subKind = subKind;
  r->index = index;
  r->label = label.substr(0, 40);
  // The conditions read kind, subKind, index and label, so these must be set before the profiles
  // run.
  colourprofiles::ApplyProfiles(*r);
}

void FreeRegisteredPalette(TPalette16& palette) {
  if (palette.empty()) return;
  // The address is taken while the data still exists, and the record goes before the memory does;
  // otherwise a later reapply would write to freed memory.
  const uint16_t* p = palette.data();
  std::erase_if(ProfilePaletteList, [p](const std::unique_ptr<TProfilePalette>& r) { return r->palette == p; });
  palette.clear();
  palette.shrink_to_fit();
}

void ForgetProfilePalette(const uint16_t* palette) {
  std::erase_if(ProfilePaletteList, [palette](const std::unique_ptr<TProfilePalette>& r) { return r->palette == palette; });
}

// Both halves return to the original, but the record stays, so a later reapply colours the palette
// again.
void RestoreProfilePalette(uint16_t* palette) {
  for (auto& r : ProfilePaletteList)
    if (r->palette == palette) {
      std::copy(r->kept.begin(), r->kept.end(), palette);
      colourprofiles::ResetWorking(*r);
    }
}

// The number is a position in ProfilePaletteList and shifts down when an earlier record is erased.
void ReapplyProfilePalette(size_t registration) {
  if (registration >= ProfilePaletteList.size()) return;
  TProfilePalette& r = *ProfilePaletteList[registration];
  colourprofiles::ResetWorking(r);
  // A palette that no block matches is never written back, so without this copy it would keep the
  // colours of the former profile. ApplyProfiles rebuilds the upper half.
  std::copy(r.kept.begin(), r.kept.begin() + 256, r.palette);
  colourprofiles::ApplyProfiles(r);
}

std::unique_ptr<TColourProfile> ParseColourProfile(const std::string& bytes, const std::string& fileName) {
  tsoubor f;
  OpenDataBuffer(f, bytes, fileName);
  auto profile = std::make_unique<TColourProfile>();
  // Commands before the first "new" need a block to go into. A text without "begin" returns just
  // this empty one.
  profile->blocks.emplace_back();
  std::string w = ReadDataWord(f);
  while (!IsEndWord(w) && w != "begin") w = ReadDataWord(f);
  if (IsEndWord(w)) return profile;
  for (w = ReadDataWord(f); !IsEndWord(w) && w != "end"; w = ReadDataWord(f)) {
    if (w == "new") {
      profile->blocks.emplace_back();
    } else if (w == "?" || w == "!") {
      const bool condition = w == "?";
      tcolorcom c;
      std::string key = ReadDataWord(f);
      // Only conditions take "not"; after "!" it is an unknown keyword.
      while (condition && key == "not") {
        // Repeated "not" words do not cancel each other; the flag stays set.
        c.notFlag = true;
        key = ReadDataWord(f);
      }
      if (condition) {
        if (key == "type") {
          c.code = kCondType;
          c.n1 = colourprofiles::KindOfWord(ReadDataWord(f));
        } else if (key == "subtype" || key == "index") {
          c.code = key == "subtype" ? kCondSubtype : kCondIndex;
          c.n1 = ReadDataInt(f);
        } else if (key == "inident" || key == "ident") {
          c.code = key == "inident" ? kCondInident : kCondIdent;
          c.text = ReadDataWord(f);
        }
        // A condition with an unknown keyword is still stored, with its initial code. Its
        // parameters are not read here, and the main loop skips them as unknown words.
        profile->blocks.back().conditions.push_back(c);
      } else {
        if (key == "rgb") {
          c.code = kActRgb;
          c.n1 = ReadDataInt(f);
          c.n2 = ReadDataInt(f);
          c.n3 = ReadDataInt(f);
        } else if (key == "all" || key == "hue" || key == "sat" || key == "contr") {
          c.code = key == "all" ? kActAll : key == "hue" ? kActHue : key == "sat" ? kActSat : kActContr;
          c.n1 = ReadDataInt(f);
        } else if (key == "add") {
          c.code = kActAdd;
          c.n1 = ReadDataInt(f);
          c.n2 = ReadDataHex(f);
        }
        profile->blocks.back().actions.push_back(c);
      }
    }
  }
  return profile;
}

std::unique_ptr<TColourProfile> LoadColourProfile(const std::string& fileName) {
  tsoubor f;
  OpenDataFile(f, fileName);
  // A missing file gives null, which ApplyProfile takes as nothing to do.
  if (f.Missing) return nullptr;
  return ParseColourProfile(f.Data, fileName);
}

// Palettes already registered keep their colours until ReapplyProfilePalette is called for them.
void LoadColourProfiles(const std::string& missionProfile) {
  GlobalColourProfile = LoadColourProfile("data\\GlobalColorProfile\\colors.txt");
  MissionColourProfile = LoadColourProfile(missionProfile);
}

void FreeColourProfiles() {
  GlobalColourProfile.reset();
  MissionColourProfile.reset();
}

std::string WriteColourProfile(const TColourProfile& profile) {
  namespace cp = colourprofiles;
  std::string out = "begin\n";
  bool first = true;
  for (const auto& block : profile.blocks) {
    // Every command after the first starts with "new", also after an empty first one (which
    // the reader makes anyway), so that no command merges into another.
    const bool firstCommand = first;
    first = false;
    if (block.conditions.empty() && block.actions.empty()) continue;
    if (!firstCommand) out += "new\n";
    // A command's conditions are kept while it has no actions yet (the game skips such a
    // command); an unknown keyword is written as an empty word, so that it reads back as one.
    for (const auto& c : block.conditions) {
      out += "?";
      if (c.notFlag) out += " not";
      switch (c.code) {
        case kCondType: out += std::string(" type ") + cp::WordOfKind(c.n1); break;
        case kCondSubtype: out += " subtype " + std::to_string(c.n1); break;
        case kCondIndex: out += " index " + std::to_string(c.n1); break;
        case kCondInident: out += " inident " + cp::QuotedIfNeeded(c.text); break;
        case kCondIdent: out += " ident " + cp::QuotedIfNeeded(c.text); break;
        default: out += " \"\""; break;
      }
      out += "\n";
    }
    for (const auto& a : block.actions) {
      out += " !";
      switch (a.code) {
        case kActRgb: out += " rgb " + std::to_string(a.n1) + " " + std::to_string(a.n2) + " " + std::to_string(a.n3); break;
        case kActAll: out += " all " + std::to_string(a.n1); break;
        case kActHue: out += " hue " + std::to_string(a.n1); break;
        case kActSat: out += " sat " + std::to_string(a.n1); break;
        case kActContr: out += " contr " + std::to_string(a.n1); break;
        case kActAdd: {
          char hex[16];
          // Padded to six digits, so 0x80FF is written as 0080FF; the buffer also has room for the
          // eight digits of a full 32-bit value.
          std::snprintf(hex, sizeof hex, "%06X", uint32_t(a.n2));
          out += " add " + std::to_string(a.n1) + " " + hex;
          break;
        }
        default: out += " \"\""; break;
      }
      out += "\n";
    }
  }
  return out + "end\n";
}

}  // namespace zk
