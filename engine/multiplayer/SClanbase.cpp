/*
 * Talks to the ladder service by posting web forms and turning each reply into a short text for
 * the caller. LadderStatus and LadderLogin deal with the service and one player, while the start
 * and end reports describe a game from a TLadderGame that the caller has filled in. The login
 * takes two posts, because the second needs the session id and the seed that the first one brings.
 * Login and reports answer "OK" on success and another text on failure, and an exception during
 * the exchange becomes such a text too. A post that did not get through also leaves its socket
 * error in LadderStatusText.
 */
#include "engine/multiplayer/SClanbase.h"

#include <chrono>
#include <climits>
#include <functional>
#include <stdexcept>
#include <cstdio>
#include <thread>

namespace zk::mp {

uint8_t LadderServiceState = 0;
std::string LadderStatusText;
TPlayerStats LadderPlayerStats;

// Built on the first call, so it can be used even while other globals are still being set up.
// Callers change the settings through the reference, and the next exchange reads them.
TLadderConfig& LadderConfig() {
  static TLadderConfig config;
  return config;
}

namespace {

std::vector<THttpField> VersionForm(std::vector<THttpField> form) {
  form.push_back({"ZKVER", DottedVersion(kGameVersionText)});
  return form;
}

// Takes the signed and the unsigned 32-bit range and folds the upper half into negative numbers:
// "4294967295" gives -1. The whole text must be a number: "12a" is used up to 2 of its 3
// characters and throws.
int32_t ToInt(const std::string& s) {
  size_t used = 0;
  const long long v = std::stoll(s, &used);  // a conversion error's message becomes the result
  if (used != s.size() || v < INT32_MIN || v > UINT32_MAX) throw std::invalid_argument("'" + s + "' is not a valid integer value");
  return int32_t(v);
}

// The outcome of a report: "OK", the error text, or the quoted reply; a failed post leaves the
// result as it was and notes the socket error.
std::string ReportOutcome(const TWebPost& post) {
  if (!post.posted) {
    LadderStatusText = post.failure;
    return "Unknown Error";
  }
  if (IsOkReply(post.reply)) return "OK";
  std::string result;
  if (TakeErrorReply(post.reply, result)) return result;
  return QuotedReply(post.reply);
}

// An item of the ladder's lists, which end every item with ";": a ";" or a control character
// (CR, the character 1) of a name would shift the list or break the form, so it becomes "_".
std::string LadderListItem(std::string text) {
  // The unsigned cast matters where char is signed: a byte of 0x80 or more would be negative
  // there, count as a control character and become "_".
  for (char& ch : text)
    if (ch == ';' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '_';
  return text;
}

// Gives one item per player in the order of g.players, so the same position in every list means
// the same player. An empty item still gets its ";" to hold the place. Names "A;B" and "C" give
// "A_B;C;".
std::string Joined(const TLadderGame& g, const std::function<std::string(size_t)>& item) {
  std::string s;
  for (size_t i = 0; i < g.players.size(); ++i) s += LadderListItem(item(i)) + ";";
  return s;
}

}  // namespace

std::string IPv4Text(const net::TSockAddr& a) { return net::FormatSockAddr(a, false); }

// The first side from 1 to 8 that lists this player index wins. Entry 0 of the array is not
// searched, which leaves 0 free to mean "on no side".
int32_t SideOfPlayer(const TLadderGame& game, int32_t player) {
  for (int s = 1; s <= 8; ++s)
    for (int32_t p : game.sides[size_t(s)].players)
      if (p == player) return s;
  return 0;
}

void LadderStatus() {
  // Set before the post, so that each early return and exception leaves 1. Only an OK reply that
  // reads "up", in any letter case, raises it to 2.
  LadderServiceState = 1;
  LadderStatusText.clear();
  try {
    const TWebPost post = PostServiceForm(LadderConfig().address, VersionForm({{"ACTION", "STATUS"}}), LadderConfig().http);
    if (!post.posted) {
      LadderStatusText = post.failure;
      return;
    }
    if (IsOkReply(post.reply)) {
      LadderStatusText = ReplyData(post.reply);
      std::string lower = LadderStatusText;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "up") LadderServiceState = 2;
    } else if (IsErrorReply(post.reply)) {
      LadderStatusText = QuotedReply(post.reply);
    }
  } catch (const std::exception& e) {
    LadderStatusText = e.what();
  }
}

// Go by the returned text, not by the outputs: sessionId and userId are written after the first
// post, so they may already be changed when the password step fails.
std::string LadderLogin(const std::string& user, const std::string& password, std::string& sessionId,
                        int32_t& userId) {
  std::string result = "Unknown Error";
  // Checked ahead of the first post, so not even the user name goes to a refused address.
  if (!IsSecureOrLoopbackAddress(LadderConfig().address))
    return "The ladder address does not use HTTPS: the password is not sent";
  try {
    const TWebPost first =
        PostServiceForm(LadderConfig().address, VersionForm({{"ACTION", "LINUN"}, {"UN", user}}), LadderConfig().http);
    if (!first.posted) {
      LadderStatusText = first.failure;
      return result;
    }
    if (!IsOkReply(first.reply)) {
      if (!TakeErr401Reply(first.reply, "Incorrect Username", result) && !TakeErrorReply(first.reply, result))
        result = QuotedReply(first.reply);
      return result;
    }
    std::vector<std::string> items;
    SplitReplyList(ReplyData(first.reply), items);
    if (items.size() < 3) throw std::invalid_argument("The ladder service sent too few items");
    sessionId = items[0];
    const int32_t seed = ToInt(items[1]);
    userId = ToInt(items[2]);
    const TWebPost second = PostServiceForm(
        LadderConfig().address, {{"ACTION", "LINPW"}, {"SID", items[0]}, {"PWD", ShiftBySeed(password, seed, false)}},
        LadderConfig().http);
    if (!second.posted) {
      LadderStatusText = second.failure;
      return result;
    }
    if (IsOkReply(second.reply)) {
      SplitReplyList(ReplyData(second.reply), items);
      // Reset first, so that nothing of an earlier login survives a shorter reply. The three
      // figures are read together or not at all, and the tag needs a fourth item.
      LadderPlayerStats = TPlayerStats{};
      if (items.size() > 2) {
        LadderPlayerStats.figure1 = ToInt(items[0]);
        LadderPlayerStats.figure2 = ToInt(items[1]);
        LadderPlayerStats.figure3 = ToInt(items[2]);
      }
      if (items.size() > 3) LadderPlayerStats.tag = items[3];
      if (!LadderPlayerStats.tag.empty()) LadderPlayerStats.tag = "(" + LadderPlayerStats.tag + ") ";
      return "OK";
    }
    if (!TakeErr401Reply(second.reply, "Incorrect Password", result) && !TakeErrorReply(second.reply, result))
      result = QuotedReply(second.reply);
  } catch (const std::exception& e) {
    result = e.what();
  }
  return result;
}

std::string SendLadderGameStart(const TLadderGame& g) {
  try {
    std::vector<THttpField> form = {{"ACTION", "SGI"}, {"COUNT", std::to_string(g.players.size())}};
    // An index outside the line-up reports host 0 instead of reading past the players.
    const uint32_t hostId = (g.myIndex >= 0 && size_t(g.myIndex) < g.players.size()) ? g.players[size_t(g.myIndex)].ladderUserId : 0;
    form.push_back({"HOST", std::to_string(hostId)});
    if (g.officialMod) {
      char version[32];
      // "%g" drops the decimals of a whole number, so 2.0 prints as "2" and gets ".0" back below,
      // while 1.25 stays as it is.
      std::snprintf(version, sizeof version, "%g", g.modVersion);
      std::string v = version;
      if (v.find('.') == std::string::npos) v += ".0";
      form.push_back({"MODDIR", g.modFolder});
      form.push_back({"MODNAME", g.modName});
      form.push_back({"MODVER", v});
    }
    form.push_back({"NAMES", Joined(g, [&](size_t i) { return g.players[i].name; })});
    form.push_back({"SID", Joined(g, [&](size_t i) { return g.players[i].ladderId; })});
    form.push_back({"UID", Joined(g, [&](size_t i) { return std::to_string(g.players[i].ladderUserId); })});
    form.push_back({"NATIONS", Joined(g, [&](size_t i) { return std::to_string(g.players[i].nation); })});
    form.push_back({"POSITIONS", Joined(g, [&](size_t i) {
                      // A player on no side is sent as position "-1"; the COLOURS list sends the
                      // side number itself, with 0 for the same case.
                      const int32_t s = SideOfPlayer(g, int32_t(i));
                      return s ? std::to_string(g.sides[size_t(s)].position) : std::string("-1");
                    })});
    form.push_back({"COLOURS", Joined(g, [&](size_t i) { return std::to_string(SideOfPlayer(g, int32_t(i))); })});
    form.push_back({"ISSPEC", Joined(g, [&](size_t i) { return std::string(g.players[i].spectator ? "-1" : "0"); })});
    form.push_back({"ISCOMP", Joined(g, [&](size_t i) { return std::string(g.players[i].computer ? "-1" : "0"); })});
    form.push_back({"IPS", Joined(g, [&](size_t i) {
                      const auto& a = g.players[i].address;
                      return net::IsIpv4Address(a) ? IPv4Text(a) : std::string("127.0.0.1");
                    })});
    if (LadderConfig().testMode) form.push_back({"CBTESTMODE", "1"});
    std::vector<std::string> teams;
    // Empty teams are left out and the rest numbered without gaps: if only teams 2 and 5 have
    // players, they go out as TEAMS1 and TEAMS2. A player whose team is outside 1 to 8 appears in
    // none.
    for (int t = 1; t <= 8; ++t) {
      std::string ids;
      for (const TLadderPlayer& p : g.players)
        if (p.team == t) ids += std::to_string(p.ladderUserId) + ";";
      if (!ids.empty()) teams.push_back(ids);
    }
    form.push_back({"TEAMCOUNT", std::to_string(teams.size())});
    for (size_t k = 0; k < teams.size(); ++k) form.push_back({"TEAMS" + std::to_string(k + 1), teams[k]});
    form.push_back({"MAPNAME", g.mapName});
    return ReportOutcome(PostServiceForm(LadderConfig().address, form, LadderConfig().http));
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string SendLadderGameEnd(const TLadderGame& g, uint8_t code, bool lost, const std::string& error) {
  try {
    // Without a valid index the report still goes out, under "NOID" and user 0. A lost game sends
    // "-1" in place of the code.
    const bool known = g.myIndex >= 0 && size_t(g.myIndex) < g.players.size();
    std::vector<THttpField> form = {{"ACTION", "EGWL"},
                                    {"SID", known ? g.players[size_t(g.myIndex)].ladderId : std::string("NOID")},
                                    {"UID", std::to_string(known ? g.players[size_t(g.myIndex)].ladderUserId : 0)},
                                    {"MESSAGE", lost ? std::string("-1") : std::to_string(code)}};
    if (!error.empty()) form.push_back({"ERROR", error});
    return ReportOutcome(PostServiceForm(LadderConfig().address, form, LadderConfig().http));
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string ReportLadderGameEnd(const TLadderGame& g, uint8_t code, bool lost, const std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  std::string result;
  for (int attempt = 0; attempt < 3; ++attempt) {
    result = SendLadderGameEnd(g, code, lost, error);
    // The due time counts from the start of the whole report, not of this attempt. If the first
    // try fails after 200 ms, the wait is 300 ms; from the second try on the time has passed and
    // the sleep returns at once.
    const auto due = start + std::chrono::milliseconds(500);
    if (result == "OK") break;
    std::this_thread::sleep_until(due);
  }
  return result;
}

}  // namespace zk::mp
