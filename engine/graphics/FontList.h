// The list of font files with lazily loaded fonts, the five interface fonts, and the named text
// styles that give a font and a colour per interface look.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/PFonts.h"

namespace zk {

struct TFontListEntry {
  std::string name;
  std::unique_ptr<TDXFont> font;
};
extern std::vector<TFontListEntry> FontsList;

// The interface fonts; the first is the default font of surfaces and text.
extern std::array<std::unique_ptr<TDXFont>, 5> InterfaceFonts;
const TDXFont* DefaultFont();

// Language settings that choose font files (start-up fills them).
struct TFontSettings {
  std::string languageFolder;
  bool eastAsian = false;
};
extern TFontSettings FontSettings;

// The current interface look (1 at start; the interface changes it).
extern int InterfaceLook;

struct TTextStyle {
  std::string name;
  std::array<uint32_t, 3> colours{};
  std::array<std::string, 3> fonts;
  uint32_t colour0 = 0;  // used when the look is 0
  std::string font0;
};
// The styles of the interface definitions (the interface start-up fills the list).
extern std::vector<TTextStyle> TextStyles;
// The definition file the styles came from, named by the error of an unknown style.
extern std::string TextStylesFile;

void LoadFonts();
void BuildFontList();
void LoadFontFile(std::unique_ptr<TDXFont>& font, const std::string& name);
// Throws EDataError "Unknown color: "<name>" in " and TextStylesFile for an unknown style.
const TDXFont* GetStyleFont(const std::string& styleName, uint32_t& colour);
void GetStyleFontName(const std::string& styleName, int look, std::string& fileName);

// The interface folder of a look ("Alien", "Amer", "Rus", "Arab"), which is also the suffix of the
// look's dialog templates; empty for a look above 9.
std::string NationFolderOfLook(int look);

// Developer command: writes the names of the fonts that the dialog templates of the current look
// use (through their text styles, looks 0 to 3) and the five interface fonts to "Pouzite fonty.txt"
// in the current folder, one a line, and copies each named font file from the developers' font
// folder "R:\Gamedata\fonts\" into its "pouzite\" subfolder. Throws EInOutError when the
// templates are missing.
void ListUsedFonts();
// The same with the list file and the font folder given (the copies go to its "pouzite" subfolder).
void ListUsedFonts(const std::string& listFile, const std::string& fontFolder);

}  // namespace zk
