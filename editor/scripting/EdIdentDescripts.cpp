/*
 * Keeps a list of script identifiers, each with a kind, a description and notes, stores it in two
 * binary files, and supplies the texts that present identifiers to the user. The list, entries_,
 * is written by two template functions through a sink, which is either a string in memory or an
 * open file. Loading goes the other way: LoadFromFiles checks and reads both files, and
 * ParseImages joins the notes to the descriptions by name. The free functions below the class do
 * not touch the list: one turns RTF into HTML, the others look names up in the script engine's
 * tables of functions, events, variables and constants.
 */
#include "editor/scripting/EdIdentDescripts.h"

#include "editor/map/EdMissionFolder.h"
#include "editor/scripting/FileWriteHelpers.h"
#include "engine/foundation/EReadException.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptNames.h"
#include "platform/fs/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace zk::ed {
namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep bytes above 127 from reaching tolower as negative numbers, which it does not allow.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

// Low byte first: 0x1234 is stored as 34 12, the order in which TReader::Word reads it.
void PutWord(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}

// The files are written through a sink: the bytes of an image in memory, or the file write
// helpers on an open file. A text of 32768 bytes or more has the length -1 and then its 32-bit
// length, which the plain 16-bit length could not hold.
struct TImageSink {
  std::string out;
  bool Word(uint16_t v) {
    PutWord(out, v);
    return true;
  }
  bool Byte(uint8_t v) {
    out += char(v);
    return true;
  }
  bool String(const std::string& text) {
    if (text.size() <= 32767) {
      PutWord(out, uint16_t(text.size()));
    } else {
      // A text of 70000 bytes (0x11170) gets the words FFFF, 1170 and 0001 ahead of its bytes.
      PutWord(out, 0xFFFF);
      const auto n = uint32_t(text.size());
      PutWord(out, uint16_t(n));
      PutWord(out, uint16_t(n >> 16));
    }
    out += text;
    return true;
  }
};

// Has the same three methods as TImageSink, so the Put functions take either. A false result makes
// them stop at once.
struct TFileSink {
  int fd = -1;
  int64_t total = 0;
  bool Word(uint16_t v) { return !AddWriteResult(total, FileWriteWord(fd, v)); }
  bool Byte(uint8_t v) { return !AddWriteResult(total, FileWriteByte(fd, v)); }
  bool String(const std::string& text) {
    // Short texts go to the helper whole; a long one gets the marker and both halves of its length
    // here, low half first, then its bytes one by one.
    if (text.size() <= 32767) return !AddWriteResult(total, FileWriteString(fd, text));
    const auto n = uint32_t(text.size());
    if (!Word(0xFFFF) || !Word(uint16_t(n)) || !Word(uint16_t(n >> 16))) return false;
    for (char c : text)
      if (!Byte(uint8_t(c))) return false;
    return true;
  }
};

// The count is a 16-bit field: entries past 65535 are not written.
template <typename Sink>
bool PutDescriptions(const std::vector<TDescript>& entries, Sink& sink) {
  const size_t n = std::min<size_t>(entries.size(), 65535);
  if (!sink.Word(uint16_t(n))) return false;
  for (size_t i = 0; i < n; ++i)
    if (!sink.String(entries[i].name) || !sink.String(entries[i].description) || !sink.Byte(entries[i].kind))
      return false;
  return true;
}

// Names are written again beside the notes because ParseImages matches by name, not by position.
// Entries without notes are written too.
template <typename Sink>
bool PutNotes(const std::vector<TDescript>& entries, Sink& sink) {
  const size_t n = std::min<size_t>(entries.size(), 65535);
  if (!sink.Word(uint16_t(n))) return false;
  for (size_t i = 0; i < n; ++i)
    if (!sink.String(entries[i].name) || !sink.String(entries[i].notes)) return false;
  return true;
}

