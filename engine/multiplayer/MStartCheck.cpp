/*
 * Turns a lobby record and a map description into the sides a game starts with, or into the text
 * number of the reason it can't start. The record is first normalised on a copy. One run object
 * then takes it through fixed stages that share a list of working sides and one result, and a
 * stage that blocks keeps the later ones from running. Colours, team definitions, positions and
 * nations draw from the same generator, so the number and order of draws are part of the outcome.
 * Adding, dropping or moving a draw changes what follows it, and machines agree only if they run
 * the same sequence.
 */
#include "engine/multiplayer/MStartCheck.h"

#include "engine/foundation/URandom.h"

#include <algorithm>

namespace zk::mp {

std::u16string TStartCheck::StatusText() const { return statusText ? FormatText(statusText, statusArgs) : u""; }

// Teams 1..8 sit at indices 0..7. The result 0 means either that the team number is outside that
// range or that the team has no definition yet.
int32_t TeamDefOfTeam(const TMultiGameInfo& info, int32_t team) {
  if (team < 1 || team > 8) return 0;
  return info.teamDefs[static_cast<size_t>(team - 1)];
}

// Later stages use these values as array indices, so the ranges enforced here are a precondition
// of the run.
TMultiGameInfo WithOptionResets(const TMultiGameInfo& info, const TMultiMapDesc& desc) {
  TMultiGameInfo r = info;
  const bool randomPositions = info.gameOptions[27] > 0, randomColours = info.gameOptions[28] > 0;
  for (uint8_t& d : r.teamDefs)
    if (randomPositions || d >= kTeamDefCount) d = 0;
  for (int32_t i = 0; i < std::min(r.playerCount, kMaxPlayers); ++i) {
    TMultiPlayerInfo& p = r.players[static_cast<size_t>(i)];
    // Values from the host outside their ranges count as not chosen (a team outside: not playing).
    if (p.colour < 0 || p.colour > 8) p.colour = 0;
    if (p.position < 0 || p.position > kStartPositions) p.position = 0;
    if (p.nation < 0 || p.nation > kNationCount) p.nation = 0;
    if (p.team < -1 || p.team > 8) p.team = -1;
    if (randomColours) p.colour = 0;
    if (desc.randomNations) p.nation = 0;
    // On a map with team definitions a chosen position survives, although the definitions above
    // were cleared. The definition drawn later must then allow it.
    if (randomPositions && !desc.HasTeamDefs()) p.position = 0;
  }
  return r;
}

namespace {

// Team and slot together identify a side. A colour, position or nation of 0 is still open and gets
// drawn. The players are indices into the record, in record order.
struct TWorkSide {
  int32_t team = 0, slot = 0, nation = 0, position = 0, colour = 0, kind6 = 0;
  std::string names;
  std::vector<int32_t> players;
};

std::u16string NationText(int32_t nation) { return nation >= 1 && nation <= 3 ? GetText(809 + nation) : u"?"; }

// One pass of the check over the record; it stops at the first block.
class TCheckRun {
 public:
  TCheckRun(const TMultiGameInfo& info, const TMultiMapDesc& desc) : info_(info), desc_(desc) {
    // Each run restarts the sequence, so checking an unchanged record again gives the same draws.
    rng_.Seed = static_cast<uint32_t>(static_cast<int32_t>(info.gameId));
  }

  TStartCheck Run() {
    BuildSides();
    if (!r_.blocked) CheckTeamCounts();
    if (!r_.blocked) DrawColours();
    if (!r_.blocked) PlaceSides();
    if (!r_.blocked) CheckReady();
    if (!r_.blocked) Finish();
    // Set after a block as well, when it holds the number of sides formed up to then.
    r_.sideCount = static_cast<int32_t>(sides_.size());
    return r_;
  }

 private:
  int32_t Draw(int32_t n) { return rng_.Random(n); }

  // Returns nothing, so that a stage can report and leave with a single return statement. A later
  // call replaces the earlier text and arguments.
  void Block(int32_t text, std::vector<FormatArg> args = {}) {
    r_.blocked = true;
    r_.statusText = text;
    r_.statusArgs = std::move(args);
  }

