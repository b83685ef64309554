// The commanders' records in the MC_COMMANDS section of the map state, in the text or the binary
// form of the save stream. The session writes the section and the IDENT line of every slot (its
// identifier and kind) and calls these for the record of each slot whose kind is not 0.
//
// A record read from a file is checked as it is read: counts of units and waypoints stay within
// the lists' 200 entries, option counts within 10, unit numbers within the unit table and values
// within their fields; anything else is a load error that names the value.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zk {

void WriteMcRecord(int slot);
void ReadMcRecord(int slot);
// What a slot keeps beyond its record (a base commander's tasks with their workers) as numbers
// for the run state of a saved game, and putting them back; false for values that are not such.
std::vector<int32_t> McRunValues(int slot);
bool SetMcRunValues(int slot, const std::vector<int32_t>& values);

// A keyword with its numbers (or its boolean) and a line break, as the kind blocks write items.
namespace mcsave {
void WriteKeywordInts(int keyword, std::initializer_list<int32_t> values);
void WriteKeywordBool(int keyword, bool value);
}  // namespace mcsave

}  // namespace zk
