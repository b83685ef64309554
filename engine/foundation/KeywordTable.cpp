/*
 * Keeps one numbered list of texts and answers in both directions, from a number to its text and
 * from a word to its number. The literal array is copied into strings shifted by one place, so
 * that numbers index them directly. The search by word runs over a second, sorted, upper-case
 * table made from the map keywords alone. Both tables are built on first use and not changed
 * afterwards.
 */
#include "engine/foundation/KeywordTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "engine/foundation/tsoubor.h"

namespace zk {

namespace {

// The position is the number: entry i here is keyword i + 1, so a text put in the middle renumbers
// all that follow and shifts the ranges fixed in the header. With fewer texts than KeywordCount
// the remaining entries would be null pointers, from which Texts cannot make strings.
const char* const kKeywords[KeywordCount] = {
    // 1 to 244: keywords of saved games and maps (their numbers are the codes of the save stream).
    "MAIN_DEFINITIONS", "END_OF_MAIN_DEFINITIONS", "SIZE", "TICK", "HEXES", "END_OF_HEXES", "LINE",
    "NODES", "END_OF_NODES", "ENVIROMENT", "END_OF_ENVIROMENT", "ON_HEX", "SET", "TREE", "UNITS",
    "END_OF_UNITS", "UNIT", "POS", "SIDE", "HP", "SPEED", "ACTION", "STATE", "PLAN", "ATTACK",
    "SELECTION", "TASKS", "END_OF_TASKS", "TASK", "DRAW", "FROM_TO_POS", "FROM_TO_XY",
    "LAST_ACTION", "TYPE", "MOVE", "HUMAN", "NAME", "ATTR", "SKILLS", "INSIDE", "COLORS", "SEQ",
    "VEHICLE", "NATION", "DRIVER", "WEAPON_DEST_DIR", "ANIM", "LEAN", "SMOKE_INTENSITY",
    "SMOKE_ELEMENTS", "USER_INTERFACE", "END_OF_USER_INTERFACE", "ACTIVE_UNIT", "NUMBERED_GROUP",
    "VIEW", "DEFINITION", "END_OF_DEFINITION", "GAME_STATE", "END_OF_GAME_STATE", "BUILDING",
    "COLOR_CODE", "SEQ_REC", "IS_DRIVER", "IS_LAKE", "MOUSE_TEXTS", "PLAYER_NUMBER", "GRASS_COLOR",
    "RANDOMS", "END_OF_RANDOMS", "RANDOM_SEED", "WIND_TIME", "WIND_STRENGTH", "WIND_SCATTER",
    "FACE", "GROUND_BMP", "MAP_GBI", "WATER_BINIMAGE", "WATERFALL", "EAGLES", "WAVES", "NEW_UNITS",
    "END_OF_NEW_UNITS", "UNITMODE", "WEAPON_LOADING", "ANIM_STATES", "DYING", "CLASS", "SEX",
    "CHASSIS", "COMBINATION", "ANIM_BODY", "ANIM_LEGS", "BLOOD", "WATER_COLORS", "MUCHY_RECT",
    "ANIMGROUND", "END_OF_ANIMGROUND", "EXTERNAL_NODES", "LEVEL", "IS_MASON", "IS_INSIDE", "BASES",
    "END_OF_BASES", "BASE", "CANS", "OIL", "SIBERIUM", "POOL", "POOL_NUM", "PARAMS", "TECHS",
    "END_OF_TECHS", "AREAS", "END_OF_AREAS", "AREA", "COLOR", "SHORTCUT", "DATA", "ACTIVE",
    "VISIBLE", "ATTITUDES", "END_OF_ATTITUDES", "SPECS", "END_OF_SPECS", "UNPLACED", "IDENT",
    "LAST", "GALERY", "BUILDRETRIES", "IS_REMOTE_DRIVER", "REMOTECOUNT", "COLDMEAT",
    "END_OF_COLDMEAT", "MEAT_DEF", "END_OF_MEAT_DEF", "TASKDELAY", "AGGRESSIVITY", "APEMAN_PARAMS",
    "CRATE", "BSKILLS", "EXPERIENCES", "REQUEST", "SERVE_FOR", "FUEL", "TURRET_WEAPON", "CHARGE",
    "SPEAKER", "CRAWL", "CARGO", "CONSTRUCT", "RESEARCH", "SUSPEND", "FOG_TYPE", "RESTRICTS",
    "END_OF_RESTRICTS", "TRANSPORT", "IMPORTANCE", "EXTERNAL_SECTORS", "LINES", "LIMITS",
    "TELEPORT_EXIT", "ACTION_PARAMS", "PATROL", "REMEMBER", "LAST_MISSION", "FOGSIDES", "SEE_AREA",
    "END_OF_SEE_AREA", "NEW_FUEL", "CRATE_TYPE", "MISSION_OBJECTIVES", "MISSION_OBJECTIVES_FULL",
    "COLOR_MINIMAP", "FOGOBJ", "END_OF_FOGOBJ", "FOG_BUILDING", "FOG_CRATE", "END_OF_FOG_CRATE",
    "END_OF_FOG_BUILDING", "FOG_SHAPE", "MISSILES", "END_OF_MISSILES", "ONE_MISSILE",
    "END_OF_ONE_MISSILE", "EXPLOSIONS", "END_OF_EXPLOSIONS", "CRATERS", "END_OF_CRATERS",
    "ACTION_PARAMS2", "LAPSER_EFECTS", "END_OF_LAPSER_EFECTS", "TAMER", "ACTIVE_ATTACK",
    "LASER_EFECTS", "END_OF_LASER_EFECTS", "ATTACKS", "END_OF_ATTACKS", "SMALL_VERSION", "VOICE",
    "MC_COMMANDS", "END_OF_MC_COMMANDS", "UNSUITABLE", "MICROLOGIC", "REGID", "AREA_DONT_LEAVE",
    "AREA_TO_GUARD", "AREA_TO_PROTECT", "AREA_RETREAT_PEOPLE", "AREA_RETREAT_VEHICLES",
    "REFRESH_TIME", "UNITS_TO_PROTECT", "EXPIRE_STOPS_TO_ATTACK", "EXPIRE_LEAVES_AREA",
    "IGNORE_FOG", "ONLY_IMPORTANT", "ADVANTAGE", "CHANGE_TO_SOLDIERS", "CHANGE_TO_MECHANICS",
    "RETREAT_LIVES_PEOPLE", "RETREAT_LIVES_VEHICLES", "OUT_OF_FUEL", "DISTANCE", "ARTIFACT",
    "CEFF", "REFF", "SUM", "STRENGTH", "ENOUGH", "DEFEND", "FLAG", "PATH", "DEBRIEFING",
    "END_OF_DEBRIEFING", "COPY", "NOSTOP", "HIT", "OTHER", "DEADUNIT", "SORTNUM", "MASHA_FLAG",
    "DISMANTLE", "CRATERS_NEW", "END_OF_CRATERS_NEW", "LOADED",
    // 245 to 326: tokens of the scripting language, in the order of their token numbers.
    "end_of_file", "zk_event", "zk_variable", "zk_function", "identifier", "integer_constant",
    "real_constant", "string_constant", "starting", "final", "campaign", "trigger", "every",
    "ontime", "marked", "on", "function", "begin", "end", "var", "export", "global", "if", "then",
    "else", "while", "do", "repeat", "until", "for", "to", "downto", "in", "union", "isect",
    "diff", "case", "of", "next", "continue", "break", "exit", "true", "false", ":=", "=", "<",
    "<=", ">", ">=", "<>", "==", "/=", ",", ";", ":", "+", "-", "*", "div", "mod", "/", "and",
    "or", "not", "xor", "_and", "_or", "_xor", "_not", "..", "^", "&", "(", ")", "[", "]", "sync",
    "async", "enable", "disable", "mark",
    // 327 to 407: opcodes of the script virtual machine; opcode n is entry 326 + n.
    "IFFALSE", "IFTRUE", "GO", "TICKTEST", "ENABLE", "DISABLE", "ENABLE_MARKED", "DISABLE_MARKED",
    "MARK", "SYNC", "ASYNC", "PLUS", "MINUS", "NEG", "MUL", "DIV", "MOD", "DIVREAL", "INC", "DEC",
    "EQUAL", "LESS", "LESSEQUAL", "GREATER", "GREATEREQUAL", "NONEQUAL", "AND", "OR", "XOR", "NOT",
    "LAND", "LOR", "LXOR", "LNOT", "EMPTY", "LIST", "ADD", "STR", "ARRAY", "TIME", "IN", "UNION",
    "ISECT", "DIFF", "DOUBLE", "PUSH", "POP", "FOR_IN", "FOR_TO", "FOR_DOWNTO", "PPUSH", "PPOPN",
    "LD_GLOB", "LD_EXP", "LD_LOC", "LD_ZKVAR", "LD_VAR", "LD_FROM_GLOB", "LD_FROM_EXP",
    "LD_FROM_LOC", "LD_FROM_ZKVAR", "LD_FROM_VAR", "LD_ADDR_GLOB", "LD_ADDR_EXP", "LD_ADDR_LOC",
    "LD_ADDR_ZKVAR", "LD_ADDR_VAR", "ST_TO_ADDR", "LD_INT", "LD_REAL", "LD_STRING", "CALL_ZK",
    "CALL", "RET", "END", "NOP", "NOP2", "NOP3", "NOP4", "NOP5", "NOP6",
};

const std::array<std::string, KeywordCount + 1>& Texts() {
  static const std::array<std::string, KeywordCount + 1> texts = [] {
    // Slot 0 stays an empty string, as the numbers start at 1.
    std::array<std::string, KeywordCount + 1> t;
    for (int i = 0; i < KeywordCount; ++i) t[static_cast<size_t>(i + 1)] = kKeywords[i];
    return t;
  }();
  return texts;
}

std::string Upper(std::string s) {
  // std::toupper needs a value in the range of unsigned char; passing a negative char would be
  // undefined behaviour.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Sorted upper-case texts of the map keywords with their numbers.
const std::vector<std::pair<std::string, int>>& Lookup() {
  static const std::vector<std::pair<std::string, int>> lookup = [] {
    std::vector<std::pair<std::string, int>> l;
    // Script tokens and opcode names stay out of the table; some of them differ only by case, such
    // as the token "end" and the opcode "END", and could not be told apart here.
    for (int n = 1; n <= LastMapKeyword; ++n) l.emplace_back(Upper(Texts()[static_cast<size_t>(n)]), n);
    // Pairs sort by text, then by number, so of two equal texts the lower number would come first
    // and be the one found.
    std::sort(l.begin(), l.end());
    return l;
  }();
  return lookup;
}

}  // namespace

// The character of opcode n is at index n - 1. The extra place holds the terminating zero, so a
// string with more than OpcodeCount characters does not compile.
const char OpcodeOperandLayout[OpcodeCount + 1] =
    "iii------------------------------------------------i####$####$####$-irs#%---12345";

const std::string& KeywordText(int n) {
  // A static object, because the returned reference must outlive the call.
  static const std::string empty;
  if (n < 1 || n > KeywordCount) return empty;
  return Texts()[static_cast<size_t>(n)];
}

const std::string& OpcodeName(int opcode) {
  static const std::string empty;
  if (opcode < 1 || opcode > OpcodeCount) return empty;
  // Opcode 1 becomes 327 - 1 + 1 = 327, "IFFALSE". Without the range check above, opcode 0 would
  // give entry 326, the token "mark".
  return KeywordText(FirstOpcodeKeyword - 1 + opcode);
}

// Calling this early moves the cost away from the first lookup; a repeated call finds the table
// made and does nothing more.
void BuildKeywordLookup() { (void)Lookup(); }

int LoadKeywordCode(const std::string& word) {
  // Tested first, so the end word wins over the table; its code 255 lies outside 1 to 244 and
  // cannot be mistaken for a keyword.
  if (IsEndWord(word)) return EndOfStreamCode;
  const auto& l = Lookup();
  const std::string key = Upper(word);
  // The binary search relies on the key being upper-cased by the same function as the table.
  // "Size" becomes "SIZE" and gives 3.
  const auto it = std::lower_bound(l.begin(), l.end(), key,
                                   [](const auto& e, const std::string& k) { return e.first < k; });
  // The search stops at the first text not less than the key, so equality still has to be tested:
  // "SIZ" stops at "SIZE" and is not a match.
  if (it != l.end() && it->first == key) return it->second;
  return UnknownKeywordCode;
}

}  // namespace zk
