// The developer archive builders started from the command line.
#include "engine/foundation/Global.h"
#include "engine/foundation/PPakWriter.h"
#include "platform/fs/FileSystem.h"
#include "platform/inifile/IniFile.h"

#include <cstdio>

namespace zk {
namespace {

// A file that can't be read gives the same empty list as an empty file, so callers treat a missing
// map.txt or description.txt as one without the line they look for.
std::vector<std::string> ReadLinesOf(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> lines;
  if (!fs::ReadWholeFile(path, bytes)) return lines;
  size_t pos = 0;
  std::string line;
  while (NextTextLine(bytes, pos, line)) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// A folder that can't be listed gives no names, so the loops over the result do nothing instead of
// failing.
std::vector<std::string> SubFolders(const std::string& path) {
  std::vector<fs::DirItem> items;
  std::vector<std::string> names;
  if (fs::ListDir(path, items))
    for (const auto& item : items)
      if (item.info.isDir) names.push_back(item.name);
  return names;
}

// Runs one archive build and turns a reported failure into EPakFatal, so a failed archive stops
// the rest of its batch. The archive argument comes without its extension, which is added here.
void Build(const std::string& archive, const std::string& baseFolder, const PakBuildLists& lists,
           const std::string& owner) {
  TPakBuildSettings s;
  s.ArchivePath = fs::NativePath(archive) + ".zkp";
  s.BaseFolder = baseFolder;
  s.Lists = lists;
  // The callback holds owner by reference; that works because the settings object is local and
  // ends before owner does.
  s.Progress = [&owner](const std::string& text) { PakLog(owner + ": " + text); };
  const TPakBuildResult r = BuildArchive(s, false);
  if (r.Failed) throw EPakFatal(r.Error);
}

std::string Native(const std::string& path) { return fs::AddBackslash(fs::NativePath(path)); }

}  // namespace

TBuilderRoots ReadBuilderRoots() {
  const TIniFile ini(fs::GameFolder() + "zerk.ini");
  TBuilderRoots r;
  // The field's present value is passed as the default, so a missing key keeps the path set in
  // TBuilderRoots.
  r.faceSource = ini.ReadString("Builders", "FaceSource", r.faceSource);
  r.dialogSource = ini.ReadString("Builders", "DialogSource", r.dialogSource);
  r.soundRoot = ini.ReadString("Builders", "SoundRoot", r.soundRoot);
  return r;
}

std::string MapGroundImageName(const std::vector<std::string>& mapLines) {
  for (const auto& line : mapLines) {
    const size_t at = line.find("MAP_GBI");
    if (at == std::string::npos) continue;
    // The keyword has 7 characters and one separator follows it, hence 8: "MAP_GBI hill.bmp" gives
    // "hill.bmp". A line that stops right after the keyword gives an empty name, and later lines
    // are not tried.
    return at + 8 <= line.size() ? Trim(line.substr(at + 8)) : "";
  }
  return "";
}

void BuildFacePak(const TBuilderRoots& roots) {
  // This build names a real base folder and leaves the lists empty; the other builders pass
  // kPakListMarker and describe their contents through the lists.
  Build(fs::GameFolder() + "Data3", Native(roots.faceSource), {}, "FacePak");
}

void BuildMapPaks(const TBuilderRoots& roots) {
  const std::string disk2 = fs::GameFolder() + "Disk2/";
  fs::ForceDirs(disk2);
  const std::string root = Native(DataRoot);
  for (const char* group : {"__am", "__ru", "_multiplayer"}) {
    const std::string groupFolder = root + "missions/" + group + "/";
    const std::vector<std::string> names = SubFolders(groupFolder);
    const bool campaign = std::string(group) != "_multiplayer";
    for (const auto& name : names) {
      // Names with "^" get no archive. Names with "_" get none of their own either, but one can
      // still be packed as the companion of another folder.
      if (name.find('^') != std::string::npos || name.find('_') != std::string::npos) continue;
      std::string companion;
      // The first folder whose name contains this name plus "_" joins the same archive: "05" takes
      // in "05_b". Further matches are not used.
      for (const auto& other : names)
        if (other.find(name + "_") != std::string::npos) {
          companion = other;
          break;
        }
      PakBuildLists lists;
      for (const std::string& folder : {name, companion}) {
        if (folder.empty()) continue;
        const std::string image = MapGroundImageName(ReadLinesOf(groupFolder + folder + "/map.txt"));
        // The last four characters are cut as the extension, so "hill.bmp" is built as "hill_data"
        // in Disk2. A name of four characters or fewer gets no ground archive.
        if (image.size() > 4) {
          PakBuildLists single;
          single.Files.push_back({root + "GroundBI/" + image, root});
          Build(disk2 + image.substr(0, image.size() - 4) + "_data", kPakListMarker, single, "newpak in BuildMapPaks");
        }
        // The second path of a pair is the root that entry names are relative to; using the same
        // root for maps and ground images keeps their names in one scheme.
        lists.Folders.push_back({groupFolder + folder, root});
        if (campaign) {
          std::string number;
          for (const auto& line : ReadLinesOf(groupFolder + folder + "/description.txt")) {
            if (line.find("CAMPAIGN") == std::string::npos) continue;
            const std::string t = Trim(line);
            const size_t blank = t.find_last_of(' ');
            // The number is the last word of the first line holding "CAMPAIGN", or the whole line
            // when it has no blank. Without such a line no dialogue folder is added.
            number = blank == std::string::npos ? t : t.substr(blank + 1);
            break;
          }
          if (!number.empty()) {
            // Dialogue folders use at least two digits. For group "__am" and number "3", the path
            // is the dialogue source plus the language suffix, then "am\03\".
            if (number.size() < 2) number = "0" + number;
            const std::string two = std::string(group).substr(2, 2);
            lists.Folders.push_back({Native(roots.dialogSource + PakLanguageValues().BuildLanguageSuffix + two + "\\" +
                                            number + "\\"),
                                     Native(roots.soundRoot)});
          }
        }
      }
      // Leading underscores are dropped from the archive name: group "__am" with mission "05"
      // gives "am05", and "_multiplayer" gives "multiplayer" plus the map name.
      std::string prefix = group;
      while (!prefix.empty() && prefix[0] == '_') prefix.erase(0, 1);
      Build(disk2 + prefix + name, kPakListMarker, lists, "newpak in BuildMapPaks");
    }
  }
}

void BuildCommonPak() {
  // The array size must equal the number of names: a larger size leaves null pointers that the
  // loop below would append to a string. The names are used as folder paths, so their spelling has
  // to follow the disk.
  static const char* const kFolders[26] = {
      "Buildings", "Buildings_small", "Campaigns",  "Cursors",    "Cursors_small",  "Data",     "Efects",
      "Efects_small", "Enviroment", "Enviroment_small", "Fonts", "Gallery", "Grass", "Grass_small",
      "GroundAnim", "Intro", "Interface", "Misc", "Misc_small", "People", "People_small", "Texts",
      "Titles", "Textures", "Vehicles", "Vehicles_small"};
  const std::string root = Native(DataRoot);
  PakBuildLists lists;
  for (const char* folder : kFolders) lists.Folders.push_back({root + folder, root});
  const std::string mp = root + "missions/_multiplayer/";
  for (const auto& name : SubFolders(mp)) {
    // A multiplayer folder counts only when it has a map.txt. Unlike in BuildMapPaks, an
    // underscore in the name does not exclude it.
    if (name.find('^') != std::string::npos || !fs::FileExists(mp + name + "/map.txt")) continue;
    lists.Folders.push_back({mp + name, root});
    const std::string image = MapGroundImageName(ReadLinesOf(mp + name + "/map.txt"));
    if (!image.empty()) lists.Files.push_back({root + "GroundBI/" + image, root});
  }
  Build(fs::GameFolder() + "Data1", kPakListMarker, lists, "newpak in BuildCommonPak");
}

void BuildIntros() {
  PakBuildLists lists;
  const std::string game = Native(fs::GameFolder());
  lists.Folders.push_back({Native(game + "videos" + PakLanguageValues().BuildLanguageSuffix), game});
  fs::ForceDirs(fs::GameFolder() + "Disk2/");
  // Files named PLOCHA_C.WAV stay out of this build only.
  SkipPlochaSwitch = true;
  // Build throws when the archive fails, so the global switch has to be cleared on that path too;
  // otherwise later builds in the same run would also leave those files out.
  try {
    Build(fs::GameFolder() + "Disk2/Data5", kPakListMarker, lists, "newpak in BuildIntros");
  } catch (...) {
    SkipPlochaSwitch = false;
    throw;
  }
  SkipPlochaSwitch = false;
}

}  // namespace zk
