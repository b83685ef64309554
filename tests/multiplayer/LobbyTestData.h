// Helpers of the lobby tests: a map description from its text, the sample data's language texts.
#pragma once
#include "engine/foundation/PLang.h"
#include "engine/multiplayer/MMultiDesc.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zk::mp::test {

// The bytes of a ".wri" file holding the text.
inline std::string Wri(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : Utf8ToWide(utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

inline TMultiMapDesc Desc(const std::string& text) {
  TMultiMapDesc d;
  ReadMultiDescBytes(Wri(text), "MultiDescTest.wri", u"No team", d);
  return d;
}

// The language texts of the sample data.
inline void LoadSampleTexts() {
  std::ifstream in(std::string(ZK_SOURCE_DIR) + "/data/texts/texts.txt", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(LoadTextsFromBytes(BuildTextsBin(ParseTextsDump(bytes), IdentListVersion)), TextsLoadResult::Ok);
}

}  // namespace zk::mp::test
