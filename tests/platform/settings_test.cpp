/*
 * Exercises the file-backed settings store in temporary folders named after the process id, so
 * parallel runs stay apart. What one store writes must be readable through a second store on the
 * same folder, and malformed key names must be refused.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace zk::settings {
namespace {

TEST(SettingsFileStore, RoundTripsAnyBytesAndSurvivesReopening) {
  const auto root = std::filesystem::temp_directory_path() / ("zk_settings_" + std::to_string(getpid()));
  {
    FileStore store(root.string());
    ASSERT_TRUE(store.CreateKey("Software\\Vostek\\Brenmark"));
    // The explicit length keeps the text from ending at its inner zero byte; 12 also takes in the
    // literal's terminator, so the value ends in a zero as well.
    const std::string odd = std::string("a=b%c\nd\r\x01\0e", 12);
    ASSERT_TRUE(store.Write("Software\\Vostek\\Brenmark", "Software gamma", "100"));
    ASSERT_TRUE(store.Write("Software\\Vostek\\Brenmark", "odd=name%", odd));
    // Opened while the first store is still alive: writes must reach the disk without waiting for
    // its destructor.
    FileStore again(root.string());
    EXPECT_EQ(again.Read("software\\VOSTEK\\brenmark", "SOFTWARE GAMMA"), "100");
    EXPECT_EQ(again.Read("Software\\Vostek\\Brenmark", "odd=name%"), odd);
    EXPECT_FALSE(again.Read("Software\\Vostek\\Brenmark", "missing").has_value());
    EXPECT_FALSE(again.Read("Software\\Vostek\\Other", "x").has_value());
  }
  // No temporary files are left behind by the atomic writes.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  std::filesystem::remove_all(root);
}

TEST(SettingsFileStore, RefusesKeysThatLeaveTheFolder) {
  const auto root = std::filesystem::temp_directory_path() / ("zk_settings_bad_" + std::to_string(getpid()));
  FileStore store(root.string());
  for (const char* bad : {"Software\\..\\x", "a\\\\b", "..", "a/b", ""}) {
    EXPECT_FALSE(store.CreateKey(bad)) << bad;
    EXPECT_FALSE(store.Write(bad, "v", "1")) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "x.settings"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zk::settings
