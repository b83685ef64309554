// Built-ins whose arguments a script can make as large as it likes: list positions and building
// shape enlargements are checked before any work is done, so no peer freezes or runs out of memory.
#include "engine/script/SScriptValue.h"
#include "engine/world/UAreas.h"
#include "tests/script/builtins_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zk::test {
namespace {

class BuiltinLimitsTest : public BuiltinsTest {
 protected:
  void TearDown() override {
    ScriptValueLimits() = TScriptValueLimits{};
    BuiltinsTest::TearDown();
  }
  // The text of the error the built-in raises, empty when it raises none.
  std::string ErrorOf(const char* name, std::vector<TScriptValue> args) {
    try {
      Call(name, std::move(args));
    } catch (const EScriptLimit& e) {
      return e.text;
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(BuiltinLimitsTest, ListPositionsPastTheLimitAreRefusedBeforeAnythingIsMade) {
  ScriptValueLimits().maxListCount = 100;
  struct TCase {
    const char* name;
    int32_t n;
    int32_t listLength;
    const char* error;
  } cases[] = {
      {"Replace", 100, 1, ""},  {"Replace", 101, 1, "list too long"}, {"Replace", 200000000, 1, "list too long"},
      {"Insert", 100, 1, ""},   {"Insert", 101, 1, "list too long"},  {"Insert", 200000000, 1, "list too long"},
      {"Insert", 1, 100, "list too long"},  // one more in front of a full list
      {"Replace", 50, 100, ""},
  };
  for (const TCase& c : cases) {
    std::vector<int32_t> items(static_cast<size_t>(c.listLength), 7);
    EXPECT_EQ(ErrorOf(c.name, {Ints(items), Int(c.n), Int(9)}), c.error) << c.name << " " << c.n;
  }
}

TEST_F(BuiltinLimitsTest, ShapeEnlargementIsBoundedAndGrowsRingByRing) {
  using unitstest::kTLab;
  using unitstest::kTTower;
  // k of 0 counts as 1; every step holds the one before it.
  EXPECT_EQ(Text("GetBuildingShape_Enlarge", {Int(kTTower), Int(0), Int(0)}),
            Text("GetBuildingShape_Enlarge", {Int(kTTower), Int(0), Int(1)}));
  EXPECT_EQ(Text("GetBuildingShape_Enlarge", {Int(kTTower), Int(0), Int(1)}),
            "[[0,0],[-1,1],[1,1],[-1,0],[-1,-1],[1,-1],[1,0]]");
  const TScriptValue two = Call("GetBuildingShape_Enlarge", {Int(kTTower), Int(0), Int(2)});
  const TScriptValue one = Call("GetBuildingShape_Enlarge", {Int(kTTower), Int(0), Int(1)});
  for (int32_t i = 0; i < one.ListCount(); ++i) {
    bool found = false;
    for (int32_t j = 0; j < two.ListCount() && !found; ++j)
      found = ValueToText(two.ListElement(j)) == ValueToText(one.ListElement(i));
    EXPECT_TRUE(found) << ValueToText(one.ListElement(i));
  }
  // The largest enlargement fills the list; one more is a run-time error of the script.
  const TScriptValue largest = Call("GetBuildingShape_Enlarge", {Int(kTLab), Int(0), Int(150)});
  EXPECT_GT(largest.ListCount(), 60000);
  EXPECT_LE(largest.ListCount(), 65535);
  EXPECT_NE(ErrorOf("GetBuildingShape_Enlarge", {Int(kTTower), Int(0), Int(151)}).find("Range check error"),
            std::string::npos);
  // It is the error of the thread (which the machine ends), not of the script tick.
  EXPECT_THROW(Call("GetBuildingShape_Enlarge", {Int(kTTower), Int(0), Int(151)}), EScriptLimit);
  const int area = AddArea("a", 0, 0, false, ' ', new TAreaBitmap{5, 5, 3, 3, std::vector<uint8_t>(9, 1)});
  EXPECT_NE(ErrorOf("RemoveBuildingShapeFromArea",
                    {Int(kTTower), Int(0), Int(100000), Int(6), Int(6), Int(area)})
                .find("Range check error"),
            std::string::npos);
  Call("RemoveBuildingShapeFromArea", {Int(kTTower), Int(0), Int(1), Int(6), Int(6), Int(area)});
  // The seven hexes around (6, 6) cover the 3 x 3 square but (6, 5) and (6, 7).
  EXPECT_EQ(Text("AreaToList", {Int(area), Int(0)}), "[[6,6],[5,7]]");
}

}  // namespace
}  // namespace zk::test
