// One Qt application on the offscreen platform for the tests that make editor windows in the
// test program itself.
#pragma once
#include <QApplication>
#include <cstdlib>

namespace zk::test {

inline QApplication& EditorTestApp() {
  static int argc = 1;
  static char name[] = "zk_test_editor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace zk::test
