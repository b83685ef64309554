// The list of prepared games the server hosts one after another, stored in ".game" files, and
// the options a map's game type offers, read from its description file.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct TGame {
  static constexpr int kSettings = 31;
  std::string MapFolder;
  std::string GameType;
  std::array<int32_t, kSettings> Settings{};
};

struct TGames {
  std::vector<TGame> Items;

  TGame& Add() { return Items.emplace_back(); }
  void Clear() { Items.clear(); }
  TGame* Get(int n) { return n >= 0 && n < int(Items.size()) ? &Items[n] : nullptr; }
  int Count() const { return int(Items.size()); }

  std::string Serialize() const;
  // Empty on success, otherwise the reason in the server's words; the list is left empty then.
  std::string Deserialize(const std::string& bytes);
  bool SaveToFile(const std::string& path) const;
  // A missing, unreadable or damaged file leaves the list empty and returns the reason.
  std::string LoadFromFile(const std::string& path);
};

// One option of a game type: a check box (items "True", "False": item 0 is TRUE) or a list.
struct TGameOption {
  int Index = 0;  // 0 to 30
  std::string Caption;
  bool CheckBox = false;
  std::vector<std::string> Items;
  int DefaultItem = 0;
};

// The options of a description file's bytes (UTF-16). Entries whose index lies outside 0 to 30
// are refused, as is a list whose count runs past the end of the file. Empty `error` on success.
std::vector<TGameOption> ReadGameOptions(const std::string& bytes, std::string& error);

// A game's stored setting as the lobby takes it: a check box is stored as its item index
// (0 = TRUE) and reaches the lobby as 1 for TRUE, 0 for FALSE.
int32_t LobbySettingValue(const TGameOption& option, int32_t stored);

}  // namespace zk