  const TMultiPlayerInfo& Player(int32_t i) const { return info_.players[static_cast<size_t>(i)]; }
  int32_t Count() const { return std::clamp(info_.playerCount, 0, kMaxPlayers); }
  int32_t DefOf(const std::array<uint8_t, 8>& defs, int32_t team) const {
    return team >= 1 && team <= 8 ? defs[static_cast<size_t>(team - 1)] : 0;
  }
  // The team definition that rules a side's positions: team 0, and every team of a map without
  // team definitions, uses entry 0.
  const TTeamDef& RulingDef(const std::array<uint8_t, 8>& defs, const TWorkSide& s) const {
    const int32_t e = desc_.HasTeamDefs() ? DefOf(defs, s.team) : 0;
    return desc_.teamDefs[static_cast<size_t>(std::clamp(e, 0, kTeamDefCount - 1))];
  }
  const TStartPosition& Position(int32_t p) const {
    return desc_.positions[static_cast<size_t>(std::clamp(p, 0, kStartPositions))];
  }

  void BuildSides() {
    for (int32_t i = 0; i < Count() && !r_.blocked; ++i) {
      const TMultiPlayerInfo& p = Player(i);
      if (p.spectator || p.team == -1) continue;
      const int32_t def = TeamDefOfTeam(info_, p.team);
      // Two different lobby teams may not share a definition, while several sides of one team may.
      // Teams still without one are left for the draw.
      if (def != 0)
        for (const TWorkSide& s : sides_)
          if (s.team != p.team && TeamDefOfTeam(info_, s.team) == def) return Block(870);
      auto it = std::find_if(sides_.begin(), sides_.end(),
                             [&](const TWorkSide& s) { return s.team == p.team && s.slot == p.sideSlot; });
      if (it == sides_.end()) {
        // The cap of 8 sides is also what lets every side get a colour of its own later.
        if (static_cast<int32_t>(sides_.size()) >= std::min(desc_.positionCount, 8)) return Block(882);
        sides_.emplace_back();
        // Growing the vector may move its elements, so the iterator is taken again.
        it = sides_.end() - 1;
      }
      it->players.push_back(i);
      // Each further player of a side overwrites these values, so the last one in the record
      // decides. If players 0 and 3 share a side with colours 4 and 5, the side gets 5, while
      // messages name player 0, the first in the list.
      it->team = p.team;
      it->slot = p.sideSlot;
      it->nation = p.nation;
      it->position = p.position;
      it->colour = p.colour;
      it->kind6 = p.kind6;
      it->names += p.name + " ";
    }
  }

  // Lobby teams 1..8 shown by the map whose first side has a leader who plays.
  int32_t CountTeams() const {
    int32_t teams = 0;
    for (int32_t t = 1; t <= 8; ++t) {
      if (desc_.teamDefs[static_cast<size_t>(t)].name.empty()) continue;
      // The leader is the player with the lowest side number, and the first in the record on a
      // tie. Spectators take part in this search, so a team led by one isn't counted.
      int32_t leader = -1, leaderSlot = 1 << 30;
      for (int32_t i = 0; i < Count(); ++i)
        if (Player(i).team == t && Player(i).sideSlot < leaderSlot) leader = i, leaderSlot = Player(i).sideSlot;
      if (leader >= 0 && !Player(leader).spectator) teams += 1;
    }
    return teams;
  }

  void CheckTeamCounts() {
    // Entry 0 limits the whole game, in teams on a map with team definitions and in sides
    // otherwise; -1 means no limit. With a minimum of 2 and one side, the check blocks with text
    // 894 and the argument 2.
    const TTeamDef& limits = desc_.teamDefs[0];
    r_.teamCount = CountTeams();
    const bool teamMap = desc_.HasTeamDefs();
    const int32_t n = teamMap ? r_.teamCount : static_cast<int32_t>(sides_.size());
    if (limits.minPlayers != -1 && n < limits.minPlayers) return Block(teamMap ? 898 : 894, {int64_t(limits.minPlayers)});
    if (limits.maxPlayers != -1 && n > limits.maxPlayers) return Block(teamMap ? 899 : 895, {int64_t(limits.maxPlayers)});
    // The other entries limit players, not sides, so two players sharing a side count as two. A
    // team whose definition is still open counts for no entry here.
    for (int32_t e = 1; e < kTeamDefCount; ++e) {
      const TTeamDef& d = desc_.teamDefs[static_cast<size_t>(e)];
      if (d.name.empty()) continue;
      int32_t players = 0;
      for (int32_t i = 0; i < Count(); ++i)
        if (!Player(i).spectator && Player(i).team != -1 && TeamDefOfTeam(info_, Player(i).team) == e) players += 1;
      if (d.minPlayers != -1 && players < d.minPlayers) return Block(896, {int64_t(d.minPlayers), d.name});
      if (d.maxPlayers != -1 && players > d.maxPlayers) return Block(897, {int64_t(d.maxPlayers), d.name});
    }
  }

