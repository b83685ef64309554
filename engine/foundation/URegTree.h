// Persistent settings keys of the product and of the current user profile. Every value is
// stored as text; reads never fail and give their default on any problem.
#pragma once
#include <memory>
#include <string>

namespace zk {

class TRegTree {
 public:
  explicit TRegTree(const std::u16string& subkey);

  std::string ReadString(const std::string& name, const std::string& def) const;
  std::u16string ReadWideString(const std::string& name, const std::u16string& def) const;
  bool ReadBool(const std::string& name, bool def) const;
  int ReadInt(const std::string& name, int def) const;

  void WriteString(const std::string& name, const std::string& value);
  void WriteWideString(const std::string& name, const std::u16string& value);
  void WriteBool(const std::string& name, bool value);
  void WriteInt(const std::string& name, int value);

  const std::u16string& Subkey() const { return subkey_; }
  // "Software\Vostek\" + subkey, as stored.
  const std::string& KeyPath() const { return keyPath_; }
  bool IsOpen() const { return open_; }

 private:
  std::u16string subkey_;
  std::string keyPath_;
  bool open_ = false;
};

std::unique_ptr<TRegTree> CreateRegTree(const std::u16string& subkey);

// The product key ("Brenmark"), the current profile's key and the editor's key.
extern std::unique_ptr<TRegTree> ProductKey;
extern std::unique_ptr<TRegTree> ProfileKey;
extern std::unique_ptr<TRegTree> EditorKey;
extern std::u16string CurrentProfileName;
// The active mod's folder name; empty when no mod is active. Set by the global initialization.
extern std::string ModDir;

// Opens the product key; part of the module start-up.
void InitRegistryKeys();
// Drops every key and the profile; for tests and shutdown.
void ResetRegistryKeys();

std::string GetProfileDir();
std::u16string GetProfileName();
std::u16string GetProfilePath();
// Makes the named profile current. A name that is empty or is not a plain name (separators,
// "." or "..") is refused: the current profile stays, and the result is false.
bool SetCurrentProfile(const std::u16string& name);
bool IsPlainProfileName(const std::u16string& name);

}  // namespace zk
