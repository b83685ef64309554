// The script support lists: the placed content of the open map as VESK source text (buildings,
// characters, resource sources and base positions), for the designer to paste into a mission's
// scripts. Lines end with a single carriage return.
#pragma once
#include <string>

namespace zk::ed {

// playerSide 0: no player side set (every side's buildings; base positions of side 0).
std::string ListOfBuildingsText(int playerSide);
std::string ListOfSourcesText();
std::string ListOfCharactersText();
std::string BasePositionsText(int playerSide);

}  // namespace zk::ed