// Writes path + ".tmp" with the helpers and puts it in the file's place; on any failure the
// temporary file is removed, the file stays as it was and EInOutError names it.
template <typename Put>
void WriteThroughTemporary(const std::string& path, Put&& put) {
  const std::string temp = path + ".tmp";
  TFileSink sink;
  sink.fd = ::open(fs::NativePath(temp).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The data is forced to disk before the rename, so that the file's place is not taken by one
  // whose contents have not arrived yet.
  bool ok = sink.fd >= 0 && put(sink) && ::fsync(sink.fd) == 0;
  // Closes the file after a failed write as well, and counts a failing close as a failed write.
  if (sink.fd >= 0 && ::close(sink.fd) != 0) ok = false;
  // The rename is not tried unless everything before it succeeded.
  if (!ok || !fs::RenameReplace(temp, path)) {
    fs::RemoveFile(temp);
    throw EInOutError("Cannot write to file " + path);
  }
}

// Reads forward through a string that it only refers to, so the string must outlive the reader.
// Each read checks what is left before it moves, so p_ never passes the end and the subtraction
// b_.size() - p_ cannot wrap around.
class TReader {
 public:
  explicit TReader(const std::string& bytes) : b_(bytes) {}
  bool Word(uint16_t& v) {
    if (b_.size() - p_ < 2) return false;
    v = uint16_t(uint8_t(b_[p_]) | (uint8_t(b_[p_ + 1]) << 8));
    p_ += 2;
    return true;
  }
  bool Byte(uint8_t& v) {
    if (p_ >= b_.size()) return false;
    v = uint8_t(b_[p_++]);
    return true;
  }
  bool String(std::string& s) {
    uint16_t w = 0;
    if (!Word(w)) return false;
    size_t n = w;
    if (w == 0xFFFF) {
      uint32_t big = 0;
      // Four bytes, lowest first, give the same number as the two words that the sinks write, low
      // half first.
      for (int i = 0; i < 4; ++i) {
        uint8_t c = 0;
        if (!Byte(c)) return false;
        big |= uint32_t(c) << (8 * i);
      }
      n = big;
    } else if (w > 32767) {
      // Lengths from 32768 to 65534 are not written in the short form, so they mean damage.
      return false;
    }
    // Checked before the copy: a damaged length of up to 4 GB is refused instead of being read.
    if (b_.size() - p_ < n) return false;
    s.assign(b_, p_, n);
    p_ += n;
    return true;
  }

 private:
  const std::string& b_;
  size_t p_ = 0;
};

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(fs::NativePath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// Gives the word for one letter of a function's signature, or null for an unknown letter, which
// IdentUsageLine then shows as it is.
const char* TypeName(char letter) {
  switch (letter) {
    case '-': return "Varible";
    case 'b': return "Boolean";
    case 'i': return "Integer";
    case 'l': return "List";
    case 's': return "String";
    default: return nullptr;
  }
}

}  // namespace

// Goes through the list from the front, ignoring case; -1 when the name is not there.
int TIdentDescripts::FindIndex(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameName(entries_[i].name, name)) return int(i);
  return -1;
}

// The kind is used for a new entry only; an existing one keeps its own.
int TIdentDescripts::FindOrAdd(const std::string& name, uint8_t kind) {
  const int at = FindIndex(name);
  if (at >= 0) return at;
  entries_.push_back(TDescript{name, {}, {}, kind});
  return int(entries_.size()) - 1;
}

std::string TIdentDescripts::DescriptionsImage() const {
  // The result of the Put function is not looked at, since no method of this sink returns false.
  TImageSink sink;
  PutDescriptions(entries_, sink);
  return sink.out;
}

std::string TIdentDescripts::NotesImage() const {
  TImageSink sink;
  PutNotes(entries_, sink);
  return sink.out;
}

