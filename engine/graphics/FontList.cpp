#include "engine/graphics/FontList.h"

namespace zk {

std::vector<TFontListEntry> FontsList;
std::array<std::unique_ptr<TDXFont>, 5> InterfaceFonts;
TFontSettings FontSettings;
int InterfaceLook = 1;
std::vector<TTextStyle> TextStyles;

const TDXFont* DefaultFont() { return InterfaceFonts[0].get(); }

void BuildFontList() {
  FontsList.clear();
  for (auto& name : GameListFiles("fonts", "*")) FontsList.push_back({name, nullptr});
}

void LoadFontFile(std::unique_ptr<TDXFont>& font, const std::string& name) {
  std::string localised = "fonts\\" + FontSettings.languageFolder + "\\" + name;
  if (!FontSettings.languageFolder.empty() && GameLoadFile(localised))
    font = std::make_unique<TDXFont>(localised);
  else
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
    if (FontSettings.eastAsian)
      InterfaceFonts[i] = std::make_unique<TDXFont>(kEastAsian[i]);
    else
      LoadFontFile(InterfaceFonts[i], kLatin[i]);
  }
}

namespace {
const TTextStyle& FindStyle(const std::string& styleName) {
  const std::string name = styleName.empty() ? "Button text" : styleName;
  for (const auto& s : TextStyles)
    if (s.name == name) return s;
  throw std::runtime_error("Unknown color: \"" + name + "\"");
}

void StyleChoice(const TTextStyle& s, int look, std::string& font, uint32_t& colour) {
  if (look >= 1) {
    int k = (look - 1) % 3;
    font = s.fonts[size_t(k)];
    colour = s.colours[size_t(k)];
  } else {
    font = s.font0;
    colour = s.colour0;
  }
}

TFontListEntry* FindListEntry(const std::string& font) {
  if (FontsList.empty()) return nullptr;
  for (auto& e : FontsList)
    if (e.name == font) return &e;
  return &FontsList.front();
}
}  // namespace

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
  fileName = e ? e->name : font;
}

}  // namespace zk
