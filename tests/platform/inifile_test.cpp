/*
 * Reads settings from an ini text held in memory and checks that sections and keys match without
 * regard to case and that missing or unusable values give the caller's default.
 */
#include "platform/inifile/IniFile.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(IniFile, SectionsKeysAndDefaults) {
  const auto ini = TIniFile::FromText(
      "; settings\r\n[Main]\r\nLanguage = ger \r\nEnableVSync=1\r\nDisableMaster=yes\r\nForceFullDraw=0\r\n"
      "Mod=\"My Mod\"\r\nlanguage=second\r\n[Other]\r\nEnableVSync=0\r\n");
  // The blanks around the value are cut, and of the two language keys the first one counts.
  EXPECT_EQ(ini.ReadString("main", "LANGUAGE", ""), "ger");
  EXPECT_TRUE(ini.ReadBool("Main", "EnableVSync", false));
  EXPECT_TRUE(ini.ReadBool("Main", "DisableMaster", true));   // not an integer: the default
  EXPECT_FALSE(ini.ReadBool("Main", "DisableMaster", false));
  EXPECT_FALSE(ini.ReadBool("Main", "ForceFullDraw", true));
  EXPECT_EQ(ini.ReadString("Main", "Mod", ""), "My Mod");
  EXPECT_EQ(ini.ReadInteger("Main", "Missing", 7), 7);
  EXPECT_FALSE(ini.ReadBool("Other", "EnableVSync", true));
  // A file that does not exist acts like an empty one.
  TIniFile missing("/nonexistent/zerk.ini");
  EXPECT_EQ(missing.ReadString("Main", "Language", "d"), "d");
}

}  // namespace
}  // namespace zk
