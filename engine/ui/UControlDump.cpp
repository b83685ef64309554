/*
 * Walks a control tree depth first and writes each control as one line of UTF-8 text ahead of its
 * children, two spaces deeper per level. Hidden controls and their children are written too. A
 * null root gives an empty string.
 */
#include "engine/ui/UControlDump.h"

#include "engine/ui/UDXControls.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

void DumpInto(const TDXControl* c, int depth, std::string& out) {
  out.append(size_t(depth) * 2, ' ');
  out += WideToUtf8(c->Name) + " [" + c->ClassName() + "] (" + std::to_string(c->Left) + "," +
         std::to_string(c->Top) + "," + std::to_string(c->Width) + "," + std::to_string(c->Height) + ")" +
         (c->Visible ? " visible" : " hidden") + (c->Enabled ? " enabled" : " disabled");
  const std::u16string caption = c->Caption();
  if (!caption.empty()) out += " \"" + WideToUtf8(caption) + "\"";
  out += "\n";
  for (const TDXControl* child : c->Children) DumpInto(child, depth + 1, out);
}

}  // namespace

std::string DumpControlTree(const TDXControl* root) {
  std::string out;
  if (root) DumpInto(root, 0, out);
  return out;
}

}  // namespace zk
