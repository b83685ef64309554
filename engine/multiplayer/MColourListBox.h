// List boxes whose rows carry more than a text: a colour, a key (an IRC nickname), a state the
// owner keeps, and in the server list box the game behind the row, shown with a lock for a game
// with a password, a mark for a dedicated server and a panel in the colour of its ping. They lay
// themselves out, scroll and select like the toolkit's image list box.
#pragma once
#include "engine/multiplayer/MSession.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"

#include <string>
#include <vector>

namespace zk::mp {

struct TDXCIBData {
  uint32_t Colour = 0;  // 0x00RRGGBB
  std::u16string Key;
  int32_t State = 0;
  const TGameServerInfo* Server = nullptr;  // not owned
  int32_t Ping = 0;                         // of an internet game (ms)
};

class TDXImageColourListBox : public TDXImageListBox {
 public:
  const char* ClassName() const override { return "TDXImageColourListBox"; }
  void Paint() override;
  // Appends a row; the key is the text when empty. The row's index.
  int32_t AddRow(const std::u16string& text, uint32_t colour, int32_t state, const std::u16string& key = {});
  std::u16string GetKey(int32_t row) const;
  int32_t GetState(int32_t row) const;
  void SetState(int32_t row, int32_t state);
  void SetColour(int32_t row, uint32_t colour);
  void DeleteRow(int32_t row);
  virtual void ClearRows();
  const TDXCIBData* Data(int32_t row) const;

 protected:
  std::vector<TDXCIBData> data_;  // parallel to Items
};

// The colour of a game's ping: up to 200 ms green, above 400 ms red, otherwise orange.
uint32_t PingColour(int32_t pingMs);

class TDXImageColourServerListBox : public TDXImageColourListBox {
 public:
  const char* ClassName() const override { return "TDXImageColourServerListBox"; }
  void ApplyLook() override;
  void Paint() override;
  int32_t AddServerRow(const std::u16string& text, uint32_t colour, const TGameServerInfo* server, int32_t ping = 0);
  void ClearRows() override;
  bool ShowServerIcons = false;
  struct TMarkers {
    TDXImage* lock = nullptr;
    TDXImage* dedicated = nullptr;
    TDXColorPanel* ping = nullptr;
  };
  std::vector<TMarkers> Markers;  // one per visible row
};

}  // namespace zk::mp
