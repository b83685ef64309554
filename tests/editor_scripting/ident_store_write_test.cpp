// The identifier store written to disk through the file write helpers: the files hold the images
// byte for byte, and a write that fails leaves the old files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/scripting/EdIdentDescripts.h"

namespace zk::ed {
namespace {

namespace fsys = std::filesystem;

std::string Bytes(const fsys::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class IdentStoreWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fsys::path(testing::TempDir()) / ("zk_ident_write_" + std::to_string(::getpid()));
    fsys::remove_all(dir_);
    fsys::create_directories(dir_);
    store_.Entries().push_back({"Short", "desc", "note", 0});
    store_.Entries().push_back({"Empty", "", "", 1});
    store_.Entries().push_back({"Long", std::string(40000, 'd'), std::string(70000, 'x'), 3});
  }
  void TearDown() override { fsys::remove_all(dir_); }
  std::string D() const { return (dir_ / "IdentDescripts.dat").string(); }
  std::string N() const { return (dir_ / "IdentNotes.dat").string(); }
  fsys::path dir_;
  TIdentDescripts store_;
};

TEST_F(IdentStoreWrite, TheFilesHoldTheImagesByteForByte) {
  store_.SaveToFiles(D(), N());
  EXPECT_EQ(Bytes(D()), store_.DescriptionsImage());
  EXPECT_EQ(Bytes(N()), store_.NotesImage());
  // count 3; "Short" with its 16-bit length; the long text with -1 and its 32-bit length
  const std::string d = Bytes(D());
  EXPECT_EQ(d.substr(0, 9), std::string("\x03\x00\x05\x00Short\x04\x00", 9));
  EXPECT_NE(d.find(std::string("\x04\x00Long\xFF\xFF\x40\x9C\x00\x00", 10)), std::string::npos);
  EXPECT_FALSE(fsys::exists(D() + ".tmp"));
  EXPECT_FALSE(fsys::exists(N() + ".tmp"));
}

// The temporary file cannot be made, or every write to it fails (a full disk): an error naming
// the file, the old file unchanged and no temporary file left behind.
TEST_F(IdentStoreWrite, AFailedWriteKeepsTheOldFile) {
  TIdentDescripts old;
  old.Entries().push_back({"Old", "kept", "kept too", 2});
  old.SaveToFiles(D(), N());
  const std::string before = Bytes(D());
  for (int kind = 0; kind < 2; ++kind) {
    if (kind == 0) fsys::create_directory(D() + ".tmp");
    else fsys::create_symlink("/dev/full", D() + ".tmp");
    try {
      store_.SaveToFiles(D(), N());
      ADD_FAILURE() << "no error, case " << kind;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write to file " + D());
    }
    EXPECT_EQ(Bytes(D()), before) << kind;
    EXPECT_EQ(Bytes(N()), old.NotesImage()) << kind;
    if (kind == 1) {
      EXPECT_FALSE(fsys::is_symlink(D() + ".tmp"));
    }
    fsys::remove_all(D() + ".tmp");
  }
}

}  // namespace
}  // namespace zk::ed