// Both images are read into local lists first. Damaged descriptions therefore leave entries_
// untouched, while damaged notes still replace it and return false. Bytes behind the last counted
// entry are not looked at.
bool TIdentDescripts::ParseImages(const std::string& descriptions, const std::string& notes, std::string* error) {
  auto fail = [error](const char* file) {
    if (error) *error = std::string("The file ") + file + " is damaged";
    return false;
  };
  std::vector<TDescript> read;
  TReader d(descriptions);
  uint16_t count = 0;
  if (!d.Word(count)) return fail("IdentDescripts.dat");
  for (uint16_t i = 0; i < count; ++i) {
    TDescript e;
    if (!d.String(e.name) || !d.String(e.description) || !d.Byte(e.kind)) return fail("IdentDescripts.dat");
    // A name is one entry: a repeated one would take no notes and lose the first one's.
    const bool repeated = std::any_of(read.begin(), read.end(), [&e](const TDescript& x) { return SameName(x.name, e.name); });
    if (!repeated) read.push_back(std::move(e));
  }
  TReader r(notes);
  uint16_t pairs = 0;
  std::vector<std::pair<std::string, std::string>> noted;
  bool notesRead = r.Word(pairs);
  // The first pair that cannot be read ends the loop and makes all notes count as damaged, also
  // those already read.
  for (uint16_t i = 0; notesRead && i < pairs; ++i) {
    std::string name, text;
    notesRead = r.String(name) && r.String(text);
    if (notesRead) noted.emplace_back(std::move(name), std::move(text));
  }
  entries_ = std::move(read);
  // Damaged notes: the intact descriptions are held (without notes).
  if (!notesRead) return fail("IdentNotes.dat");
  // Notes for a name without an entry are dropped; if a name comes twice, the later notes win.
  for (auto& [name, text] : noted) {
    const int at = FindIndex(name);
    if (at >= 0) entries_[size_t(at)].notes = std::move(text);
  }
  return true;
}

// True with entries_ unchanged when neither file exists. False always comes with a reason in
// error, if the caller gave one.
bool TIdentDescripts::LoadFromFiles(const std::string& descriptionsFile, const std::string& notesFile, std::string* error) {
  // No store yet: there is nothing to lose.
  const auto present = [](const std::string& path) { return fs::FileExists(path) || fs::DirExists(path); };
  if (!present(descriptionsFile) && !present(notesFile)) return true;
  const auto refuse = [error](const std::string& why) {
    if (error) *error = why + ". The identifier store is not written while it could not be read: its files stay as they are.";
    return false;
  };
  for (const std::string* file : {&descriptionsFile, &notesFile})
    if (fs::DirExists(*file)) return refuse("The file " + *file + " is a folder");
  // Notes without their descriptions would be lost by the next write: their names have no entry.
  if (!fs::FileExists(descriptionsFile)) return refuse("The file " + descriptionsFile + " is missing beside " + notesFile);
  // For a missing notes file n becomes two zero bytes, which is a count of 0, so ParseImages reads
  // it as an empty list.
  std::string d, n;
  if (!ReadFile(descriptionsFile, d)) return refuse("Cannot read " + descriptionsFile);
  // Descriptions without notes: the notes are none yet.
  if (!fs::FileExists(notesFile)) n.assign(2, '\0');
  else if (!ReadFile(notesFile, n)) return refuse("Cannot read " + notesFile);
  // The text put in here also decides which file is kept aside: it is searched for the notes
  // file's name, so that name must stay the same in ParseImages and below.
  std::string why;
  if (ParseImages(d, n, &why)) return true;
  // The store that could not be read is kept aside beside itself, as it was.
  const bool notesDamaged = why.find("IdentNotes.dat") != std::string::npos;
  const std::string& damaged = notesDamaged ? notesFile : descriptionsFile;
  const std::string aside = damaged + ".damaged";
  std::string keptAs = " (kept as " + aside + ")";
  // Failing to keep the copy must not hide the real error, so it only changes the message.
  try {
    // Writes the bytes already read to a second file; the damaged one is not touched.
    WriteFileReplacing(aside, notesDamaged ? n : d);
  } catch (const std::exception&) {
    keptAs = " (it could not be kept aside)";
  }
  if (error)
    *error = why + keptAs + ". The identifier store is not written while it could not be read: its files stay as they are.";
  return false;
}

// Each file is replaced on its own. If the second write throws, the first file is already new, and
// the old notes still find their entries by name.
void TIdentDescripts::SaveToFiles(const std::string& descriptionsFile, const std::string& notesFile) const {
  WriteThroughTemporary(descriptionsFile, [this](TFileSink& sink) { return PutDescriptions(entries_, sink); });
  WriteThroughTemporary(notesFile, [this](TFileSink& sink) { return PutNotes(entries_, sink); });
}

