// Random texts as the interface definition files: the first byte chooses the file (layouts,
// colours, templates with picture sets and sizes); reading never crashes and refuses bad numbers
// with EToolkitError (a template the text ends in among them); every element of what was read
// can be measured, with its repeat counts within a screen's.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ui/UUIDefinitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 4) {
      case 0: zk::ReadUIParameters(text, "ui.txt"); break;
      case 1: zk::ReadUIColors(text, "UIColors.txt"); break;
      case 2: {
        // One text serves as templates, picture sets and sizes at once.
        zk::ReadDialogTemplates(text);
        zk::ReadSizesTxt(text);
        zk::ReadUIComponents(text, "UIComp.txt");
        break;
      }
      default: zk::ReadDialogTemplates(text); break;
    }
  } catch (const zk::EToolkitError&) {
  }
  for (const char* name : {"T", "Dialog", "a", ""})
    if (const auto* list = zk::FindTemplate(name))
      for (auto e : *list) {
        // Repeat counts stay within what a screen can show, whatever the file says.
        if (e.RepeatX < 0 || e.RepeatX > zk::kLargestLookRepeat || e.RepeatY < 0 || e.RepeatY > zk::kLargestLookRepeat)
          std::abort();
        zk::ComputeElementSize(e, true);
        zk::ComputeElementSize(e, false);
      }
  zk::DoneUIDefinitions();
  return 0;
}
