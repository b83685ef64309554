// The in-game help: a tree of numbered topics read from "Interface\Help\Help.wri", the chosen
// topic rendered as a scrollable page from the file's small tag language (headings, bold,
// italic, captions, links, pictures, icons with text flowing beside them, tables), and back and
// forward over the topics visited.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/USkinControls.h"

namespace zk {

// The topics of a help file: one line each, "1.2." followed by "<H>1.2. Title</H>" and the text.
struct THelpTopics {
  struct TTopic {
    std::u16string content, title;
    bool leaf = true;
  };
  std::map<std::u16string, TTopic> byKey;
  std::map<std::u16string, std::u16string> keyOfTitle;
  std::map<std::u16string, bool> expanded;  // by title

  bool Has(const std::u16string& key) const { return byKey.count(key) != 0; }
  // The children of a key ("" the top level): key + "1.", key + "2.", ... up to the first missing.
  std::vector<std::u16string> Children(const std::u16string& key) const;
};
THelpTopics BuildHelpTopics(const std::vector<std::u16string>& lines);
// The rows of the tree, depth first, with the keys they show.
struct THelpTreeRow {
  std::u16string key, text;
};
std::vector<THelpTreeRow> HelpTreeRows(const THelpTopics& topics);
// The tagged text of a topic's page (a level-1 or 2 topic with links to its children, a deeper
// one inside its level-3 page).
std::u16string ComposeHelpPage(const THelpTopics& topics, const std::u16string& key);

struct THelpLink {
  std::u16string target;
  int32_t left = 0, top = 0, width = 0, height = 0;
};
// The fonts and colours of the six styles: normal, heading, link, bold, italic, caption.
struct THelpStyles {
  const TDXFont* fonts[6] = {};
  uint32_t colours[6] = {};
  int32_t LineHeight() const;
};
struct THelpPage {
  int32_t width = 0, height = 0;  // the text's width and the final y
  std::vector<THelpLink> links;
  int32_t scrollTo = -1;  // the y of the heading of the key asked for
};
// Renders the tagged page: measuring only without a target, else drawing into it (which must be
// at least as large as the measured page). x0 and y0 are the margins, width the available width.
THelpPage RenderHelpPage(const std::u16string& page, const std::u16string& key, const THelpStyles& styles,
                         int32_t x0, int32_t y0, int32_t width, TSurf* target);

class THelpForm;

// The page: its picture with a vertical scroll bar and the link areas.
class THelpBox : public TDXControl {
 public:
  const char* ClassName() const override { return "THelpBox"; }
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  std::vector<THelpLink> Links;
  TDXImage* Image = nullptr;
  THelpForm* Form = nullptr;
};

class THelpForm : public TDXForm {
 public:
  ~THelpForm() override;
  const char* ClassName() const override { return "THelpForm"; }
  void Paint() override;
  bool HandleEvent(const TDXEvent&) override { return false; }
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  void LoadTopics(const std::vector<std::u16string>& lines);
  void RebuildTree();
  void ShowHelpTopic();
  void ShowPage(const std::u16string& key);
  void FollowHelpLink(std::u16string target);
  void ToggleExpanded();
  std::u16string SelectedKey() const;

  TDXImageButton *BackButton = nullptr, *ForwardButton = nullptr, *CloseButton = nullptr;
  TDXImageFrame* Frame = nullptr;
  TDXImageListBox* Tree = nullptr;
  int32_t LayoutMode = -1;
  THelpTopics Topics;
  std::vector<std::u16string> RowKeys;
  std::vector<std::u16string> History;
  int32_t HistoryPos = -1;
  bool RecordHistory = true;
  THelpBox* Box = nullptr;
  std::unique_ptr<TSurf> PageSurface;
  std::u16string PageKey;
  int32_t PageWidth = 100, PageHeight = 100;
  THelpStyles Styles;
  // Called on every tick while the help is shown (the game screen keeps its pace meanwhile).
  std::function<void()> BackgroundTick;
};

// The help text's lines: the language variant of "Interface\Help\Help.wri" (UTF-16).
std::vector<std::u16string> ReadHelpFile();
THelpForm* HelpForm();
THelpForm* CreateHelpForm();

}  // namespace zk
