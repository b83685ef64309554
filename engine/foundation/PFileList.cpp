/*
 * Lists the files and subfolders of one folder, taken from the disk or from the entries of an
 * archive, and decides by masks and name lists which of them to keep. An archive's subfolders are
 * derived from the paths of its entries. Masks and names are both put in upper case before
 * MaskMatch compares them. The wide listing runs the narrow one on UTF-8 text and converts the
 * names it gets back.
 */
#include "engine/foundation/PFileList.h"

#include "engine/foundation/PPak.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <climits>
#include <set>

namespace zk {
namespace {

bool CharMatches(char name, char mask) { return mask == '?' || mask == name; }

bool SegmentAt(const std::string& name, size_t at, const std::string& segment) {
  if (at + segment.size() > name.size()) return false;
  for (size_t i = 0; i < segment.size(); ++i)
    if (!CharMatches(name[at + i], segment[i])) return false;
  return true;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    uint32_t cp = c;
    size_t extra = 0;
    if (c >= 0xF0) { cp = c & 0x07; extra = 3; }
    else if (c >= 0xE0) { cp = c & 0x0F; extra = 2; }
    else if (c >= 0xC0) { cp = c & 0x1F; extra = 1; }
    // A sequence cut short by the end of the text is taken as one byte, so that the loop below
    // does not read past the end.
    if (i + extra >= text.size() + (extra ? 0 : 1)) extra = 0;
    for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    i += extra + 1;
    if (cp >= 0x10000) {
      // Beyond 16 bits a surrogate pair is needed: 1F600 less 10000 is F600, which splits into
      // D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // Joins a surrogate pair and steps over its second half; a first half at the very end of the
    // text is coded alone in three bytes.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string SingleByte(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c <= 0xFF ? static_cast<char>(c) : '?';
  return out;
}

bool InList(const std::string& name, const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (fs::SameFileName(n, name)) return true;
  return false;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  if (mask.empty()) return false;
  TMaska m;
  m.SetMasks(mask);
  return m.Matches(name);
}

}  // namespace

bool TFileList::Contains(const std::string& name) const {
  for (const auto& item : items_)
    if (fs::SameFileName(item.Name, name)) return true;
  return false;
}

void TFileListW::Add(TFileInfoW info) {
  // Taken before the move below, which gives the name away. Both vectors grow together, so one
  // index serves both.
  names_.push_back(SingleByte(info.Name));
  items_.push_back(std::move(info));
}

void TMaska::SetMasks(const std::string& text) {
  masks_.clear();
  size_t start = 0;
  for (;;) {
    const size_t cut = text.find(';', start);
    // "*.txt;*.bmp" gives "*.TXT" and "*.BMP". An empty text still gives one mask, an empty one.
    masks_.push_back(fs::UpperCase(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start)));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
}

bool TMaska::Matches(const std::string& name) const {
  std::string upper = fs::UpperCase(name);
  // The added dot lets "*.*" match "README". It also means that the mask "README" without a dot
  // does not match that name.
  if (upper.find('.') == std::string::npos) upper += '.';
  for (const auto& mask : masks_)
    if (MaskMatch(upper, mask) > 0) return true;
  return false;
}

int MaskMatch(const std::string& name, const std::string& mask) {
  if (mask.empty()) return -1;
  const size_t star = mask.find('*');
  const std::string anchored = mask.substr(0, star);
  if (!SegmentAt(name, 0, anchored)) return -1;
  if (star == std::string::npos) return name.size() == anchored.size() ? 1 : -1;

  std::vector<std::string> segments;
  for (size_t start = star + 1; start <= mask.size();) {
    const size_t cut = mask.find('*', start);
    const std::string seg = mask.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    // Empty pieces come from neighbouring or closing stars and add nothing to the match.
    if (!seg.empty()) segments.push_back(seg);
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  // When the mask does not end with a star, the piece after its last star is not empty, so
  // segments holds at least one and the subtraction below cannot wrap.
  const bool openEnd = mask.back() == '*';
  size_t pos = anchored.size();
  // Middle segments take the first place that fits; when the mask does not end with "*", its last
  // segment must end the name (so "*.TXT" matches "A.TXT.TXT").
  const size_t middle = openEnd ? segments.size() : segments.size() - 1;
  for (size_t s = 0; s < middle; ++s) {
    // The earliest fit leaves the most room for what follows, so no other place has to be tried.
    size_t at = pos;
    while (at + segments[s].size() <= name.size() && !SegmentAt(name, at, segments[s])) ++at;
    if (at + segments[s].size() > name.size()) return -1;
    pos = at + segments[s].size();
  }
  if (!openEnd) {
    const std::string& last = segments.back();
    // The last segment must not overlap what is already matched: "A*A" does not match "A", since 1
    // < 1 + 1.
    if (name.size() < pos + last.size() || !SegmentAt(name, name.size() - last.size(), last)) return -1;
  }
  return 1;
}

bool IsFilteredName(const std::string& name, const std::vector<std::string>* onlyNames,
                    const std::vector<std::string>* exceptNames) {
  // When given, onlyNames decides alone: exceptNames is not looked at, and an empty onlyNames
  // drops every name.
  if (onlyNames) return !InList(name, *onlyNames);
  if (exceptNames) return InList(name, *exceptNames);
  return false;
}

void ListDiskFiles(const std::string& folder, const std::string& fileMask, const std::string& folderMask,
                   TFileList& list, bool create, const std::vector<std::string>* onlyNames,
                   const std::vector<std::string>* exceptNames) {
  if (create) list.Clear();
  std::vector<fs::DirItem> items;
  // A folder that cannot be listed raises no error: the list stays as it is, empty if create was
  // set.
  if (!fs::ListDir(fs::AddBackslash(folder), items)) return;
  for (const auto& item : items)
    if (item.info.isDir && MatchesMask(item.name, folderMask) && !IsFilteredName(item.name, onlyNames, exceptNames))
      list.Add(TFileInfo{item.name, item.info.dosDate, static_cast<int32_t>(item.info.size)});
  // File sizes over INT32_MAX are held at that value, as Size has 32 bits.
  for (const auto& item : items)
    if (!item.info.isDir && MatchesMask(item.name, fileMask) && !IsFilteredName(item.name, onlyNames, exceptNames))
      list.Add(TFileInfo{item.name, item.info.dosDate, static_cast<int32_t>(std::min<int64_t>(item.info.size, INT32_MAX))});
}

void ListDiskFilesW(const std::u16string& folder, const std::u16string& fileMask, const std::u16string& folderMask,
                    TFileListW& list, bool create, const std::vector<std::string>* onlyNames,
                    const std::vector<std::string>* exceptNames) {
  if (create) list.Clear();
  TFileList narrow;
  // No name filter is passed here, because the filters are applied below to the single-byte form
  // of the names, not to the UTF-8 one.
  ListDiskFiles(Utf16ToUtf8(folder), Utf16ToUtf8(fileMask), Utf16ToUtf8(folderMask), narrow, true);
  for (int i = 0; i < narrow.Count(); ++i) {
    const TFileInfo& info = narrow.Info(i);
    TFileInfoW wide{Utf8ToUtf16(info.Name), info.Date, info.Size};
    if (!IsFilteredName(SingleByte(wide.Name), onlyNames, exceptNames)) list.Add(std::move(wide));
  }
}

void TPak::ListFiles(const std::string& folder, const std::string& fileMask, const std::string& folderMask,
                     TFileList& list, bool create, const std::vector<std::string>* onlyNames,
                     const std::vector<std::string>* exceptNames) {
  // With no archive the disk is listed instead; ListDiskFiles then does its own clearing.
  if (!hasArchive_) {
    ListDiskFiles(fs::IsAbsolute(folder) ? folder : FullPath(folder), fileMask, folderMask, list, create, onlyNames,
                  exceptNames);
    return;
  }
  if (create) list.Clear();
  const std::string prefix = fs::AddBackslash(folder);
  TMaska files;
  files.SetMasks(fileMask);
  std::set<std::string> subfolders;  // sorted, upper case
  std::vector<std::string> subfolderNames;
  for (const Slot& slot : entries_) {
    const TPakEntry& e = *slot.record;
    if (!fs::FileNameStartsWith(e.Name, prefix)) continue;
    // With the prefix "Data\" the entry "Data\Maps\A.TXT" leaves "Maps\A.TXT" and so shows the
    // subfolder "Maps", while "Data\B.TXT" leaves the file "B.TXT".
    const std::string rest = e.Name.substr(prefix.size());
    const size_t cut = rest.find_first_of("\\/");
    if (cut != std::string::npos) {
      const std::string sub = rest.substr(0, cut);
      // insert reports whether the name is new, so a subfolder is noted once, in the spelling met
      // first.
      if (subfolders.insert(fs::UpperCase(sub)).second) subfolderNames.push_back(sub);
      continue;
    }
    // The Contains test keeps out a name already in the list, including one left by an earlier
    // call when create is off.
    if (files.Matches(rest) && !list.Contains(rest) && !IsFilteredName(rest, onlyNames, exceptNames))
      list.Add(TFileInfo{rest, e.Date, e.StoredSize});
  }
  if (folderMask.empty()) return;
  TMaska folders;
  folders.SetMasks(folderMask);
  // Files keep the order of entries_, and the folders follow them sorted by upper-case name; the
  // disk listing puts folders first.
  std::sort(subfolderNames.begin(), subfolderNames.end(),
            [](const std::string& a, const std::string& b) { return fs::UpperCase(a) < fs::UpperCase(b); });
  for (const auto& sub : subfolderNames)
    if (folders.Matches(sub) && !list.Contains(sub) && !IsFilteredName(sub, onlyNames, exceptNames))
      list.Add(TFileInfo{sub, 0, 0});
}

}  // namespace zk