// With position 0, rfind can match only at the very start, so the rest of the text is not
// searched.
bool IsRtfText(const std::string& text) { return text.rfind("{\\rtf", 0) == 0; }

// Works in one pass. Characters of one look gather in run, flush wraps them in tags and moves them
// to para, and endParagraph moves para to out. From "{\rtf1 a\b b\par}" comes one paragraph with a
// plain and b bold: the b arrives with a new look, so the a is flushed first.
std::string RtfToHtml(const std::string& rtf) {
  // The state of one brace group. An opening brace copies the enclosing state, and the closing
  // brace drops the copy, so changes of look, and skipping, end with their group.
  struct TGroup {
    bool skip = false, fontTable = false, bold = false, italic = false, underline = false;
    int font = -1, size = 0;  // a font of the font table; the size in half points (0: the editor's)
    bool SameLook(const TGroup& o) const {
      return bold == o.bold && italic == o.italic && underline == o.underline && font == o.font && size == o.size;
    }
  };
  // The outermost state is there from the start and is never popped, so groups.back() is valid
  // even for text without braces.
  std::vector<TGroup> groups(1);
  std::map<int, std::string> fonts;
  int tableFont = 0;
  std::string tableName;
  std::string out, para, run;
  int align = 0;  // 0 left, 1 centred, 2 right
  bool bullet = false;
  // The look of the characters now in run, which may lag behind that of the current group until
  // more text comes.
  TGroup shown;
  const auto escaped = [](char c) -> std::string {
    switch (c) {
      case '<': return "&lt;";
      case '>': return "&gt;";
      case '&': return "&amp;";
      default: return std::string(1, c);
    }
  };
  // Text of one look goes out in its own tags.
  const auto flush = [&] {
    if (run.empty()) return;
    std::string open, close;
    if (shown.font >= 0 || shown.size > 0) {
      std::string style;
      if (const auto f = fonts.find(shown.font); f != fonts.end()) style += "font-family:'" + f->second + "'; ";
      // Sizes are in half points: 21 gives 10.5pt.
      if (shown.size > 0) style += "font-size:" + std::to_string(shown.size / 2) + (shown.size % 2 ? ".5" : "") + "pt; ";
      // Cuts the "; " that each style part ends with. A font number missing from the table adds no
      // part, so the style can be empty and no span is made.
      if (!style.empty()) style.resize(style.size() - 2), open += "<span style=\"" + style + "\">", close = "</span>";
    }
    // Opening tags are added at the end and closing ones at the front, so they nest properly.
    if (shown.bold) open += "<b>", close = "</b>" + close;
    if (shown.italic) open += "<i>", close = "</i>" + close;
    if (shown.underline) open += "<u>", close = "</u>" + close;
    para += open + run + close;
    run.clear();
  };
  // A paragraph goes out with its alignment, in a bullet list when it has a bullet.
  const auto endParagraph = [&] {
    // The last run must reach para before the paragraph is put together. Alignment and bullet are
    // not reset here: they hold for the next paragraph until a control word changes them.
    flush();
    const std::string aligned = align == 1 ? " align=\"center\"" : align == 2 ? " align=\"right\"" : "";
    if (bullet) out += "<ul style=\"margin-top:0; margin-bottom:0\"><li" + aligned + ">" + para + "</li></ul>";
    else out += "<p style=\"margin:0\"" + aligned + ">" + para + "</p>";
    para.clear();
  };
  // Takes finished HTML, so callers escape plain characters first.
  const auto put = [&](const std::string& html) {
    const TGroup& g = groups.back();
    if (g.skip) return;
    if (g.fontTable) {
      // "{\f1\fnil Name;}": the font's name up to its semicolon.
      if (html == ";") fonts[tableFont] = tableName, tableName.clear();
      else tableName += html;
      return;
    }
    // A change of look takes effect when text arrives, so control words with no text after them
    // leave no empty tags.
    if (!g.SameLook(shown)) {
      flush();
      shown = g;
    }
    run += html;
  };
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      // The tests below look ahead at the group's first control word, which is then parsed as
      // usual, already under the new flags.
      groups.push_back(groups.back());
      // Destinations that hold no text of the document (colours, styles, ...); the font table
      // gives the fonts their names; a bullet's own text marks its paragraph.
      if (rtf.compare(i + 1, 2, "\\*") == 0) groups.back().skip = true;
      for (const char* d : {"\\colortbl", "\\stylesheet", "\\info", "\\pict", "\\header", "\\footer"})
        if (rtf.compare(i + 1, std::char_traits<char>::length(d), d) == 0) groups.back().skip = true;
      if (rtf.compare(i + 1, 8, "\\fonttbl") == 0) groups.back().fontTable = true;
      if (rtf.compare(i + 1, 7, "\\pntext") == 0) groups.back().skip = true, bullet = true;
    } else if (c == '}') {
      // A surplus closing brace is ignored instead of emptying the stack.
      if (groups.size() > 1) groups.pop_back();
    } else if (c == '\\') {
      if (i + 1 >= rtf.size()) break;
      const char n = rtf[i + 1];
      if (n == '\\' || n == '{' || n == '}') {
        put(escaped(n));
        ++i;
      } else if (n == '\'') {
        const std::string hex = rtf.substr(i + 2, 2);
        char* end = nullptr;
        const long v = std::strtol(hex.c_str(), &end, 16);
        if (hex.size() == 2 && end == hex.c_str() + 2) put(escaped(char(v)));
        // Together with the loop's own step this passes the backslash, the quote and both digits,
        // valid or not.
        i += 3;
      } else if (std::isalpha(uint8_t(n))) {
        // A control word is its letters, an optional signed number and one blank that belongs to
        // it. In "\fs20 x" the word is fs, the number 20, the blank is swallowed and the x is the
        // next text.
        size_t j = i + 1;
        while (j < rtf.size() && std::isalpha(uint8_t(rtf[j]))) ++j;
        const std::string word = rtf.substr(i + 1, j - i - 1);
        size_t k = j;
        if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(uint8_t(rtf[k])))) ++k;
        while (k < rtf.size() && std::isdigit(uint8_t(rtf[k]))) ++k;
        const std::string number = rtf.substr(j, k - j);
        if (k < rtf.size() && rtf[k] == ' ') ++k;
        i = k - 1;
        // A switch without a number is on: \b and \b1 begin bold, \b0 ends it.
        const bool on = number != "0";
        const int value = number.empty() || number == "-" ? 0 : std::atoi(number.c_str());
        TGroup& g = groups.back();
        // Words not listed here are passed over. Inside the font table \f names the entry being
        // defined; elsewhere it selects a font.
        if (word == "b") g.bold = on;
        else if (word == "i") g.italic = on;
        else if (word == "ul") g.underline = on;
        else if (word == "ulnone") g.underline = false;
        else if (word == "plain") g.bold = g.italic = g.underline = false, g.font = -1, g.size = 0;
        else if (word == "f" && g.fontTable) tableFont = value, tableName.clear();
        else if (word == "f") g.font = value;
        else if (word == "fs") g.size = std::max(0, value);
        else if (word == "pard") align = 0, bullet = false;
        else if (word == "qc") align = 1;
        else if (word == "qr") align = 2;
        else if (word == "ql") align = 0;
        else if (word == "par" && !g.skip) endParagraph();
        else if (word == "line") put("<br>");
        else if (word == "tab") put("&nbsp;&nbsp;&nbsp;&nbsp;");
        else if (word == "u") {
          // A character beyond the code page: shown when it has a place in it, then its stand-in skipped.
          const int code = value < 0 ? value + 65536 : value;
          put(code < 256 ? escaped(char(code)) : "?");
          if (i + 1 < rtf.size() && rtf[i + 1] != '\\' && rtf[i + 1] != '{' && rtf[i + 1] != '}') ++i;
        }
      } else {
        ++i;  // a control symbol without text
      }
    } else if (c != '\r' && c != '\n') {
      // Raw line breaks in the source are not text; paragraphs come from \par.
      put(escaped(c));
    }
  }
  // A last paragraph without a closing \par is still put out.
  if (!run.empty() || !para.empty()) endParagraph();
  return "<html><body>" + out + "</body></html>";
}

