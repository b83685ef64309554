/*
 * Keeps extra data beside the rows of an image list box and applies it when painting. AddRow and
 * DeleteRow keep data_ in step with Items, and Data is the checked way to read it. The server list
 * adds a set of markers per visible line, built in ApplyLook and matched to the scrolled rows at
 * each Paint.
 */
#include "engine/multiplayer/MColourListBox.h"

#include <algorithm>

namespace zk::mp {

namespace {
// The casts to the common base let one loop visit three members of different types; null ones are
// skipped.
template <class F>
void EachMarker(std::vector<TDXImageColourServerListBox::TMarkers>& markers, F f) {
  for (auto& m : markers)
    for (TDXControl* c : {static_cast<TDXControl*>(m.lock), static_cast<TDXControl*>(m.dedicated),
                          static_cast<TDXControl*>(m.ping)})
      if (c) f(c);
}
}  // namespace

int32_t TDXImageColourListBox::AddRow(const std::u16string& text, uint32_t colour, int32_t state,
                                      const std::u16string& key) {
  // Rows added through AddItem alone have no data. With 3 items and 1 entry, two default entries
  // are added first, so the new one lands at index 3.
  data_.resize(Items.size());
  AddItem(text);
  TDXCIBData d;
  d.Colour = colour;
  d.Key = key.empty() ? text : key;
  d.State = state;
  data_.push_back(d);
  return static_cast<int32_t>(Items.size()) - 1;
}

// Gives null when the row lacks either an item or data. The pointer holds only until rows are
// added or removed.
const TDXCIBData* TDXImageColourListBox::Data(int32_t row) const {
  return row >= 0 && row < static_cast<int32_t>(data_.size()) && row < static_cast<int32_t>(Items.size())
             ? &data_[static_cast<size_t>(row)]
             : nullptr;
}

// A row without data still answers with its shown text.
std::u16string TDXImageColourListBox::GetKey(int32_t row) const {
  if (const TDXCIBData* d = Data(row)) return d->Key;
  return row >= 0 && row < static_cast<int32_t>(Items.size()) ? Items[static_cast<size_t>(row)] : std::u16string();
}

int32_t TDXImageColourListBox::GetState(int32_t row) const {
  const TDXCIBData* d = Data(row);
  return d ? d->State : 0;
}

void TDXImageColourListBox::SetState(int32_t row, int32_t state) {
  if (Data(row)) data_[static_cast<size_t>(row)].State = state;
}

void TDXImageColourListBox::SetColour(int32_t row, uint32_t colour) {
  if (Data(row)) data_[static_cast<size_t>(row)].Colour = colour;
}

void TDXImageColourListBox::DeleteRow(int32_t row) {
  if (row < 0 || row >= static_cast<int32_t>(Items.size())) return;
  Items.erase(Items.begin() + row);
  // Objects and data_ may be shorter than Items, so each is checked before erasing.
  if (row < static_cast<int32_t>(Objects.size())) Objects.erase(Objects.begin() + row);
  if (row < static_cast<int32_t>(data_.size())) data_.erase(data_.begin() + row);
}

void TDXImageColourListBox::ClearRows() {
  data_.clear();
  Clear();
}

void TDXImageColourListBox::Paint() {
  // Each shown row takes its own colour; the list box draws the rest.
  for (size_t s = 0; s < RowTexts.size(); ++s)
    if (const TDXCIBData* d = Data(TopRow + static_cast<int32_t>(s))) RowTexts[s]->TextColour = d->Colour;
  TDXImageListBox::Paint();
}

uint32_t PingColour(int32_t pingMs) {
  if (pingMs <= 200) return (102u << 16) | (163u << 8) | 20u;
  if (pingMs > 400) return 204u << 16;
  return (245u << 16) | (171u << 8) | 18u;
}

// The server is kept as a pointer, so it must outlive the row. The text also serves as the key.
int32_t TDXImageColourServerListBox::AddServerRow(const std::u16string& text, uint32_t colour,
                                                  const TGameServerInfo* server, int32_t ping) {
  const int32_t row = AddRow(text, colour, 0);
  data_[static_cast<size_t>(row)].Server = server;
  data_[static_cast<size_t>(row)].Ping = ping;
  return row;
}

void TDXImageColourServerListBox::ClearRows() {
  TDXImageColourListBox::ClearRows();
  EachMarker(Markers, [](TDXControl* c) { c->Hide(); });
}

void TDXImageColourServerListBox::ApplyLook() {
  TDXImageListBox::ApplyLook();
  // Markers are rebuilt with the look because their places derive from Strings and RowHeight. With
  // a right edge of 310, the dedicated mark starts at 272, the lock at 285 and the ping panel at
  // 296.
  EachMarker(Markers, [](TDXControl* c) { c->Free(); });
  Markers.clear();
  const int right = Strings.X + Strings.Width;
  for (int r = 0; r < VisibleRows; ++r) {
    const int top = Strings.Y + r * RowHeight + 2;
    TMarkers m;
    m.lock = Create<TDXImage>(this, right - 25, top, 11, 11, Name + u" lock");
    m.lock->SetImage("alien\\edit\\lock.tga", 255);
    m.dedicated = Create<TDXImage>(this, right - 38, top, 11, 11, Name + u" dedi");
    m.dedicated->SetImage("alien\\edit\\dedi.tga", 255);
    m.ping = Create<TDXColorPanel>(this, right - 14, top, 11, 11, Name + u" ping");
    Markers.push_back(m);
  }
  EachMarker(Markers, [](TDXControl* c) { c->Hide(); });
  ClampSelection();
}

void TDXImageColourServerListBox::Paint() {
  TDXImageColourListBox::Paint();
  for (size_t s = 0; s < Markers.size(); ++s) {
    const TDXCIBData* d = Data(TopRow + static_cast<int32_t>(s));
    const TGameServerInfo* g = d ? d->Server : nullptr;
    // True only when Data returned an entry with a server, which is what makes g and d usable
    // below.
    const bool show = ShowServerIcons && g;
    Markers[s].lock->SetVisible(show && g->hasPassword);
    Markers[s].dedicated->SetVisible(show && g->dedicated);
    Markers[s].ping->SetVisible(show);
    if (show) Markers[s].ping->Colour = PingColour(d->Ping);
  }
}

}  // namespace zk::mp
