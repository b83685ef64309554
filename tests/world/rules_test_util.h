// Helpers of the rule-table tests: definition files written inline, one string per line.
#pragma once
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"

#include <gtest/gtest.h>

#include <exception>
#include <initializer_list>
#include <string>

namespace zk::rulestest {

// The lines joined with carriage return and line feed, as the game's files are.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Parses one definition file made of the lines.
inline void Load(std::initializer_list<const char*> lines) { ParseGameInitData(Lines(lines)); }

// The message of the error the lines raise, or "" when they load.
inline std::string ErrorOf(std::initializer_list<const char*> lines) {
  try {
    Load(lines);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Every test starts from empty tables.
class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuleTables(); }
  void TearDown() override { ResetRuleTables(); }
};

}  // namespace zk::rulestest