// Each case returns as soon as it has its line; a name that is not found leaves the switch and
// gets the error line at the end.
std::string IdentUsageLine(TIdentKind kind, const std::string& name) {
  std::string out = "Usage: ";
  switch (kind) {
    case TIdentKind::kFunction: {
      // The loop runs on after a match, so the last function of that name wins. The other cases
      // reach the same result by counting down and taking the first match.
      int32_t index = -1;
      for (int32_t i = 1; i <= kBuiltinCount; ++i)
        if (const char* n = BuiltinName(i); n && SameName(n, name)) index = i;
      if (index < 0) break;
      out += BuiltinName(index);
      out += "(";
      // One letter for each parameter: "ib" gives "(Integer, Boolean)". A null signature gives
      // empty brackets.
      const char* sig = BuiltinSignature(index);
      for (size_t i = 0; sig && sig[i]; ++i) {
        if (i) out += ", ";
        const char* type = TypeName(sig[i]);
        out += type ? std::string(type) : std::string("UNKNOWN:") + sig[i];
      }
      return out + ")";
    }
    case TIdentKind::kEvent:
      // Events are numbered from 1 to 62; IdentNames runs over the same range, so both loops must
      // change together.
      for (int32_t e = 62; e >= 1; --e) {
        if (!SameName(ScriptEventName(e), name)) continue;
        out += "On " + std::string(ScriptEventName(e)) + "(";
        // Only the number of parameters is used here, so two of them show as "Param, Param".
        for (int32_t i = 0; i < ScriptEventParameterCount(e); ++i) out += i ? ", Param" : "Param";
        return out + ") Do";
      }
      break;
    case TIdentKind::kVariable:
      for (int32_t v = kScriptGameVariableCount; v >= 1; --v) {
        // Variables are numbered from 1 but their table starts at 0; the constants below are
        // counted from 0 directly.
        const auto& info = ScriptGameVariables[v - 1];
        if (SameName(info.name, name)) return out + info.name + (info.readOnly ? " (Read Only)" : " (Read/Write)");
      }
      break;
    case TIdentKind::kConstant:
      for (int32_t c = kScriptConstantCount - 1; c >= 0; --c) {
        const auto& info = ScriptConstants[c];
        if (SameName(info.name, name)) return out + info.name + " = " + std::to_string(info.value);
      }
      break;
  }
  return out + "ERROR " + name + " Not Found!!!";
}

