// The script window's options key (HKEY_CURRENT_USER\Software\Vostek\<name> in the settings
// store): typed reads and writes in single-byte text, apart from the game's settings keys.
#pragma once
#include <memory>
#include <string>

namespace zk::ed {

class TRegTree {
 public:
  // A key "Software\Vostek\" + name, created when missing.
  static std::unique_ptr<TRegTree> CreateEditorKey(const std::string& name);

  // The stored text, or the default when the value is missing or longer than 249 bytes.
  std::string ReadString(const std::string& name, const std::string& def) const;
  void WriteString(const std::string& name, const std::string& text);
  // True exactly when the text is "1".
  bool ReadBool(const std::string& name, bool def) const;
  void WriteBool(const std::string& name, bool value);
  // The decimal value, or the default when the text is not a number.
  int ReadInt(const std::string& name, int def) const;
  void WriteInt(const std::string& name, int value);

  const std::string& KeyPath() const { return keyPath_; }

 private:
  explicit TRegTree(std::string keyPath) : keyPath_(std::move(keyPath)) {}
  std::string keyPath_;
};

// The values the script window keeps in its key "HEdit" ("PersistenBlocks" as spelt there).
inline constexpr const char* kHEditKey = "HEdit";

}  // namespace zk::ed
