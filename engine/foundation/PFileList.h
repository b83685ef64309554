// File lists of one folder, from the disk or from an archive object, and the file masks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

struct TFileInfo {
  std::string Name;  // without the folder
  uint32_t Date = 0;  // packed DOS date and time
  int32_t Size = 0;
};

struct TFileInfoW {
  std::u16string Name;
  uint32_t Date = 0;
  int32_t Size = 0;
};

// Names in the order the listing produced them, each with its record.
class TFileList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TFileInfo& Info(int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::string& Name(int i) const { return Info(i).Name; }
  // Whether the list holds the name, compared without regard to case.
  bool Contains(const std::string& name) const;
  void Add(TFileInfo info) { items_.push_back(std::move(info)); }
  void Clear() { items_.clear(); }

 private:
  std::vector<TFileInfo> items_;
};

// Wide names, each kept under its single-byte form (characters above 255 become "?").
class TFileListW {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TFileInfoW& Info(int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::string& Name(int i) const { return names_.at(static_cast<size_t>(i)); }
  void Add(TFileInfoW info);
  void Clear() {
    items_.clear();
    names_.clear();
  }

 private:
  std::vector<TFileInfoW> items_;
  std::vector<std::string> names_;
};

// A list of masks with "*" (any run) and "?" (any one character), compared in upper case.
class TMaska {
 public:
  // The masks are the parts of text between ";"; an empty part matches nothing.
  void SetMasks(const std::string& text);
  bool Matches(const std::string& name) const;
  size_t Count() const { return masks_.size(); }

 private:
  std::vector<std::string> masks_;
};

// Matches one upper-case name against one upper-case mask; the position (1-based) of the first
// matched character, or -1.
int MaskMatch(const std::string& name, const std::string& mask);

// Whether a name is dropped by the lists: with onlyNames it must be in it; otherwise with
// exceptNames it must not be. Names compare without regard to case.
bool IsFilteredName(const std::string& name, const std::vector<std::string>* onlyNames,
                    const std::vector<std::string>* exceptNames);

// Lists a disk folder: the subfolders matching folderMask (none for an empty mask), then the files
// matching fileMask, appended to list (cleared first when create is set).
void ListDiskFiles(const std::string& folder, const std::string& fileMask, const std::string& folderMask,
                   TFileList& list, bool create, const std::vector<std::string>* onlyNames = nullptr,
                   const std::vector<std::string>* exceptNames = nullptr);
void ListDiskFilesW(const std::u16string& folder, const std::u16string& fileMask, const std::u16string& folderMask,
                    TFileListW& list, bool create, const std::vector<std::string>* onlyNames = nullptr,
                    const std::vector<std::string>* exceptNames = nullptr);

}  // namespace zk