  bool ColourTaken(int32_t colour, const TWorkSide* self) const {
    for (const TWorkSide& s : sides_)
      if (&s != self && s.colour == colour) return true;
    return false;
  }

  void DrawColours() {
    // Clashes between chosen colours are settled before anything is drawn, so the draws below only
    // have to avoid colours already in use.
    for (const TWorkSide& s : sides_)
      if (s.colour != 0 && ColourTaken(s.colour, &s)) return Block(869);
    for (TWorkSide& s : sides_) {
      if (s.colour != 0) continue;
      // Ends because at most 7 other sides exist for 8 colours. If 3 is taken and 3 is drawn, the
      // loop simply draws again.
      do {
        s.colour = Draw(8) + 1;
      } while (ColourTaken(s.colour, &s));
    }
  }

  // Positions and nations of the sides under the team definitions `defs`; a block ends it.
  void AssignPositionsAndNations(std::vector<TWorkSide>& sides, const std::array<uint8_t, 8>& defs) {
    auto positionTaken = [&](int32_t p, const TWorkSide* self) {
      for (const TWorkSide& o : sides)
        if (&o != self && o.position == p) return true;
      return false;
    };
    for (TWorkSide& s : sides) {
      const TTeamDef& def = RulingDef(defs, s);
      const std::string& leader = Player(s.players.front()).name;
      if (s.position <= 0 || s.position > kStartPositions) {
        s.position = 0;
        for (int32_t draws = 0;; ++draws) {
          // Gives up after 999 failed draws instead of proving that no position fits. The text
          // names the nation only if the side had chosen one.
          if (draws == 999) {
            if (s.nation >= 1 && s.nation <= 3) return Block(864, {leader, NationText(s.nation)});
            return Block(865, {leader});
          }
          const int32_t p = Draw(8) + 1;
          // A chosen nation narrows the draw to positions that admit it; an open nation is fitted
          // to the position in the second pass. The taken test covers all sides, so a position
          // chosen by a later side is avoided too.
          if (Position(p).available && def.allowed[static_cast<size_t>(p)] &&
              (s.nation < 1 || s.nation > 3 || Position(p).Admits(s.nation)) && !positionTaken(p, &s)) {
            s.position = p;
            break;
          }
        }
      } else {
        if (!def.allowed[static_cast<size_t>(s.position)]) return Block(866, {Position(s.position).name, def.name});
        if (positionTaken(s.position, &s)) return Block(867, {Position(s.position).name});
      }
    }
    for (TWorkSide& s : sides) {
      const TStartPosition& pos = Position(s.position);
      if (s.nation >= 1 && s.nation <= 3) {
        // Can only fail for a chosen position, since a drawn one was already matched to the chosen
        // nation.
        if (!pos.Admits(s.nation)) return Block(868, {NationText(s.nation), pos.name});
        continue;
      }
      for (int32_t draws = 0;; ++draws) {
        if (draws == 999) return Block(865, {Player(s.players.front()).name});  // the position admits no nation
        const int32_t n = Draw(3) + 1;
        if (pos.Admits(n)) {
          s.nation = n;
          break;
        }
      }
    }
  }

  // Draws the definitions of the teams that have none; false when the definitions ran out.
  bool DrawTeamDefs(std::vector<TWorkSide>& sides, std::array<uint8_t, 8>& defs) {
    for (const TWorkSide& s : sides) {
      // The first side of a team draws for the whole team; its other sides then find the
      // definition set and are skipped.
      if (s.team < 1 || s.team > 8 || DefOf(defs, s.team) != 0) continue;
      for (int32_t draws = 0;; ++draws) {
        if (draws == 999) return false;
        const int32_t d = Draw(desc_.teamDefCount) + 1;
        // Unnamed entries are drawn again, and such misses count towards the 999 tries.
        if (d >= kTeamDefCount || desc_.teamDefs[static_cast<size_t>(d)].name.empty()) continue;
        bool taken = false;
        for (const TWorkSide& o : sides)
          if (o.team != s.team && DefOf(defs, o.team) == d) taken = true;
        if (!taken) {
          defs[static_cast<size_t>(s.team - 1)] = static_cast<uint8_t>(d);
          break;
        }
      }
    }
    return true;
  }

