// The completion popup "InsightForm": one window for all script editors, made on first use, which
// reads "Insight.dat" from the program's folder once. It lists every entry, preselects the one that
// shares the longest beginning with the word at the cursor, and waits until it is closed.
#pragma once
#include <QString>
#include <QWidget>

#include "editor/scripting/EdInsight.h"

class QListWidget;

namespace zk::ed {

class TInsightForm : public QWidget {
  Q_OBJECT

 public:
  static TInsightForm& Instance(QWidget* owner);
  // Shows the list at the screen point and waits; the chosen text (the word itself when the popup
  // was closed without a choice, empty when the list is empty).
  QString Choose(const QPoint& at, const QString& word);
  const TInsightList& List() const { return list_; }
  QListWidget* ListBox() const { return listBox_; }

 signals:
  void Hidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  explicit TInsightForm(QWidget* owner);
  void ShowHint();

  TInsightList list_;
  QListWidget* listBox_ = nullptr;
  QString chosen_;
};

// True while an editor waits for the popup (the script window raises no deactivate event then).
bool& CompletionActive();

}  // namespace zk::ed