std::vector<std::string> IdentNames(TIdentKind kind) {
  std::vector<std::string> names;
  switch (kind) {
    case TIdentKind::kFunction:
      // Numbers whose name is null or empty are left out of the list.
      for (int32_t i = 1; i <= kBuiltinCount; ++i)
        if (const char* n = BuiltinName(i); n && *n) names.emplace_back(n);
      break;
    case TIdentKind::kEvent:
      for (int32_t e = 1; e <= 62; ++e) names.emplace_back(ScriptEventName(e));
      break;
    case TIdentKind::kVariable:
      for (const auto& v : ScriptGameVariables) names.emplace_back(v.name);
      break;
    case TIdentKind::kConstant:
      for (const auto& c : ScriptConstants) names.emplace_back(c.name);
      break;
  }
  // Sorted without regard to case. Names that differ only in case keep their table order, and
  // repeated names are not removed.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return std::tolower(uint8_t(x)) < std::tolower(uint8_t(y)); });
  });
  return names;
}

// The tables are asked in a fixed order, so a word known to several gets the kind of the first:
// function, event, variable, constant. The number found is dropped, and kind is left unchanged
// when the result is false.
bool FindIdentKind(const std::string& word, TIdentKind& kind) {
  if (word.empty()) return false;
  int32_t n = 0;
  if (FindBuiltin(word, n)) kind = TIdentKind::kFunction;
  else if (FindScriptEvent(word, n)) kind = TIdentKind::kEvent;
  else if (FindGameVariable(word, n)) kind = TIdentKind::kVariable;
  else if (FindScriptConstant(word, n)) kind = TIdentKind::kConstant;
  else return false;
  return true;
}

}  // namespace zk::ed