  void PlaceSides() {
    bool undecided = false;
    if (desc_.HasTeamDefs())
      for (const TWorkSide& s : sides_)
        if (TeamDefOfTeam(info_, s.team) == 0) undecided = true;
    // With nothing to draw for the teams, a single pass works directly on the shared sides and its
    // block is final.
    if (!undecided) {
      AssignPositionsAndNations(sides_, info_.teamDefs);
      return;
    }
    // The number of attempts grows with the map's definitions: 2 definitions give 12 * 3 * 10 =
    // 360.
    const int32_t limit = (desc_.teamDefCount + 10) * (desc_.teamDefCount + 1) * 10;
    int32_t best = -1;
    int32_t keptText = 0;
    std::vector<FormatArg> keptArgs;
    for (int32_t attempt = 1;; ++attempt) {
      // Every attempt starts from the untouched sides and definitions, but the generator runs on,
      // so attempts can differ.
      std::vector<TWorkSide> sides = sides_;
      std::array<uint8_t, 8> defs = info_.teamDefs;
      r_.blocked = false;
      r_.statusText = 0;
      r_.statusArgs.clear();
      if (!DrawTeamDefs(sides, defs)) {
        Block(870);
        return;
      }
      AssignPositionsAndNations(sides, defs);
      int32_t score = 0;
      for (const TWorkSide& s : sides) score += (s.position > 0) + (s.nation > 0);
      // The message kept is that of the attempt that got furthest, the earliest on a tie. Three
      // sides with all positions and one nation set score 4 of 6.
      if (score > best) {
        best = score;
        keptText = r_.statusText;
        keptArgs = r_.statusArgs;
      }
      if (!r_.blocked) {
        // Only a successful attempt reaches the shared sides. The drawn definitions are dropped,
        // having served to steer the positions.
        sides_ = std::move(sides);
        return;
      }
      if (attempt >= limit) {
        Block(keptText ? keptText : r_.statusText, keptText ? keptArgs : r_.statusArgs);
        return;
      }
    }
  }

  // Runs after placement, so a problem with the map or the choices is reported before a missing
  // ready mark. Spectators who have a team must be ready too.
  void CheckReady() {
    for (int32_t i = 0; i < Count(); ++i)
      if (Player(i).team != -1 && !Player(i).ready) return Block(871);
  }

  void Finish() {
    // Counts every player in the record, including spectators and those without a team.
    if (Count() <= 1) return Block(875);
    r_.statusText = 872;
    for (const TWorkSide& s : sides_) {
      // Colours are unique and within 1..8 by now, so no side overwrites another and entry 0 stays
      // at its defaults.
      TMultiSideInfo& out = r_.sides[static_cast<size_t>(s.colour)];
      out.nation = s.nation;
      out.team = s.team;
      out.position = s.position;
      out.kind6 = s.kind6;
      out.names = s.names;
      out.playerCount = static_cast<int32_t>(s.players.size());
      for (size_t k = 0; k < s.players.size() && k < out.playerIndex.size(); ++k) {
        out.playerIndex[k] = s.players[k];
        // Stays -1 on a machine whose player belongs to no side, such as a spectator.
        if (s.players[k] == info_.myIndex) r_.mySide = s.colour;
      }
      if (s.team >= 1 && s.team <= 8) {
        TMultiTeamInfo& t = r_.teams[static_cast<size_t>(s.team)];
        if (t.sideCount < 8) {
          // The two arrays run in parallel: the same index gives a side's position and its colour.
          // Sides of team 0 get no team entry.
          t.teamPositions[static_cast<size_t>(t.sideCount)] = s.position;
          t.teamSides[static_cast<size_t>(t.sideCount)] = s.colour;
          t.sideCount += 1;
        }
      }
    }
    r_.canStart = true;
  }

  // Held by reference, so the record and the description must outlive the run.
  const TMultiGameInfo& info_;
  const TMultiMapDesc& desc_;
  TRuntimeRandom rng_;
  std::vector<TWorkSide> sides_;
  TStartCheck r_;
};

}  // namespace

TStartCheck RunStartCheck(const TMultiGameInfo& info, const TMultiMapDesc& desc) {
  // A named local keeps the normalised copy alive while the run refers to it.
  const TMultiGameInfo record = WithOptionResets(info, desc);
  return TCheckRun(record, desc).Run();
}

}  // namespace zk::mp
