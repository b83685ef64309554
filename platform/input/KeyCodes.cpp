/*
 * Turns a keyboard scan code into a virtual-key code and holds one keyboard state that callers
 * share by reference. Runs of consecutive keys are converted by arithmetic, and the remaining
 * known codes are looked up in a table. The ranges and the table have no scan code in common, so
 * the order of the tests does not affect the result.
 */
#include "platform/input/KeyCodes.h"

namespace zk {

namespace {

struct ScanKey {
  int Scancode;
  int VirtualKey;
};

// Scan codes that are not in a run of consecutive keys.
const ScanKey Single[] = {
    {40, VK_RETURN},       {41, VK_ESCAPE},     {42, VK_BACK},      {43, VK_TAB},
    {44, VK_SPACE},        {45, VK_OEM_MINUS},  {46, VK_OEM_PLUS},  {47, VK_OEM_4},
    {48, VK_OEM_6},        {49, VK_OEM_5},      {50, VK_OEM_5},     {51, VK_OEM_1},
    {52, VK_OEM_7},        {53, VK_OEM_3},      {54, VK_OEM_COMMA}, {55, VK_OEM_PERIOD},
    {56, VK_OEM_2},        {57, VK_CAPITAL},    {70, VK_SNAPSHOT},  {71, VK_SCROLL},
    {72, VK_PAUSE},        {73, VK_INSERT},     {74, VK_HOME},      {75, VK_PRIOR},
    {76, VK_DELETE},       {77, VK_END},        {78, VK_NEXT},      {79, VK_RIGHT},
    {80, VK_LEFT},         {81, VK_DOWN},       {82, VK_UP},        {83, VK_NUMLOCK},
    {84, VK_DIVIDE},       {85, VK_MULTIPLY},   {86, VK_SUBTRACT},  {87, VK_ADD},
    {88, VK_RETURN},       {98, VK_NUMPAD0},    {99, VK_DECIMAL},   {100, VK_OEM_102},
    {101, VK_APPS},        {224, VK_CONTROL},   {225, VK_SHIFT},    {226, VK_MENU},
    {227, VK_LWIN},        {228, VK_CONTROL},   {229, VK_SHIFT},    {230, VK_MENU},
    {231, VK_RWIN},
};

}  // namespace

int VirtualKeyFromScancode(int scancode) {
  if (scancode >= 4 && scancode <= 29) return 'A' + (scancode - 4);   // letters
  if (scancode >= 30 && scancode <= 38) return '1' + (scancode - 30);  // 1 to 9
  // Zero follows 9 in scan codes but precedes 1 in character codes, so it needs a test of its own.
  if (scancode == 39) return '0';
  if (scancode >= 58 && scancode <= 69) return VK_F1 + (scancode - 58);        // F1 to F12
  // Continues after F12: 104 gives 112 + 12 = 124, one past F12's 123.
  if (scancode >= 104 && scancode <= 115) return VK_F1 + 12 + (scancode - 104);  // F13 to F24
  if (scancode >= 89 && scancode <= 97) return VK_NUMPAD0 + 1 + (scancode - 89);  // pad 1 to 9
  for (const ScanKey& k : Single)
    if (k.Scancode == scancode) return k.VirtualKey;
  return 0;
}

TKeyboardState& KeyboardState() {
  static TKeyboardState state;
  return state;
}

}  // namespace zk
