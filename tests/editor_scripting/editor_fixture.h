// A script editor text with a host that records what it is told and answers from a script.
#pragma once
#include "editor/scripting/EdScriptText.h"

#include <deque>
#include <string>
#include <vector>

namespace zk::ed::test {

struct TFakeHost : IEdHost {
  std::vector<std::string> messages;        // "info: ..." / "error: ..."
  std::deque<TEdAnswer> confirmAnswers;     // answers to "Replace this occurrence ...", then Cancel
  int confirmations = 0;
  TFindReplaceOptions dialog;               // what the dialogs "enter"
  TEdAnswer dialogAnswer = TEdAnswer::Ok;
  std::string seenFindText;                 // the find text preset when a dialog opened
  bool seenGlobal = true;
  std::string clipboard;
  bool hasClipboard = false;
  std::string completion;                   // what the popup answers
  std::string completionWord;

  void Message(TEdBox box, const std::string& text) override {
    messages.push_back((box == TEdBox::Error ? "error: " : "info: ") + text);
  }
  TEdAnswer ConfirmReplace(const std::string&) override {
    ++confirmations;
    if (confirmAnswers.empty()) return TEdAnswer::Cancel;
    const TEdAnswer a = confirmAnswers.front();
    confirmAnswers.pop_front();
    return a;
  }
  TEdAnswer Dialog(TFindReplaceOptions& o, bool replace) {
    seenFindText = o.findText;
    seenGlobal = o.global;
    if (dialogAnswer == TEdAnswer::Cancel) return dialogAnswer;
    TFindReplaceOptions d = dialog;
    d.startSet = o.startSet;
    if (d.findText.empty()) d.findText = o.findText;
    d.replaceMode = replace;
    d.replaceAll = replace && dialogAnswer == TEdAnswer::All;
    o = d;
    return dialogAnswer;
  }
  TEdAnswer ShowFindDialog(TFindReplaceOptions& o) override { return Dialog(o, false); }
  TEdAnswer ShowReplaceDialog(TFindReplaceOptions& o) override { return Dialog(o, true); }
  std::string ChooseCompletion(TEdPos, const std::string& word) override {
    completionWord = word;
    return completion;
  }
  bool ClipboardText(std::string& text) override {
    text = clipboard;
    return hasClipboard;
  }
  void SetClipboardText(const std::string& text) override {
    clipboard = text;
    hasClipboard = true;
  }
};

// Lines joined by "|" for short comparisons.
inline std::string Lines(const TEdText& t) {
  std::string out;
  for (int32_t l = 1; l <= t.LineCount(); ++l) {
    if (l > 1) out += "|";
    out += t.GetLineText(l);
  }
  return out;
}

// Text from lines joined by "|".
inline std::string FromBars(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '|') out += "\r\n";
    else out += c;
  }
  return out;
}

struct TEditorFixture {
  TFakeHost host;
  TFindReplaceOptions options;
  TEdText text;
  TEditorFixture() {
    text.SetHost(&host);
    text.options = &options;
  }
  void Set(const std::string& bars) {
    text.SetText(FromBars(bars));
  }
  // Types the characters as key presses (letters without key-down, as a key-press handler would).
  void Type(const std::string& s) {
    for (char c : s) text.KeyPress(static_cast<unsigned char>(c));
  }
  bool Key(int32_t key, bool shift = false, bool ctrl = false, bool alt = false) {
    return text.KeyDown(key, TEdShift{shift, ctrl, alt});
  }
};

}  // namespace zk::ed::test
