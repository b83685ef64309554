/*
 * Turns the list of hosted games into bytes and back, keeps it in a file, and parses the text that
 * describes a game type's options. Loading runs from LoadFromFile through Deserialize, and both
 * report by text: an empty string means success, and after an error the list is empty. Saving runs
 * from SaveToFile through Serialize, whose field order Deserialize must mirror exactly.
 * ReadGameOptions stands apart from the list; its helpers throw on bad input, and it turns the
 * exception into error text.
 */
#include "server/GameList.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "engine/foundation/tsoubor.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

void PutU16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}
void PutI32(std::string& out, int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out.push_back(char((u >> (8 * i)) & 0xFF));
}
// A string longer than 65535 bytes is cut, so that the 16-bit length always matches the bytes that
// follow it.
void PutStr16(std::string& out, const std::string& s) {
  size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
  PutU16(out, uint16_t(n));
  out.append(s, 0, n);
}

struct TGameReader {
  const std::string& b;
  size_t pos = 0;
  // The readers below check nothing themselves, so each read must follow a Need for its size. As
  // pos then never passes the end, the subtraction cannot wrap.
  bool Need(size_t n) const { return b.size() - pos >= n; }
  uint16_t U16() {
    uint16_t v = uint16_t(uint8_t(b[pos]) | (uint8_t(b[pos + 1]) << 8));
    pos += 2;
    return v;
  }
  int32_t I32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[pos + i])) << (8 * i);
    pos += 4;
    return int32_t(v);
  }
};

// The smallest record: two empty names, H and no settings.
constexpr size_t kMinRecord = 2 + 2 + 4;
// Far more games than any server hosts in turn.
constexpr size_t kMaxListBytes = 16u << 20;

}  // namespace

std::string TGames::Serialize() const {
  std::string out;
  PutI32(out, int32_t(Items.size()));
  for (const TGame& g : Items) {
    PutStr16(out, g.MapFolder);
    PutStr16(out, g.GameType);
    // The last setting's index is stored, not the count, so the reader's loop includes it.
    PutI32(out, TGame::kSettings - 1);
    for (int32_t v : g.Settings) PutI32(out, v);
  }
  return out;
}

std::string TGames::Deserialize(const std::string& bytes) {
  Clear();
  TGameReader r{bytes};
  auto damaged = [this](const std::string& why) {
    Clear();
    return "The game list is damaged: " + why;
  };
  if (!r.Need(4)) return damaged("it has no game count");
  int32_t n = r.I32();
  // Bounds the count before any game is added: a 20-byte file has 16 bytes after the count, room
  // for two 8-byte records, so a count of 3 is refused.
  if (n < 0 || size_t(n) > (bytes.size() - 4) / kMinRecord) return damaged("the game count is wrong");
  for (int32_t i = 0; i < n; ++i) {
    TGame& g = Add();
    for (std::string* s : {&g.MapFolder, &g.GameType}) {
      if (!r.Need(2)) return damaged("it ends inside a game");
      uint16_t len = r.U16();
      if (!r.Need(len)) return damaged("it ends inside a game");
      s->assign(bytes, r.pos, len);
      r.pos += len;
    }
    if (!r.Need(4)) return damaged("it ends inside a game");
    int32_t h = r.I32();
    if (h >= TGame::kSettings) return damaged("a game has more than 31 settings");
    // An H of 30 reads 31 values; -1 reads none and leaves the settings as Add made them.
    for (int32_t k = 0; k <= h; ++k) {
      if (!r.Need(4)) return damaged("it ends inside a game");
      g.Settings[k] = r.I32();
    }
  }
  return {};
}

bool TGames::SaveToFile(const std::string& path) const {
  std::string data = Serialize();
  std::string tmp = path + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
  // The close comes first in the expression, so the descriptor is released even after a failed or
  // short write.
  ok = (::close(fd) == 0) && ok;
  // The old list is replaced only by a complete new file; on failure it stays as it was.
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::string TGames::LoadFromFile(const std::string& path) {
  Clear();
  // Lists are regular files of a bounded size: a FIFO or a device named as the last list must
  // neither block the start nor fill the memory.
  std::string bytes, why;
  if (!fs::ReadRegularFile(path, kMaxListBytes, bytes, why))
    return "The game list \"" + path + "\" cannot be opened: " + why;
  std::string err = Deserialize(bytes);
  return err.empty() ? err : err + " (" + path + ")";
}

// Options completed before an error are still returned, so the caller must look at `error` as
// well. Unknown words between options are skipped.
std::vector<TGameOption> ReadGameOptions(const std::string& bytes, std::string& error) {
  std::vector<TGameOption> out;
  error.clear();
  TUniSoubor f;
  OpenUniDataBuffer(f, bytes);
  auto word = [&f]() {
    if (f.Pos >= f.Size) throw std::runtime_error("the file ends inside an option");
    return ReadUniDataWord(f);
  };
  auto upper = [](std::u16string w) {
    for (char16_t& c : w)
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return w;
  };
  auto index = [&]() {
    if (f.Pos >= f.Size) throw std::runtime_error("the file ends inside an option");
    int32_t i = ReadUniDataInt(f);
    if (i < 0 || i >= TGame::kSettings) throw std::runtime_error("an option index lies outside 0 to 30");
    return i;
  };
  try {
    while (f.Pos < f.Size) {
      std::u16string w = upper(ReadUniDataWord(f));
      if (w == u"CHECKBOX") {
        TGameOption o;
        o.CheckBox = true;
        o.Index = index();
        o.Caption = WideToUtf8(word());
        o.Items = {"True", "False"};
        word();  // "default"
        if (f.Pos >= f.Size) throw std::runtime_error("the file ends inside an option");
        // The default is an index into the items above: true gives 0 ("True"), false gives 1
        // ("False").
        o.DefaultItem = ReadUniDataBool(f) ? 0 : 1;
        out.push_back(std::move(o));
      } else if (w == u"LISTBOX") {
        TGameOption o;
        o.Index = index();
        o.Caption = WideToUtf8(word());
        word();  // "count"
        if (f.Pos >= f.Size) throw std::runtime_error("the file ends inside an option");
        int32_t n = ReadUniDataInt(f);
        if (n < 0 || n > f.Size) throw std::runtime_error("a list option has a wrong item count");
        word();  // "items"
        for (int32_t i = 0; i < n; ++i) o.Items.push_back(WideToUtf8(word()));
        word();  // "default"
        if (f.Pos >= f.Size) throw std::runtime_error("the file ends inside an option");
        o.DefaultItem = ReadUniDataInt(f);
        // A default outside the items falls back to the first: with 3 items, 3 or -1 becomes 0.
        if (o.DefaultItem < 0 || o.DefaultItem >= n) o.DefaultItem = 0;
        out.push_back(std::move(o));
      }
    }
  } catch (const std::exception& e) {
    error = std::string("The game description is damaged: ") + e.what();
  }
  return out;
}

// A check box stores its item index, where 0 is "True", so it is turned round: 0 gives 1, anything
// else gives 0. A list's index passes unchanged.
int32_t LobbySettingValue(const TGameOption& option, int32_t stored) {
  if (!option.CheckBox) return stored;
  return stored == 0 ? 1 : 0;
}

}  // namespace zk
