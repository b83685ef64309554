/*
 * Reads the text files that describe the look of the interface and builds controls from them. Each
 * Read function parses text it is handed, and its Load partner picks and fetches the file; results
 * go into the one shared record behind Defs(). Several file names depend on InterfaceLook, so the
 * look has to be set before loading. A dialog template names a picture set, the set lists its
 * parts, sizes.txt gives their sides, and ComputeElementSize and ComposeElementSurface turn these
 * into controls held under a key until released. InitUIDefinitions comes first,
 * ReloadUIDefinitions serves a changed look, and DoneUIDefinitions empties the record.
 */
#include "engine/ui/UUIDefinitions.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/Surfaces.h"
#include "engine/graphics/Tga.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/USkinControls.h"
#include "platform/dialog/Dialog.h"
#include "platform/fs/FileSystem.h"

namespace zk {

TUIDefinitionHooks UIDefinitionHooks;

THookSlots UIDefinitionHookSlots() {
  return {{"forgetGameScreenLook", HookSet(UIDefinitionHooks.forgetGameScreenLook)}};
}

namespace {

// The lists are keyed by text without regard to case, in the order the entries came.
std::string Key(const std::string& s) {
  std::string k = s;
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (auto& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// A list with two views that must stay in step: names holds the spelling and order of first
// arrival, items holds the values under the folded key. Since Put and Clear keep both in step,
// callers may dereference Find for a name taken from names. Map nodes do not move, so a found
// pointer outlives later additions, but not Clear.
template <class T>
struct TKeyedList {
  std::vector<std::string> names;
  std::map<std::string, T> items;
  T* Find(const std::string& name) {
    auto it = items.find(Key(name));
    return it == items.end() ? nullptr : &it->second;
  }
  // Gives back an emptied entry to fill. A repeated name keeps its first place and first spelling
  // and loses its old value, so the last definition in a file wins.
  T& Put(const std::string& name) {
    const std::string k = Key(name);
    if (!items.count(k)) names.push_back(name);
    T& t = items[k];
    t = T{};
    return t;
  }
  void Clear() {
    names.clear();
    items.clear();
  }
};

struct TUIDefs {
  TKeyedList<TUIParamSet> params;
  TKeyedList<TColorParam> colours;
  // Four colours per index in the order of the file's columns, unlike the named colours, which are
  // rotated to put Alien first.
  std::vector<std::array<int32_t, 4>> numbered;
  TKeyedList<std::vector<OElement>> templates;
  TKeyedList<std::vector<TComp>> sets;
  // Width and height by picture name, folded with Key.
  std::map<std::string, std::pair<int, int>> sizes;
  // Live controls by CompositionKey; this key is matched exactly, with case.
  std::map<std::string, std::vector<TImg>> compositions;
  std::unique_ptr<TSurfCache> cache;
  // Corners, horizontal edge, vertical edge and texture, empty until DrawDialogFrame makes them.
  std::array<std::unique_ptr<TSurf>, 4> frames;
};

// Built on first use, so it does not depend on the order in which global objects are initialised.
TUIDefs& Defs() {
  static TUIDefs d;
  return d;
}

// Splits at CR, LF or CRLF and keeps empty lines, since line numbers in errors and the four-line
// blocks of sizes.txt count them. A last line without a break is kept too: "a", CRLF, "b" gives
// two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CRLF is one break; without this step every such line would be followed by an empty one.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Searching backwards from position 0 can match there alone, so the rest of the string is not
// scanned.
bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The whole numbers at the start of a line, as many as asked (0 for those missing), clamped to 32 bits.
std::vector<int32_t> LeadingNumbers(const std::string& line, size_t count) {
  std::vector<int32_t> out(count, 0);
  const char* p = line.c_str();
  for (size_t i = 0; i < count; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    // The first thing that is not a number ends the reading and leaves the remaining zeros: "12
    // abc 7" asked for three gives 12, 0, 0. TLineReader::Numbers raises an error in such a case
    // instead.
    if (end == p) break;
    out[i] = int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    p = end;
  }
  return out;
}

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The first and the last character are dropped.
std::string Unquote(const std::string& s) {
  const std::string t = Trim(s);
  // Whatever the two outer characters are, they go, so the caller must know the text is quoted.
  // Text shorter than two characters gives an empty string.
  return t.size() < 2 ? std::string() : t.substr(1, t.size() - 2);
}

// A cursor over the lines of one file that names the file and the line in its errors.
class TLineReader {
 public:
  TLineReader(const std::string& text, std::string file) : lines_(Lines(text)), file_(std::move(file)) {}
  bool AtEnd() const { return pos_ >= lines_.size(); }
  bool Next(std::string& line) {
    if (AtEnd()) return false;
    line = lines_[pos_++];
    return true;
  }
  std::string Take() {
    std::string line;
    if (!Next(line)) Fail("the file ends too early");
    return line;
  }
  // A line of exactly `count` integers (more are ignored).
  std::vector<int32_t> Numbers(size_t count) {
    const std::string line = Take();
    std::vector<int32_t> out;
    const char* p = line.c_str();
    while (out.size() < count) {
      while (*p == ' ' || *p == '\t' || *p == ',') ++p;
      if (!*p) break;
      char* end = nullptr;
      const long long v = std::strtoll(p, &end, 10);
      // A value outside 32 bits stops the reading just as a word does, so it ends in the error
      // below and is not clamped.
      if (end == p || v < INT32_MIN || v > INT32_MAX) break;
      out.push_back(int32_t(v));
      p = end;
    }
    if (out.size() < count) Fail("expected " + std::to_string(count) + " number(s), found \"" + line + "\"");
    return out;
  }
  // pos_ has already moved past the line last taken, so the zero-based position equals that line's
  // number counted from one: after the first line it is 1.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EUIDefinitionError(file_ + ", line " + std::to_string(pos_) + ": " + what);
  }

 private:
  std::vector<std::string> lines_;
  std::string file_;
  size_t pos_ = 0;
};

std::string LoadText(const std::string& name) {
  auto bytes = GrLoadFile(name);
  if (!bytes) throw EInOutError("File not found: " + name);
  return std::string(bytes->begin(), bytes->end());
}

// GetNationFolder leaves its argument alone for a look outside 0..9, so "Amer" is the fallback.
std::string NationFolder() {
  std::string n = "Amer";
  GetNationFolder(n);
  return n;
}

void SaveText(const std::string& name, const std::string& text) {
  const std::string path = DiskPath(fs::GameFolder() + name);
  // Written whole beside the old file first: a failed write leaves the old definitions.
  if (!WriteDiskFileReplacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    throw EInOutError("Cannot write " + name);
}

// A part without a name counts as a corner: it is drawn once at its picture's size. Any other name
// that fails this test goes to AddStretchPart.
bool IsCorner(const std::string& p) {
  return p.empty() || p == "Left top" || p == "Right top" || p == "Left bottom" || p == "Right bottom";
}
// These four tests overlap on purpose: "Right bottom" is in both the right column and the bottom
// row, so it is shifted along both axes when composed.
bool RightColumn(const std::string& p) { return p == "Right top" || p == "Right middle" || p == "Right bottom"; }
bool BottomRow(const std::string& p) { return p == "Left bottom" || p == "Middle bottom" || p == "Right bottom"; }
bool MiddleColumn(const std::string& p) { return p == "Middle top" || p == "Middle middle" || p == "Middle bottom"; }
bool MiddleRow(const std::string& p) { return p == "Left middle" || p == "Middle middle" || p == "Right middle"; }

// The text styles of the graphics core follow the named colours.
void PublishTextStyles() {
  // Rebuilt from nothing each time, so this must run after any change to the named colours or the
  // graphics core keeps the old ones. Column 0 goes to colour0 and font0, and columns 1 to 3 fill
  // places 0 to 2 of the arrays.
  TextStyles.clear();
  TextStylesFile = UIColorsFile();
  auto& d = Defs();
  for (const auto& name : d.colours.names) {
    const TColorParam& c = *d.colours.Find(name);
    TTextStyle s;
    s.name = name;
    for (int i = 0; i < 3; ++i) {
      s.colours[size_t(i)] = uint32_t(c.Colours[size_t(i) + 1]);
      s.fonts[size_t(i)] = c.Fonts[size_t(i) + 1];
    }
    s.colour0 = uint32_t(c.Colours[0]);
    s.font0 = c.Fonts[0];
    TextStyles.push_back(std::move(s));
  }
}

void FreeParts(std::vector<TImg>& parts) {
  for (auto& p : parts) {
    if (p.Image) p.Image->Free();
    if (p.Text) p.Text->Free();
  }
  parts.clear();
}

// The picture of a part: the look's "edit" folder when the picture exists there.
void LoadPartPicture(TDXImage2* image, const std::string& picture) {
  // GetComponentPart has already adapted the name to the screen; doing it again changes nothing,
  // because a replaced name no longer begins with "1024" unless that is the right prefix. When the
  // file is absent the control is left without a picture.
  const std::string name = ScreenPictureName(picture);
  const std::string file = NationFolder() + "\\edit\\" + name + ".tga";
  if (InterfacePictureThere(file)) image->SetImage(file, 255);
}

TDXImage2* AddCornerPart(TDXControl* parent, int x, int y, const std::string& picture) {
  auto* img = TDXControl::Create<TDXImage2>(parent, x, y, 0, 0, u"Img(" + std::u16string(picture.begin(), picture.end()) + u")");
  LoadPartPicture(img, picture);
  // The control is created with no size because the picture's sides can be asked for once it has
  // been loaded; keep this after LoadPartPicture.
  img->Width = img->PictureWidth();
  img->Height = img->PictureHeight();
  return img;
}

// A width or height of -1 stands for the picture's own side, so an edge can be tiled along one
// axis and keep its thickness on the other.
TDXImage2* AddStretchPart(TDXControl* parent, int x, int y, int width, int height, const std::string& picture) {
  auto* img = TDXControl::Create<TDXImage2>(parent, x, y, 0, 0, u"");
  img->Tiled = true;
  LoadPartPicture(img, picture);
  img->Width = width == -1 ? img->PictureWidth() : width;
  img->Height = height == -1 ? img->PictureHeight() : height;
  return img;
}

}  // namespace

// The record owns the cache, made at the first call. The pointer must not be kept beyond
// DoneUIDefinitions, which destroys it.
TSurfCache* UIPictureCache() {
  auto& d = Defs();
  if (!d.cache) d.cache = std::make_unique<TSurfCache>();
  return d.cache.get();
}

void GetNationFolder(std::string& folder) {
  if (InterfaceLook < 0 || InterfaceLook > 9) return;
  folder = NationFolderOfLook(InterfaceLook);
}

// ---- ui.txt -------------------------------------------------------------------------------

void ReadUIParameters(const std::string& text, const std::string& file) {
  // Adds to the sets already present and does not empty them; InitUIDefinitions and
  // ReloadUIDefinitions clear the list beforehand. A set is a name line, a group count, then for
  // each group its number and a line of four values.
  TLineReader r(text, file);
  std::string line;
  while (r.Next(line)) {
    const std::string name = Trim(line);
    if (name.empty()) continue;
    TUIParamSet& set = Defs().params.Put(name);
    // One group for each look 0..9, all zeros, so a look that the file neither gives nor derives
    // still has four values to read.
    set.Groups.assign(10, std::vector<int32_t>(4, 0));
    const int32_t n = r.Numbers(1)[0];
    if (n < 0 || n > 10) r.Fail("a parameter set holds 0 to 10 groups, not " + std::to_string(n));
    for (int32_t i = 0; i < n; ++i) {
      const int32_t g = r.Numbers(1)[0];
      if (g < 0 || g > 9) r.Fail("group " + std::to_string(g) + " is not a look 0..9");
      set.Groups[size_t(g)] = r.Numbers(4);
      // The groups come in rising order, so a later group overrides what an earlier one copied.
      auto copy = [&](int from, std::initializer_list<int> to) {
        for (int t : to) set.Groups[size_t(t)] = set.Groups[size_t(from)];
      };
      // Looks inherit from a base look. With groups 1, 2 and 4 given, group 1 first fills 2 to 9,
      // group 2 then replaces 5 and 8, and group 4 replaces 5 and 6; look 7 ends with the values
      // of 1, look 8 with those of 2 and look 5 with those of 4. Group 0 neither gives nor
      // receives a copy.
      if (g == 1) copy(1, {2, 3, 4, 5, 6, 7, 8, 9});
      if (g == 2) copy(2, {5, 8});
      if (g == 3) copy(3, {6, 9});
      if (g == 4) copy(4, {5, 6});
      // Marks groups that stood in the file, not inherited ones, so that saving does not write the
      // copies out as if they had been given.
      set.Given[size_t(g)] = true;
    }
    set.Count = n;
  }
}

void LoadUIParameters() { ReadUIParameters(LoadText(kUIParameterFile), kUIParameterFile); }

void SaveUIParameters() {
  std::string out;
  auto& d = Defs();
  for (const auto& name : d.params.names) {
    const TUIParamSet& s = *d.params.Find(name);
    // The count comes from the marks and not from Count, so it agrees with the groups written
    // below even if the file listed one group twice.
    out += name + "\r\n" + std::to_string(std::count(s.Given.begin(), s.Given.end(), true)) + "\r\n";
    for (size_t g = 0; g < 10; ++g) {
      if (!s.Given[g]) continue;
      const auto& v = s.Groups[g];
      out += std::to_string(g) + "\r\n" + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
             std::to_string(v[2]) + " " + std::to_string(v[3]) + "\r\n";
    }
    out += "\r\n";
  }
  SaveText("Interface\\ui.txt", out);
}

// Null for an unknown name. The pointer is valid until the sets are cleared, which a reload does.
const TUIParamSet* FindUIParameter(const std::string& name) { return Defs().params.Find(name); }

const TUIParamSet& GetUIParameter(const std::string& name) {
  if (const TUIParamSet* s = FindUIParameter(name)) return *s;
  // This call has to leave by an exception, as there is no value to return after it.
  RaiseUnknownUIParameter(name);
}

// ---- UIColors.txt -------------------------------------------------------------------------

void ReadUIColors(const std::string& text, const std::string& file) {
  TLineReader r(text, file);
  auto& d = Defs();
  // Empties the numbered table but not the named colours; LoadUIColors clears those before calling
  // here.
  d.numbered.clear();
  // The file must open with 256 lines of four numbers, with no blank line between them: a blank
  // line fails in Numbers. Blank lines are skipped later, between the named colours.
  for (int i = 0; i < 256; ++i) {
    const auto v = r.Numbers(4);
    d.numbered.push_back({v[0], v[1], v[2], v[3]});
  }
  std::string line;
  while (r.Next(line)) {
    const std::string name = Trim(line);
    if (name.empty()) continue;
    TColorParam& c = d.colours.Put(name);
    // The file lists Amer, Rus, Arab, Alien; the record keeps Alien first.
    const auto v = r.Numbers(4);
    // A line "1 2 3 4" is kept as 4, 1, 2, 3. The fonts below are rotated the same way, so one
    // column index serves both, and SaveUIColors has to undo the turn.
    c.Colours = {v[3], v[0], v[1], v[2]};
    std::array<std::string, 4> fonts;
    for (auto& f : fonts) f = Unquote(r.Take());
    c.Fonts = {fonts[3], fonts[0], fonts[1], fonts[2]};
  }
  PublishTextStyles();
}

std::string UIColorsFile() { return JapaneseFlag ? "Interface\\UIColorsJAP.txt" : "Interface\\UIColors.txt"; }

void LoadUIColors() {
  const std::string name = UIColorsFile();
  Defs().colours.Clear();
  ReadUIColors(LoadText(name), name);
}

void SaveUIColors() {
  std::string out;
  auto& d = Defs();
  for (const auto& v : d.numbered)
    out += std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]) +
           "\r\n";
  for (const auto& name : d.colours.names) {
    const TColorParam& c = *d.colours.Find(name);
    out += name + "\r\n" + std::to_string(c.Colours[1]) + " " + std::to_string(c.Colours[2]) + " " +
           std::to_string(c.Colours[3]) + " " + std::to_string(c.Colours[0]) + "\r\n";
    // Columns 1, 2, 3, 0 restore the file's order of Amer, Rus, Arab, Alien, matching the colour
    // line above. The numbered table was never rotated and is written as it stands.
    for (size_t i : {1, 2, 3, 0}) out += "\"" + c.Fonts[i] + "\"\r\n";
    out += "\r\n";
  }
  SaveText("Interface\\UIColors.txt", out);
}

const TColorParam* FindUIColor(const std::string& name) { return Defs().colours.Find(name); }

int32_t GetUIColor(const std::string& name) {
  const TColorParam* c = FindUIColor(name);
  if (!c) throw EUIDefinitionError("Unknown color: \"" + name + "\" in " + UIColorsFile());
  // Looks 1 to 9 share three columns in turn, and look 0 has column 0 to itself. For look 5, (5 -
  // 1) % 3 + 1 is 2, the Rus column; looks 2 and 8 land there too.
  return InterfaceLook == 0 ? c->Colours[0] : c->Colours[size_t((InterfaceLook - 1) % 3 + 1)];
}

const std::vector<std::array<int32_t, 4>>& NumberedUIColors() { return Defs().numbered; }

std::vector<std::string> UIColorNames() { return Defs().colours.names; }

// The column is that of the record, with 0 for Alien. An unknown name or a column outside 0..3 is
// ignored. The change stays in memory until SaveUIColors, but the text styles get it at once.
void SetUIColor(const std::string& name, int column, int32_t colour) {
  TColorParam* c = Defs().colours.Find(name);
  if (!c || column < 0 || column > 3) return;
  c->Colours[size_t(column)] = colour;
  PublishTextStyles();
}

void SetUIColorFont(const std::string& name, int column, const std::string& font) {
  TColorParam* c = Defs().colours.Find(name);
  if (!c || column < 0 || column > 3) return;
  c->Fonts[size_t(column)] = font;
  PublishTextStyles();
}

// The numbered table keeps the file's column order: Amer, Rus, Arab, Alien.
int32_t NumberedUIColor(int index, int column) {
  auto& n = Defs().numbered;
  if (index < 0 || size_t(index) >= n.size() || column < 0 || column > 3) return 0;
  // Callers count columns with Alien as 0, as in TColorParam, and this turns that into the file's
  // order: column 0 reads place 3, column 1 place 0, column 2 place 1. SetNumberedUIColor must use
  // the same formula.
  return n[size_t(index)][size_t((column + 3) % 4)];
}

void SetNumberedUIColor(int index, int column, int32_t colour) {
  auto& n = Defs().numbered;
  if (index < 0 || size_t(index) >= n.size() || column < 0 || column > 3) return;
  n[size_t(index)][size_t((column + 3) % 4)] = colour;
}

// ---- sizes.txt ----------------------------------------------------------------------------

void ReadSizesTxt(const std::string& text, const std::string& file) {
  auto& sizes = Defs().sizes;
  sizes.clear();
  const auto lines = Lines(text);
  // The text after the first "=" is the value; a line without one gives an empty value, which
  // reads as the number 0.
  auto value = [](const std::string& l) {
    const size_t eq = l.find('=');
    return Trim(eq == std::string::npos ? std::string() : l.substr(eq + 1));
  };
  // A picture's side beyond the largest look's screen (a damaged file) is a data error: a frame
  // built from it would stand off the screen.
  // The block's first line names the picture, the next two give its width and height.
  auto side = [&](size_t block, size_t row, int32_t limit) {
    const int32_t v = LeadingNumbers(value(lines[block + row]), 1)[0];
    if (v < 0 || v > limit) {
      // The table is emptied before the error goes out, so no half-read set of sizes remains in
      // use.
      sizes.clear();
      throw EUIDefinitionError(file + ", line " + std::to_string(block + row + 1) + ": the picture size " +
                               std::to_string(v) + " of \"" + value(lines[block]) + "\" is not between 0 and " +
                               std::to_string(limit));
    }
    return v;
  };
  // Blocks are four lines long and the fourth is not read, so the last block may lack it. Three
  // lines with the values Foo, 40 and 20 store 40 by 20 under "foo".
  for (size_t i = 0; i + 2 < lines.size(); i += 4)
    sizes[Key(value(lines[i]))] = {side(i, 1, kLargestLookWidth), side(i, 2, kLargestLookHeight)};
}

void LoadSizesTxt() {
  // Cleared before the file is fetched, so a missing file leaves an empty table and not the sizes
  // of the previous look.
  Defs().sizes.clear();
  const std::string name = "Interface\\" + NationFolder() + "\\edit\\sizes.txt";
  ReadSizesTxt(LoadText(name), name);
}

// A picture that is not listed has size 0 by 0; this is not an error.
void PictureSize(const std::string& picture, int& width, int& height) {
  auto& sizes = Defs().sizes;
  auto it = sizes.find(Key(picture));
  width = it == sizes.end() ? 0 : it->second.first;
  height = it == sizes.end() ? 0 : it->second.second;
}

// ---- UIDlg<nation>.txt --------------------------------------------------------------------

void ReadDialogTemplates(const std::string& text, const std::string& file) {
  auto& templates = Defs().templates;
  templates.Clear();
  // Header, field lines after X Y: repeats read, picture set, width and height, style; option.
  struct TKind {
    const char* header;
    int repeats;  // 0 none, 1 RepeatX, 2 both
    bool set, size, style;
    const char* options[2];
  };
  // The first header that the line begins with wins, so the longer ones must come first: with
  // "[Frame" ahead of "[FrameFlow", a flow would be read as a plain frame and its repeat line
  // taken for the picture set.
  static const TKind kKinds[] = {
      {"[FrameFlow", 2, true, false, false, {"NoCenter", nullptr}},
      {"[Frame", 0, true, false, false, {"NoCenter", nullptr}},
      {"[ButtonFlow", 1, true, false, true, {"NotVisible", "NotEnabled"}},
      {"[Button", 0, true, false, true, {"NotVisible", "NotEnabled"}},
      {"[Scrollbar", 1, true, false, false, {"NotVisible", "NotEnabled"}},
      {"[Checkbox", 0, true, false, true, {"NotVisible", "NotEnabled"}},
      {"[Combobox", 0, true, false, false, {"NotVisible", "NotEnabled"}},
      {"[Area", 0, false, true, false, {"NotVisible", "NotEnabled"}},
      {"[Text", 0, false, true, true, {"NotVisible", "NotEnabled"}},
  };
  const auto lines = Lines(text);
  size_t i = 0;
  auto next = [&](std::string& out) {
    if (i >= lines.size()) return false;
    out = lines[i++];
    return true;
  };
  auto numbers = [](const std::string& l, int32_t& a, int32_t& b) {
    const auto v = LeadingNumbers(l, 2);
    a = v[0], b = v[1];
  };
  // A repeat count beyond any screen (a damaged file) is taken at that limit: a frame makes a
  // picture for every tile.
  auto repeats = [](int32_t& n) { n = std::clamp<int32_t>(n, 0, kLargestLookRepeat); };
  std::string line;
  while (next(line)) {
    if (line.empty() || line.compare(0, 9, "[TEMPLATE") != 0) continue;
    // Drops "[TEMPLATE" with the blank after it, and then the closing bracket: "[TEMPLATE Main]"
    // gives "Main".
    std::string name = line.size() > 10 ? line.substr(10) : std::string();
    if (!name.empty()) name.pop_back();
    std::vector<OElement> elements;
    bool ended = false;
    while (next(line)) {
      if (line == "[end TEMPLATE]") {
        ended = true;
        break;
      }
      const TKind* kind = nullptr;
      for (const auto& k : kKinds)
        if (Starts(line, k.header)) {
          kind = &k;
          break;
        }
      if (!kind) continue;
      OElement e;
      e.Kind = std::string(kind->header + 1);
      // The header and one blank: for "[Button Ok]" that is 7 + 1, leaving "Ok]", from which the
      // bracket is removed below.
      const size_t skip = std::string(kind->header).size() + 1;
      e.ElementName = line.size() > skip ? line.substr(skip) : std::string();
      if (!e.ElementName.empty()) e.ElementName.pop_back();
      std::string field;
      // Running out of lines here leaves ended false, so the template is reported as cut and not
      // stored.
      if (!next(field)) break;
      numbers(field, e.X, e.Y);
      if (kind->repeats == 2 && next(field)) numbers(field, e.RepeatX, e.RepeatY);
      if (kind->repeats == 1 && next(field)) e.RepeatX = LeadingNumbers(field, 1)[0];
      repeats(e.RepeatX);
      repeats(e.RepeatY);
      if (kind->set && next(field)) e.PictureSet = Unquote(field);
      if (kind->size && next(field)) numbers(field, e.Width, e.Height);
      // An area has no style line of its own, so it gets this style; without one
      // ComposeElementSurface would give it no caption.
      if (e.Kind == "Area") e.FontStyle = "Button text";
      if (kind->style && next(field)) e.FontStyle = Unquote(field);
      // Each element has this line, even when it names no option, so it is consumed either way.
      if (next(field)) {
        for (const char* option : kind->options) {
          if (!option || field.find(option) == std::string::npos) continue;
          if (std::string(option) == "NoCenter") e.NoCenter = true;
          if (std::string(option) == "NotVisible") e.NotVisible = true;
          if (std::string(option) == "NotEnabled") e.NotEnabled = true;
          std::string after;
          // An option line is followed by one more line that belongs to it and is skipped here;
          // leaving it would let it be taken for the next header.
          next(after);
          break;
        }
      }
      elements.push_back(std::move(e));
    }
    // A file cut inside a template would leave its dialog without the elements it lays out.
    if (!ended)
      throw EUIDefinitionError((file.empty() ? std::string() : file + ": ") + "the template \"" + name +
                          "\" ends before its [end TEMPLATE]");
    templates.Put(name) = std::move(elements);
  }
}

std::string DialogTemplatesFile() { return "Interface\\UIDlg" + NationFolder() + ".txt"; }

void LoadDialogTemplates() {
  const std::string name = DialogTemplatesFile();
  ReadDialogTemplates(LoadText(name), name);
  // Runs after the new templates are in place, and just for look 0. The hook is optional, so it is
  // tested first.
  if (InterfaceLook == 0 && UIDefinitionHooks.forgetGameScreenLook) UIDefinitionHooks.forgetGameScreenLook();
}

// Null for an unknown template. Loading templates again clears the list and makes the pointer
// invalid.
const std::vector<OElement>* FindTemplate(const std::string& templ) { return Defs().templates.Find(templ); }

void CopyElement(const OElement& from, OElement& to) { to = from; }

// Leaves element as it was when the template or the name is not found, so a caller can fill in
// defaults first. Case is ignored, and the first match wins.
void FindUIElement(const std::string& templ, const std::string& elementName, OElement& element) {
  const auto* list = FindTemplate(templ);
  if (!list) return;
  for (const auto& e : *list)
    if (Key(e.ElementName) == Key(elementName)) {
      CopyElement(e, element);
      return;
    }
}

// ---- UIComp<nation>.txt -------------------------------------------------------------------

void ReadUIComponents(const std::string& text, const std::string& file) {
  auto& sets = Defs().sets;
  sets.Clear();
  TLineReader r(text, file);
  std::string line;
  while (r.Next(line)) {
    if (line.empty() || line.compare(0, 7, "[dialog") != 0) continue;
    std::string name = line.size() > 8 ? line.substr(8) : std::string();
    if (!name.empty()) name.pop_back();
    const auto origin = r.Numbers(2);
    r.Take();  // not used
    std::vector<TComp> items;
    // The end of the file closes a set just as "[end]" does, whereas a file that stops inside an
    // item raises an error through Take or Numbers.
    while (r.Next(line) && line.compare(0, 5, "[end]") != 0) {
      if (line.compare(0, 5, "[item") != 0) continue;
      TComp c;
      c.Picture = Unquote(r.Take());
      const auto xy = r.Numbers(2);
      // Positions are stored relative to the dialog's origin: with origin 100, 50 an item at 130,
      // 60 becomes 30, 10. The subtraction is done in 64 bits because two 32-bit values can differ
      // by more than 32 bits hold.
      c.X = Clamp32(int64_t(xy[0]) - origin[0]);
      c.Y = Clamp32(int64_t(xy[1]) - origin[1]);
      c.Part = Trim(r.Take());
      items.push_back(std::move(c));
    }
    sets.Put(name) = std::move(items);
  }
}

void LoadUIComponents() {
  const std::string name = "Interface\\UIComp" + NationFolder() + ".txt";
  ReadUIComponents(LoadText(name), name);
}

// All three file names come from InterfaceLook through NationFolder, so set the look first.
void LoadLookDefinitions() {
  LoadSizesTxt();
  LoadDialogTemplates();
  LoadUIComponents();
}

bool PictureSetExists(const std::string& set) { return Defs().sets.Find(set) != nullptr; }

int ComponentCount(const std::string& set) {
  const auto* items = Defs().sets.Find(set);
  return items ? int(items->size()) : 0;
}

// "1024Main" becomes "800Main" on a screen 800 wide and "640Main" on one 640 wide; any other width
// keeps "1024". Names without that prefix pass unchanged.
std::string ScreenPictureName(const std::string& picture) {
  if (picture.compare(0, 4, "1024") != 0) return picture;
  const int w = ScreenWidth();
  return (w == 800 ? "800" : w == 640 ? "640" : "1024") + picture.substr(4);
}

void GetComponentPart(const std::string& set, int index, int& x, int& y, int& width, int& height, std::string& part,
                      std::string& picture) {
  const auto* items = Defs().sets.Find(set);
  // An unknown set leaves the outputs untouched, while a bad index in a known set raises an error,
  // so callers loop up to ComponentCount.
  if (!items) return;
  if (index < 0 || index >= int(items->size()))
    throw EToolkitError("Name_of_Comp: " + set + "\rItemIndex: " + std::to_string(index));
  const TComp& c = (*items)[size_t(index)];
  x = c.X;
  y = c.Y;
  part = c.Part;
  // The size is looked up after the name has been adapted to the screen, so it belongs to the
  // picture that will be shown.
  picture = Key(ScreenPictureName(c.Picture));
  PictureSize(picture, width, height);
}

// ---- element size and composition ---------------------------------------------------------

void ComputeElementSize(OElement& e, bool usePartNames) {
  const int count = ComponentCount(e.PictureSet);
  // This also wipes a width and height read from the template, so ComposeElementSurface calls here
  // just for elements whose picture set exists.
  if (count == 0) {
    e.OffsetX = e.OffsetY = e.Width = e.Height = e.TileWidth = e.TileHeight = 0;
    return;
  }
  int64_t minX = INT32_MAX, minY = INT32_MAX, right = int64_t(INT32_MIN) + 1, bottom = int64_t(INT32_MIN) + 1;
  // The largest tile met so far. Parts are taken in the order of the set, so middle parts have to
  // be listed before the right and bottom ones that are shifted by them.
  int64_t tw = 0, th = 0;
  const int64_t rx = e.RepeatX, ry = e.RepeatY;
  for (int i = 0; i < count; ++i) {
    int xi = 0, yi = 0, wi = 0, hi = 0;
    std::string part, picture;
    GetComponentPart(e.PictureSet, i, xi, yi, wi, hi, part, picture);
    const int64_t x = xi, y = yi, w = wi, h = hi;
    if (!usePartNames) part = e.Kind;
    minX = std::min<int64_t>(minX, x);
    minY = std::min<int64_t>(minY, y);
    auto grow = [&](int64_t r, int64_t b) {
      right = std::max(right, r);
      bottom = std::max(bottom, b);
    };
    if (part.empty() || part == "Left top") {
      grow(x + w, y + h);
    } else if (part == "Middle top") {
      tw = std::max<int64_t>(tw, w);
      grow(x + tw * rx, y + h);
    } else if (part == "Right top") {
      // The stored x already allows for one tile, hence rx - 1. With RepeatX 3, a left part at 0,
      // a middle at 10 that is 20 wide and a right at 30 that is 10 wide, the middle reaches 10 +
      // 60 = 70 and the right 30 + 40 + 10 = 80, so the element is 80 wide.
      grow(x + tw * (rx - 1) + w, y + h);
    } else if (part == "Left middle") {
      th = std::max<int64_t>(th, h);
      grow(x + w, y + th * ry);
    } else if (part == "Middle middle") {
      tw = std::max<int64_t>(tw, w);
      th = std::max<int64_t>(th, h);
      grow(x + tw * rx, y + th * ry);
    } else if (part == "Right middle") {
      th = std::max<int64_t>(th, h);
      grow(x + tw * (rx - 1) + w, y + th * ry);
    } else if (part == "Left bottom") {
      grow(x + w, y + th * (ry - 1) + h);
    } else if (part == "Middle bottom") {
      tw = std::max<int64_t>(tw, w);
      grow(x + tw * rx, y + th * (ry - 1) + h);
    } else if (part == "Right bottom") {
      grow(x + tw * (rx - 1) + w, y + th * (ry - 1) + h);
    }
  }
  e.TileWidth = Clamp32(tw);
  e.TileHeight = Clamp32(th);
  e.OffsetX = Clamp32(minX);
  e.OffsetY = Clamp32(minY);
  // If no part had a known position name, right is still at its very low starting value, and the
  // width is 0 instead of a huge negative number.
  e.Width = right < minX ? 0 : Clamp32(right - minX);
  e.Height = bottom < minY ? 0 : Clamp32(bottom - minY);
}

// The element's own name is not part of the key. Two elements with the same picture set and state
// need different sections, or composing the second releases the controls of the first.
std::string CompositionKey(const std::string& section, const OElement& e, const std::string& state) {
  return section + " " + e.PictureSet + " " + state;
}

void ComposeElementSurface(const std::string& section, OElement& e, const std::string& state, bool recomputeSize,
                           bool offsetByPosition, TDXControl* parent, bool usePartNames) {
  const std::string key = CompositionKey(section, e, state);
  // Composing under a key in use replaces what was there; without this the old controls would stay
  // on the parent with no entry left to free them by.
  ReleaseElementSurfaces(key);
  std::vector<TImg> parts;
  if (PictureSetExists(e.PictureSet) && parent) {
    // Without this step the tile sizes and extent already in e are used, so they must have been
    // computed earlier.
    if (recomputeSize) ComputeElementSize(e, true);
    const int count = ComponentCount(e.PictureSet);
    for (int i = 0; i < count; ++i) {
      int x = 0, y = 0, w = 0, h = 0;
      std::string part, picture;
      GetComponentPart(e.PictureSet, i, x, y, w, h, part, picture);
      if (!usePartNames) part = e.Kind;
      int64_t px = x, py = y;
      if (offsetByPosition) px += e.X, py += e.Y;
      // Moves the right column past the extra tiles: with RepeatX 3 and tiles of 20, a part at 30
      // goes to 70. The bottom row moves down in the same way.
      if (RightColumn(part)) px += int64_t(e.TileWidth) * (int64_t(e.RepeatX) - 1);
      if (BottomRow(part)) py += int64_t(e.TileHeight) * (int64_t(e.RepeatY) - 1);
      x = Clamp32(px), y = Clamp32(py);
      // A middle part is one control that tiles its picture over the whole run: 3 tiles of 20 give
      // a width of 60, which ends where the shifted right part begins.
      const int width = MiddleColumn(part) ? Clamp32(int64_t(e.RepeatX) * e.TileWidth) : -1;
      const int height = MiddleRow(part) ? Clamp32(int64_t(e.RepeatY) * e.TileHeight) : -1;
      TImg img;
      img.X = x, img.Y = y, img.Picture = picture;
      img.Image = IsCorner(part) ? AddCornerPart(parent, x, y, picture) : AddStretchPart(parent, x, y, width, height, picture);
      parts.push_back(img);
    }
  }
  // The caption of an element with a text style, centred on it.
  if (!e.FontStyle.empty() && parent) {
    auto* t = TDXControl::Create<TText>(parent, e.Width / 2, e.Height / 2, e.Width, e.Height, u"");
    t->Centered = true;
    if (!e.Caption.empty()) t->Text = e.Caption;
    t->Style = e.FontStyle;
    t->Invalidate();
    TImg img;
    img.X = e.Width / 2, img.Y = e.Height / 2;
    img.Text = t;
    parts.push_back(img);
  }
  // Stored even when empty, as with a null parent, so FindComposition tells an element composed
  // without parts from a key that was never composed.
  Defs().compositions[key] = std::move(parts);
}

const std::vector<TImg>* FindComposition(const std::string& key) {
  auto& c = Defs().compositions;
  auto it = c.find(key);
  return it == c.end() ? nullptr : &it->second;
}

// Each part holds either a picture or a caption, so both pointers are tested. An unknown key does
// nothing.
void ShowElementParts(const std::string& key, bool visible) {
  if (const auto* parts = FindComposition(key))
    for (const auto& p : *parts) {
      if (p.Image) p.Image->SetVisible(visible);
      if (p.Text) p.Text->SetVisible(visible);
    }
}

void MoveElementParts(int left, int top, const std::string& key) {
  if (const auto* parts = FindComposition(key))
    for (const auto& p : *parts) {
      if (p.Image) p.Image->Left = left, p.Image->Top = top;
      if (p.Text) p.Text->Left = left, p.Text->Top = top;
    }
}

void ReleaseElementSurfaces(const std::string& key) {
  auto& c = Defs().compositions;
  auto it = c.find(key);
  if (it == c.end()) return;
  // The parts are moved out before the entry is erased. The key may be a reference into that very
  // entry, as in ReloadUIDefinitions, so it must not be used after the erase.
  std::vector<TImg> parts = std::move(it->second);
  c.erase(it);
  FreeParts(parts);
}

// ---- dialog frames ------------------------------------------------------------------------

void DrawDialogFrame(int look) {
  static const char* kNames[4] = {"DFrameCorners", "DFrameHoriz", "DFrameVert", "DFrameTexture"};
  static const char* kFiles[4] = {"Corners.tga", "Horizontal.tga", "Vertical.tga", "Texture.tga"};
  auto& frames = Defs().frames;
  std::string folder;
  // Any look outside 1..9 takes the frame pictures from the common Dialogs folder.
  if (look >= 1 && look <= 9) folder = NationFolderOfLook(look) + "\\";
  for (int i = 0; i < 4; ++i) {
    // The surfaces are made once and then given new pictures, so pointers from DialogFrameSurface
    // survive a change of look.
    if (!frames[size_t(i)]) frames[size_t(i)] = std::make_unique<TSurf>(kNames[i], nullptr, false);
    frames[size_t(i)]->SetImage(folder + "Dialogs\\" + kFiles[i]);
    frames[size_t(i)]->colorKey = 255;
  }
}

// Null for an index outside 0..3, and also before the first DrawDialogFrame or after
// DoneUIDefinitions.
TSurf* DialogFrameSurface(int index) {
  if (index < 0 || index > 3) return nullptr;
  return Defs().frames[size_t(index)].get();
}

// ---- start-up -----------------------------------------------------------------------------

void ConfirmLongOperation(const std::string&) {
  if (ShowMessageBox("Information", UniToSingleByte(GetText(492)), DialogButtons::OkCancel, DialogIcon::Information) ==
      DialogAnswer::Cancel) {
    // _Exit skips destructors and exit handlers and need not write out buffered files, so the
    // streams are flushed first. Any answer but Cancel returns and lets the work go on.
    std::fflush(nullptr);
    std::_Exit(1);
  }
}

// The handler is set before the first load, so an archive found missing during loading already
// reaches the question. The look is set next because the file names are derived from it.
void InitUIDefinitions() {
  SetMissingArchiveHandler(ConfirmLongOperation);
  InterfaceLook = 1;
  Defs().params.Clear();
  LoadUIParameters();
  LoadUIColors();
  LoadLookDefinitions();
  UIPictureCache();
  // The name is narrowed character by character, which suits plain ASCII names. An unknown name
  // gives the toolkit a null pointer.
  ToolkitHooks.findUIParamSet = [](const std::u16string& name) {
    return FindUIParameter(std::string(name.begin(), name.end()));
  };
}

// Uses the InterfaceLook the caller has set. Releasing erases the entry, so the loop takes the
// first one until none is left instead of iterating. The frame surfaces are not touched;
// DrawDialogFrame has to be called for those.
void ReloadUIDefinitions() {
  auto& d = Defs();
  // Every composed element picture goes; the forms compose theirs again when laid out anew.
  while (!d.compositions.empty()) ReleaseElementSurfaces(d.compositions.begin()->first);
  d.sizes.clear();
  d.params.Clear();
  LoadUIParameters();
  LoadUIColors();
  LoadLookDefinitions();
}

// Call it after the forms are gone: the compositions are dropped here without freeing their
// controls.
void DoneUIDefinitions() {
  SetMissingArchiveHandler(nullptr);
  auto& d = Defs();
  // The composed parts went with their controls (every owner releases its keys when it goes).
  d.compositions.clear();
  // Surfaces and cache are destroyed here, not left to the static record, whose destructor runs at
  // program exit.
  for (auto& f : d.frames) f.reset();
  d.cache.reset();
  d.params.Clear();
  d.colours.Clear();
  d.numbered.clear();
  d.templates.Clear();
  d.sets.Clear();
  d.sizes.clear();
  TextStyles.clear();
}

}  // namespace zk
