// Persistent settings in place of the system registry: keys are backslash-separated paths
// ("Software\Vostek\Brenmark\normal\Player"), values are byte texts under case-insensitive names.
// The file store keeps one text file per key under $XDG_CONFIG_HOME/zerk (written atomically);
// the memory store serves tests.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zk::settings {

class Store {
 public:
  virtual ~Store() = default;
  // Creates the key when missing. False when the key cannot exist (a bad path or an I/O error).
  virtual bool CreateKey(const std::string& keyPath) = 0;
  virtual std::optional<std::string> Read(const std::string& keyPath, const std::string& name) = 0;
  virtual bool Write(const std::string& keyPath, const std::string& name, const std::string& data) = 0;
};

// True when every element of the key path is a plain name: not empty, not "." or "..", no "/".
bool IsValidKeyPath(const std::string& keyPath);

class MemoryStore : public Store {
 public:
  bool CreateKey(const std::string& keyPath) override;
  std::optional<std::string> Read(const std::string& keyPath, const std::string& name) override;
  bool Write(const std::string& keyPath, const std::string& name, const std::string& data) override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::string>> keys_;  // folded key -> folded name -> data
};

class FileStore : public Store {
 public:
  explicit FileStore(std::string rootFolder);
  bool CreateKey(const std::string& keyPath) override;
  std::optional<std::string> Read(const std::string& keyPath, const std::string& name) override;
  bool Write(const std::string& keyPath, const std::string& name, const std::string& data) override;
  const std::string& Root() const { return root_; }

 private:
  std::string FileOf(const std::string& keyPath) const;
  std::mutex mutex_;
  std::string root_;
};

// The folder of the file store: $XDG_CONFIG_HOME/zerk, else $HOME/.config/zerk.
std::string DefaultRoot();

// The store every settings key uses. The file store at DefaultRoot() until replaced.
Store& CurrentStore();
void SetStore(std::unique_ptr<Store> store);

}  // namespace zk::settings
