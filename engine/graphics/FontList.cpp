/*
 * Finds and loads the fonts of the interface and resolves named text styles to a font and a
 * colour. LoadFonts lists the font folder and loads the five interface fonts; the listed fonts are
 * loaded when GetStyleFont first needs them and then stay in FontsList. The styles must be filled
 * in before a style is looked up. ListUsedFonts resolves the styles named in the dialog templates
 * in the same way, but only to file names.
 */
#include "engine/graphics/FontList.h"
#include "engine/graphics/MissingPictures.h"

#include <algorithm>

#include "engine/foundation/EReadException.h"
#include "platform/fs/FileSystem.h"

namespace zk {

std::vector<TFontListEntry> FontsList;
std::array<std::unique_ptr<TDXFont>, 5> InterfaceFonts;
TFontSettings FontSettings;
int InterfaceLook = 1;
std::vector<TTextStyle> TextStyles;
std::string TextStylesFile;

// Null until LoadFonts has filled the first slot. The font remains owned by InterfaceFonts.
const TDXFont* DefaultFont() { return InterfaceFonts[0].get(); }

void BuildFontList() {
  // Clearing destroys the fonts loaded so far, so pointers from earlier GetStyleFont calls must no
  // longer be used.
  FontsList.clear();
  for (auto& name : GrListFiles("fonts", "*")) FontsList.push_back({name, nullptr});
}

void LoadFontFile(std::unique_ptr<TDXFont>& font, const std::string& name) {
  std::string localised = "fonts\\" + FontSettings.languageFolder + "\\" + name;
  if (!FontSettings.languageFolder.empty()) {
    // The load only tests that the localised file exists; its bytes are dropped and the font is
    // made from the name. Without that file the font of the same name directly under "fonts" is
    // used.
    if (GrLoadFile(localised)) {
      font = std::make_unique<TDXFont>(localised);
      return;
    }
    NoteMissingPicture(localised, EPictureAsk::Probe);
  }
  font = std::make_unique<TDXFont>("fonts\\" + name);
}

void LoadFonts() {
  BuildFontList();
  static const char* kEastAsian[5] = {"fonts\\Arial Unicode MS 12,0", "fonts\\Arial Unicode MS 14,0",
                                      "fonts\\Arial Unicode MS 15,0", "fonts\\Arial Unicode MS 19,0",
                                      "fonts\\Arial Unicode MS 21,0"};
  static const char* kLatin[5] = {"tahoma_bold_10", "tahoma_bold_11", "tahoma_bold_12", "tahoma_bold_13",
                                  "tahoma_bold_20"};
  for (int i = 0; i < 5; ++i) {
    // The East Asian names already contain the folder and skip the language folder lookup.
    if (FontSettings.eastAsian)
      InterfaceFonts[i] = std::make_unique<TDXFont>(kEastAsian[i]);
    else
      LoadFontFile(InterfaceFonts[i], kLatin[i]);
  }
}

namespace {
// An empty name stands for "Button text". The reference points into TextStyles and holds only
// while that list is unchanged.
const TTextStyle& FindStyle(const std::string& styleName) {
  const std::string name = styleName.empty() ? "Button text" : styleName;
  for (const auto& s : TextStyles)
    if (s.name == name) return s;
  throw EDataError("Unknown color: \"" + name + "\"" + (TextStylesFile.empty() ? "" : " in " + TextStylesFile));
}

void StyleChoice(const TTextStyle& s, int look, std::string& font, uint32_t& colour) {
  if (look >= 1) {
    // Looks from 1 up repeat in threes: look 5 gives (5 - 1) % 3 = 1, the second font and colour.
    int k = (look - 1) % 3;
    font = s.fonts[size_t(k)];
    colour = s.colours[size_t(k)];
  } else {
    font = s.font0;
    colour = s.colour0;
  }
}

// A font that is not listed is replaced by the first list entry, so null is returned only for an
// empty list.
TFontListEntry* FindListEntry(const std::string& font) {
  if (FontsList.empty()) return nullptr;
  for (auto& e : FontsList)
    if (e.name == font) return &e;
  return &FontsList.front();
}
}  // namespace

// The colour is set before the font list is searched, so it is valid even when the result is null.
// The list keeps ownership of the font.
const TDXFont* GetStyleFont(const std::string& styleName, uint32_t& colour) {
  const TTextStyle& s = FindStyle(styleName);
  std::string font;
  StyleChoice(s, InterfaceLook, font, colour);
  if (font.empty()) font = "tahoma_bold_10";
  TFontListEntry* e = FindListEntry(font);
  if (!e) return nullptr;
  if (!e->font) LoadFontFile(e->font, e->name);
  return e->font.get();
}

void GetStyleFontName(const std::string& styleName, int look, std::string& fileName) {
  const TTextStyle& s = FindStyle(styleName);
  std::string font;
  uint32_t colour;
  StyleChoice(s, look, font, colour);
  if (font.empty()) font = "ADMUI3Lg10x10";
  TFontListEntry* e = FindListEntry(font);
  // With an empty list the style's own font name is returned unchecked. No font is loaded here.
  fileName = e ? e->name : font;
}

std::string NationFolderOfLook(int look) {
  if (look == 0) return "Alien";
  // Looks 1 to 9 run through the three nations in turn, so 5 gives "Rus". Negative looks give an
  // empty text as well.
  if (look < 1 || look > 9) return "";
  static const char* kNations[3] = {"Amer", "Rus", "Arab"};
  return kNations[(look - 1) % 3];
}

namespace {

// CR, LF and the pair CR LF each end one line. Empty lines are kept because the template reader
// counts lines, but an empty rest after the last line end adds none.
std::vector<std::string> SplitLines(const TFileBytes& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = char(bytes[i]);
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A text given in double quotes: the first and the last character are dropped.
std::string Unquoted(const std::string& s) {
  // The outer characters are dropped without checking that they are quotes; a text shorter than
  // two characters gives an empty one.
  std::string t = Trimmed(s);
  return t.size() < 2 ? std::string() : t.substr(1, t.size() - 2);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The font styles of the template elements that carry a caption, in file order. Each element is
// read as the interface reads it: the X Y line, the kind's field lines, then the option line,
// after which one more line is skipped when it holds an option.
std::vector<std::string> TemplateCaptionStyles(const std::vector<std::string>& lines) {
  // Header, number of field lines before the style line (after X Y).
  struct Kind {
    const char* header;
    int before;
  };
  // The first matching prefix wins, so "[ButtonFlow" must stand before "[Button", which would also
  // match it and take the style one line too early.
  static const Kind kKinds[] = {{"[ButtonFlow", 2}, {"[Button", 1}, {"[Checkbox", 1}, {"[Text", 1}};
  std::vector<std::string> styles;
  size_t i = 0;
  // Both loops share this position, so a line taken as a field is never examined again as a
  // header.
  auto next = [&](std::string& out) {
    if (i >= lines.size()) return false;
    out = lines[i++];
    return true;
  };
  std::string line;
  while (next(line)) {
    if (line.compare(0, 9, "[TEMPLATE") != 0) continue;
    while (next(line) && line != "[end TEMPLATE]") {
      const Kind* kind = nullptr;
      for (const auto& k : kKinds)
        if (StartsWith(line, k.header)) {
          kind = &k;
          break;
        }
      if (!kind) continue;
      std::string field;
      bool complete = next(field);  // X Y
      for (int n = 0; complete && n < kind->before; ++n) complete = next(field);
      // An element cut off by the end of the file adds no style. For "[Button" this read takes the
      // third line after the header: X Y, one field, then the style.
      if (!complete || !next(field)) break;
      styles.push_back(Unquoted(field));
      if (next(field) && (field.find("NotVisible") != std::string::npos || field.find("NotEnabled") != std::string::npos))
        next(field);
    }
  }
  return styles;
}

// A font name that stays inside the font folder.
bool PlainFileName(const std::string& name) {
  // Separators and colons are refused because the name is appended to both the source and the
  // target folder of the copy.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

void ListUsedFonts() { ListUsedFonts("Pouzite fonty.txt", "R:\\Gamedata\\fonts\\"); }

void ListUsedFonts(const std::string& listFile, const std::string& fontFolder) {
  const std::string name = "Interface\\UIDlg" + NationFolderOfLook(InterfaceLook) + ".txt";
  auto bytes = GrLoadFile(name);
  // Thrown before anything is written. An unknown style in the templates also ends the command
  // before the list file is made.
  if (!bytes) throw EInOutError("File not found: " + name);
  std::vector<std::string> fonts;
  for (const auto& style : TemplateCaptionStyles(SplitLines(*bytes)))
    for (int look = 0; look <= 3; ++look) {
      std::string font;
      GetStyleFontName(style, look, font);
      // Keeps the order in which the fonts are first met. Looks 0 to 3 cover font0 and all three
      // fonts of a style.
      if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
    }
  for (const char* f : {"tahoma_bold_10", "tahoma_bold_11", "tahoma_bold_12", "tahoma_bold_13", "tahoma_bold_20"})
    fonts.push_back(f);

  std::string text;
  for (const auto& f : fonts) text += f + "\r\n";
  WriteDiskFile(DiskPath(listFile), reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const std::string folder = fs::AddBackslash(fontFolder);
  // A name that PlainFileName refuses still appears in the list file but is not copied.
  for (const auto& f : fonts)
    if (PlainFileName(f)) fs::CopyFile(folder + f, folder + "pouzite\\" + f);
}

}  // namespace zk
