#include "engine/session/UMessageLines.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/session/USessionState.h"
#include "engine/world/UUnitInfo.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace zk {

TMessageLineHooks MessageLineHooks;

THookSlots MessageLineHookSlots() {
  return {{"displayStrings", HookSet(MessageLineHooks.displayStrings)},
          {"lostInMultiplayer", HookSet(MessageLineHooks.lostInMultiplayer)},
          {"dumpSyncLog", HookSet(MessageLineHooks.dumpSyncLog)}};
}

namespace messagelines {

constexpr int32_t kSettleDelayTicks = 100;
constexpr int32_t kCheckSlots = 8;
const std::u16string kWhite = u"^FFFFFF";

// The value a player holds in a check: what it reported, 0 when it did not report.
uint32_t HeldValue(const CheckRecord& check, int32_t slot) { return check.reported[slot] ? check.value[slot] : 0; }

// One replacement of a template code; the argument is the element after the cursor, if any.
std::u16string Replacement(char16_t code, const TMessageElement* arg) {
  switch (code) {
    case u'c': return arg ? SideColourText(arg->number) : kWhite;
    case u'd': return arg ? AnsiToWide(std::to_string(arg->number)) : u"0";
    case u'p': return arg ? AnsiToWide(GetPlayerNamesOfSide(arg->number)) : u"";
    case u's': return arg ? arg->text : u"";
    case u't': return AnsiToWide(FormatGameTime(arg ? arg->number : 0));
    default: return u"";
  }
}

bool IsArgumentCode(char16_t code) {
  return code == u'c' || code == u'd' || code == u'p' || code == u's' || code == u't';
}

void Bound(std::u16string& line) {
  if (line.size() > kMaxMessageLineLength) line.resize(kMaxMessageLineLength);
}

}  // namespace messagelines

TUnicodeStringList& CounterTexts() { return GameSession().textLists.counters; }

void LoadCounterTexts() {
  try {
    CounterTexts().LoadFromFile(GameLocalizedName("Texts\\Counters.wri"));
  } catch (const EListFileError&) {
    // Without templates the lines that use them show only their colour code.
    CounterTexts().Clear();
  }
}

std::u16string ExpandMessageLine(const std::u16string& key, const std::vector<TMessageElement>& elements,
                                 size_t& cursor) {
  using namespace messagelines;
  const TUnicodeStringList& list = CounterTexts();
  const int32_t at = list.IndexOfText(key) + 1;  // a missing key takes the first line
  std::u16string source = at < list.Count() ? list.GetString(at) : std::u16string{};
  const size_t firstNonBlank = source.find_first_not_of(u' ');
  source.erase(0, firstNonBlank == std::u16string::npos ? source.size() : firstNonBlank);
  // One pass from left to right: an inserted text (a player name, a script string) is never
  // searched for codes again, so "%" in it stays as it is.
  // A full line still takes the arguments of its codes, so that they never show as lines.
  std::u16string line = kWhite;
  auto append = [&line](std::u16string_view text) {
    line.append(text.substr(0, kMaxMessageLineLength - std::min(line.size(), kMaxMessageLineLength)));
  };
  std::u16string previous;
  for (size_t i = 0; i < source.size(); ++i) {
    const char16_t c = source[i];
    if (c != u'%' || i + 1 == source.size()) {
      append(std::u16string_view(&source[i], 1));
      continue;
    }
    const char16_t code = source[++i];
    if (IsArgumentCode(code)) {
      const TMessageElement* arg = nullptr;
      if (cursor + 1 < elements.size()) arg = &elements[++cursor];
      previous = Replacement(code, arg);
    }
    append(previous);
  }
  return line;
}

void UpdateMessageLines() {
  using namespace messagelines;
  TGameSessionState& s = GameSession();
  s.messageLineCount = 0;
  for (auto& line : s.messageLines) line.clear();
  if (IsMultiplayerGame() && PendingCheck()) {
    s.messageLines[0] = kWhite + u"Synchronization lost";
    s.messageLineCount = 1;
    return;
  }
  std::vector<TMessageElement> elements;
  if (MessageLineHooks.displayStrings) MessageLineHooks.displayStrings(elements);
  const int32_t capacity = static_cast<int32_t>(s.messageLines.size());
  for (size_t i = 0; i < elements.size() && s.messageLineCount < capacity; ++i) {
    std::u16string text = elements[i].text;
    if (!text.empty() && text[0] == u'#') text = ExpandMessageLine(text.substr(1), elements, i);
    Bound(text);
    s.messageLines[static_cast<size_t>(s.messageLineCount++)] = std::move(text);
  }
}

bool& SyncLogWritten() {
  static bool written = false;
  return written;
}

void CheckMultiplayerSync() {
  using namespace messagelines;
  if (!IsMultiplayerGame()) return;
  ExpireCheckRecords();
  CheckRecord* check = PendingCheck();
  if (!check) return;
  if (!SyncLogWritten()) {
    if (MessageLineHooks.dumpSyncLog) MessageLineHooks.dumpSyncLog();
    SyncLogWritten() = true;
  }
  if (CurrentGameTick() <= check->checkTick + kSettleDelayTicks) return;
  // The value most active players hold; a tie goes to the lowest-numbered player's value.
  uint32_t majority = 0;
  int32_t best = 0;
  for (int32_t slot = 0; slot < kCheckSlots; ++slot) {
    if (!PlayerSlotActive(slot)) continue;
    int32_t count = 0;
    for (int32_t other = 0; other < kCheckSlots; ++other)
      if (PlayerSlotActive(other) && HeldValue(*check, other) == HeldValue(*check, slot)) ++count;
    if (count > best) {
      best = count;
      majority = HeldValue(*check, slot);
    }
  }
  const int32_t local = MultiplayerTables.localPlayer;
  if (best > 0 && local >= 0 && local < kCheckSlots && HeldValue(*check, local) == majority) {
    SettlePendingCheck();
    SyncLogWritten() = false;
    return;
  }
  if (MessageLineHooks.lostInMultiplayer) MessageLineHooks.lostInMultiplayer();
}

std::string FormatGameTime(int32_t ticks) {
  const int64_t a = std::llabs(static_cast<int64_t>(ticks));
  const int64_t seconds = a / 35 % 60, minutes = a / 2100 % 60, hours = a / 126000;
  auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string text = hours > 0 ? std::to_string(hours) + ":" + two(minutes) : std::to_string(minutes);
  text += ":" + two(seconds);
  return ticks < 0 ? "-" + text : text;
}

}  // namespace zk
