// A typed module name stays a plain file name of the mission's folder.
#include "editor/scripting/EdScriptModules.h"

#include <gtest/gtest.h>

namespace zk::ed {
namespace {

TEST(ModuleNames, ATypedNameNamesNoOtherFolder) {
  const struct {
    const char* typed;
    const char* name;
  } kCases[] = {{"main", "main"},
                {"texts.txt", "texts.txt"},
                {"../../evil", "evil"},
                {"..\\..\\outside", "outside"},
                {"/etc/passwd", "etcpasswd"},
                {"C:\\Windows\\x", "CWindowsx"},
                {" .hidden ", "hidden"},
                {"a..b", "a..b"},
                {"../../../..", ""},
                {".", ""},
                {"tab\there", "tabhere"}};
  for (const auto& c : kCases) EXPECT_EQ(CleanModuleName(c.typed), c.name) << c.typed;
}

}  // namespace
}  // namespace zk::ed
