/*
 * Turns a side's snapshots into rectangles, icons and texts for the debriefing graphs, and works
 * out the summary series and score ranks. Nothing is kept between calls: the drawers append to the
 * caller's list, so the order of the calls is the order of the items. Timelines and strength graph
 * share ColumnX and TimeGrid, which puts a snapshot at the same x in both for equal x, width and
 * list length. Snapshot 0 is never drawn or summed; columns and series start at snapshot 1.
 */
#include "engine/gameui/UDebriefGraphs.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <utility>

#include "platform/text/CodePage.h"

namespace zk {

// Six snapshots make a minute, and the text is hours and two-digit minutes with the remainder
// dropped: 90 gives "0:15", 390 gives "1:05".
std::u16string FormatDebriefTime(int32_t n) {
  if (n < 0) return u"0:00";
  char text[48];
  const int32_t minutes = n / 6;
  if (minutes > 59)
    std::snprintf(text, sizeof text, "%d:%02d", n / 360, (n % 360) / 6);
  else
    std::snprintf(text, sizeof text, "0:%02d", minutes);
  return AnsiToWide(text);
}

// The whole minutes of n pick the first row that reaches them: 29 snapshots are 4 minutes and get
// steps 1 and 6, 30 are 5 minutes and get 2 and 12. A negative n or more than 240 minutes falls
// through to the widest steps.
TTimeAxisSteps ChooseTimeAxisSteps(int32_t n) {
  static const struct {
    int32_t upTo, tick, label;
  } kSteps[] = {{4, 1, 6}, {10, 2, 12}, {20, 3, 30}, {40, 6, 60}, {60, 6, 120}, {120, 12, 180}, {240, 30, 360}};
  if (n >= 0)
    for (const auto& s : kSteps)
      if (n / 6 <= s.upTo) return {s.tick, s.label};
  return {60, 720};
}

int32_t DebriefGraphWidth(int32_t imageWidth) { return std::abs(imageWidth - 30) - 10; }

namespace {

// Empty rectangles are dropped here, so callers may pass a bar of height 0 unchecked.
void Rect(std::vector<TGraphItem>& out, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (w <= 0 || h <= 0) return;
  TGraphItem i;
  i.x = x, i.y = y, i.w = w, i.h = h, i.colour = colour;
  out.push_back(std::move(i));
}

void Text(std::vector<TGraphItem>& out, int32_t x, int32_t y, const std::u16string& text, uint32_t colour,
          int32_t font, bool centred, bool vcentred = false) {
  TGraphItem i;
  i.kind = TGraphItem::kText;
  i.x = x, i.y = y, i.text = text, i.colour = colour, i.font = font, i.centred = centred, i.vcentred = vcentred;
  out.push_back(std::move(i));
}

// Multiplying before dividing keeps rounding from adding up: with x 10, width 300 and 7 columns,
// column 1 is at 52 and column 7 exactly at 310. The count must not be 0.
int32_t ColumnX(int32_t x, int32_t s, int32_t width, int32_t count) { return x + s * width / count; }

// The icon an event makes in a timeline: its row (0 to 3, -1 for none), kind and colour.
struct TEventIcon {
  int32_t row = -1, kind = 0, colour = 0;
};

// Row -1 tells DrawTimeline to skip the event. In the gains, codes 4 and 5 take the colour of the
// side in the event, the others that of the own side.
TEventIcon EventIcon(TTimelineKind timeline, uint8_t code, uint8_t side, int32_t ownSide) {
  switch (timeline) {
    case kGainsTimeline:
      switch (code) {
        case 12: return {0, 1, ownSide};
        case 0: return {1, 3, ownSide};
        case 4: return {1, 3, side};
        case 1: return {2, 4, ownSide};
        case 5: return {2, 4, side};
        case 13: return {3, 5, ownSide};
        default: return {};
      }
    case kLossesTimeline:
      switch (code) {
        case 6: return {0, 2, side};
        case 2:
        case 7: return {1, 3, side};
        case 3:
        case 8: return {2, 4, side};
        default: return {};
      }
    default:
      switch (code) {
        case 9: return {0, 2, side};
        case 10: return {1, 3, side};
        case 11: return {2, 4, side};
        default: return {};
      }
  }
}

// The time grid of a column: the main line and the label at label steps, the ticks at tick steps.
void TimeGrid(std::vector<TGraphItem>& out, int32_t s, int32_t xs, int32_t top, int32_t height, int32_t labelY,
              const TTimeAxisSteps& steps, const TDebriefColours& colours, bool label) {
  if (steps.label > 0 && s % steps.label == 0) {
    Rect(out, xs, top, 1, height, colours.mainGrid);
    if (label) Text(out, xs, labelY, FormatDebriefTime(s), colours.minor, 1, true);
  }
  if (steps.tick > 0 && s % steps.tick == 0) {
    Rect(out, xs, top, 1, 2, colours.minor);
    Rect(out, xs, top + height - 2, 1, 2, colours.minor);
  }
}

}  // namespace

void DrawTimeline(std::vector<TGraphItem>& out, TTimelineKind kind, int32_t x, int32_t y,
                  const std::vector<TStatSnapshot>& list, int32_t ownSide, const TDebriefLayout& layout,
                  const TTimeAxisSteps& steps, const TDebriefColours& colours, const std::u16string& title) {
  Text(out, x, y, title, colours.mainGrid, 0, false);
  y += layout.titleHeight;
  const int32_t rows = kind == kGainsTimeline ? 4 : 3;
  const int32_t height = layout.rowOffset[rows - 1] + layout.rowHeight;
  const int32_t count = int32_t(list.size()) - 1;
  const int32_t width = layout.width;
  Rect(out, x, y, 1, height, colours.mainGrid);
  // The right edge of the last icon drawn in each row, kept across snapshots; the start value lets
  // the first icon through.
  int32_t stackEnd[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  int32_t totals[4] = {};
  for (int32_t s = 1; s <= count; ++s) {
    const int32_t xs = ColumnX(x, s, width, count);
    int32_t next[4] = {};     // where the next icon of the row goes in this snapshot
    bool started[4] = {}, dropped[4] = {};
    for (const auto& [code, side] : list[size_t(s)].events) {
      const TEventIcon icon = EventIcon(kind, code, side, ownSide);
      if (icon.row < 0 || icon.row >= rows) continue;
      const int r = icon.row;
      ++totals[r];
      if (!started[r]) {
        started[r] = true;
        next[r] = xs;
        // A column that begins under the previous icons moves right to their end if the overlap is
        // at most 12, otherwise its icons in this row are left out, though still counted in the
        // total. One icon at 100 ends at 113, so a column at 101 starts at 113; three icons end at
        // 117, so a column at 104 is dropped.
        if (xs < stackEnd[r]) {
          if (stackEnd[r] - xs <= 12)
            next[r] = stackEnd[r];
          else
            dropped[r] = true;
        }
      }
      if (dropped[r]) continue;
      TGraphItem i;
      i.kind = TGraphItem::kIcon;
      i.x = next[r];
      i.y = y + layout.rowOffset[r] + (layout.rowHeight - kDebriefIconHeight) / 2;
      i.w = kDebriefIconWidth, i.h = kDebriefIconHeight;
      i.iconKind = icon.kind, i.iconColour = icon.colour;
      out.push_back(i);
      stackEnd[r] = next[r] + kDebriefIconWidth;
      // Icons of one snapshot overlap, each 2 pixels right of the one before.
      next[r] += 2;
    }
    TimeGrid(out, s, xs, y, height, y - layout.timeHeight, steps, colours, true);
  }
  Rect(out, x, y, width + 10, 1, colours.minor);
  Rect(out, x, y + height - 1, width + 10, 1, colours.minor);
  if (count > 0)
    for (int r = 0; r < rows; ++r)
      if (totals[r] > 0)
        Text(out, ColumnX(x, count, width, count) + 15, y + layout.rowOffset[r] + layout.rowHeight / 2,
             AnsiToWide(std::to_string(totals[r])), colours.mainGrid, 1, false, true);
}

int32_t LargestStrength(const std::vector<TStatSnapshot>& list) {
  int32_t d = 0;
  // Starting from 0 means a list without a snapshot 1 gives 0, for which DrawStrengthGraph draws
  // no bars.
  for (size_t s = 1; s < list.size(); ++s) {
    const int16_t* v = list[s].values;
    d = std::max(d, int32_t(v[3]) + v[4] + v[5]);
  }
  return d;
}

void DrawStrengthGraph(std::vector<TGraphItem>& out, int32_t x, int32_t y, const std::vector<TStatSnapshot>& list,
                       int32_t maximum, const TDebriefLayout& layout, const TTimeAxisSteps& steps,
                       const TDebriefColours& colours, const std::u16string& title) {
  Text(out, x, y, title, colours.mainGrid, 0, false);
  const int32_t titleBottom = y + layout.titleHeight;
  const int32_t titleRight = x + layout.titleWidth;
  y = titleBottom;
  // A maximum passed in lets several graphs share one scale.
  const int32_t d = maximum == -1 ? LargestStrength(list) : maximum;
  const int32_t base = layout.imageHeight - 10;
  // The tallest bar ends 10 below the title height: with picture height 200 and title height 16,
  // base is 190, usable 164 and the top at 26.
  const int32_t usable = layout.imageHeight - layout.titleHeight - 20;
  const int32_t height = std::max(base - y, 0);
  Rect(out, x, y, 1, height, colours.mainGrid);
  Rect(out, x, y, 5, 1, colours.minor);
  Rect(out, x, base - 1, 5, 1, colours.minor);
  const int32_t count = int32_t(list.size()) - 1;
  for (int32_t s = 1; s <= count; ++s) {
    const int32_t xs = ColumnX(x, s, layout.width, count);
    // A label that would overlap the title is left out.
    const bool label = xs + 20 < x || xs - 20 > titleRight;
    TimeGrid(out, s, xs, y, height, y - layout.timeHeight, steps, colours, label);
    // A bar fills the space from the previous column to its own, so the first one belongs to
    // snapshot 2. The test of d also guards the division in bar.
    if (s < 2 || d <= 0) continue;
    const int16_t* v = list[size_t(s)].values;
    const int32_t people = v[3], vehicles = v[4], buildings = v[5];
    const int32_t x0 = ColumnX(x, s - 1, layout.width, count);
    auto bar = [&](int32_t value, uint32_t colour) {
      const int32_t h = int32_t(int64_t(usable) * value / d);
      Rect(out, x0, base - h, xs - x0, h, colour);
    };
    // All three bars stand on the base, so they must go from tallest to shortest for the later
    // ones to cover the earlier. With 30 people, 20 vehicles and 10 buildings the heights stand
    // for 60, 40 and 30, leaving vehicles visible on top, buildings in the middle and people
    // below.
    bar(people + vehicles + buildings, colours.vehicles);
    bar(people + buildings, colours.buildings);
    bar(people, colours.people);
  }
  Rect(out, x, y, layout.width + 10, 1, colours.minor);
  Rect(out, x, base - 1, layout.width + 10, 1, colours.minor);
}

// Gives one value per snapshot and stops at the end of the list, so the result can be shorter than
// points.
std::vector<int32_t> SummarySeries(const std::vector<TStatSnapshot>& list, TSummaryValue value, int32_t points) {
  std::vector<int32_t> out;
  int32_t running = 0;
  for (int32_t i = 1; i <= points && size_t(i) < list.size(); ++i) {
    const TStatSnapshot& s = list[size_t(i)];
    for (const auto& [code, side] : s.events) {
      (void)side;
      switch (value) {
        // A net count: gains add 1, losses take 1 away, so it can fall, and it goes below 0 if
        // losses outnumber the gains recorded.
        case kSumVehicles: running += (code == 0 || code == 4) ? 1 : (code == 2 || code == 7) ? -1 : 0; break;
        case kSumBuildings: running += (code == 1 || code == 5) ? 1 : (code == 3 || code == 8) ? -1 : 0; break;
        case kSumResearch: running += code == 13; break;
        case kSumKills: running += code >= 9 && code <= 11; break;
        case kSumLosses: running += code >= 6 && code <= 8; break;
        default: break;
      }
    }
    switch (value) {
      case kSumStrength: out.push_back(int32_t(s.values[3]) + s.values[4] + s.values[5]); break;
      case kSumPeople: out.push_back(s.values[0]); break;
      case kSumCrates: out.push_back(s.values[6]); break;
      case kSumOil: out.push_back(s.values[7]); break;
      case kSumSiberite: out.push_back(s.values[8]); break;
      default: out.push_back(running); break;
    }
  }
  return out;
}

// Overwrites the caller's scores of sides that take no part with -1.
std::vector<TScoreRow> RankScores(int32_t scores[8], const bool takesPart[8]) {
  for (int i = 0; i < 8; ++i)
    if (!takesPart[i]) scores[i] = -1;
  std::pair<int32_t, int32_t> pairs[8];
  for (int i = 0; i < 8; ++i) pairs[i] = {scores[i], i + 1};
  // This exchange does not keep equal scores in side order: 3, 3, 5 for sides 1 to 3 swaps sides 1
  // and 3 and ends as side 3, 2, 1.
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j)
      if (pairs[i].first < pairs[j].first) std::swap(pairs[i], pairs[j]);
  std::vector<TScoreRow> rows;
  for (const auto& [score, side] : pairs)
    if (takesPart[side - 1]) rows.push_back({side, u"", score});
  // Each pass handles one run of k equal scores and labels only its first row: 9, 7, 7, 4 gives
  // "1.", "2. - 3.", an empty text and "4.".
  for (size_t i = 0; i < rows.size();) {
    size_t k = 1;
    while (i + k < rows.size() && rows[i + k].score == rows[i].score) ++k;
    const std::string n = std::to_string(i + 1);
    rows[i].rank = AnsiToWide(k == 1 ? n + "." : n + ". - " + std::to_string(i + k) + ".");
    i += k;
  }
  return rows;
}

}  // namespace zk
