/*
 * Lets the user browse the script language's names by kind and keep formatted notes on them.
 * Choosing a name by click, step or lookup ends in ShowSelected, which finds the store's entry,
 * keeps its index in current_ and fills the two text panes. Edits flow back through the notes'
 * change signal, which turns the document into RTF and puts it in that entry in memory. The files
 * are read at the end of the constructor and written in done. While loading_ is set, changes the
 * code itself makes to the notes or the tool bar are not taken for the user's.
 */
#include "editor/ui/EdIdentifyForm.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QFontComboBox>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

namespace zk::ed {
namespace {

// Latin-1 maps each byte to the character of the same number, so store text survives the way to Qt
// and back through IdentS. Characters above 0xff would be lost in IdentS.
QString IdentQ(const std::string& s) { return QString::fromLatin1(s.data(), int(s.size())); }
std::string IdentS(const QString& s) { return s.toLatin1().toStdString(); }

void ShowRich(QTextEdit* edit, const std::string& text) {
  // A note kept as RTF shows as the formatted text it holds.
  if (IsRtfText(text)) return edit->setHtml(IdentQ(RtfToHtml(text)));
  const QString t = IdentQ(text);
  if (Qt::mightBeRichText(t)) edit->setHtml(t);
  else edit->setPlainText(t);
}

// The notes as RTF, as the identifier store keeps them: the paragraphs with their alignment and
// bullets, the runs with their font, size, bold, italic and underline.
std::string NotesRtf(const QTextDocument& doc) {
  // Families are numbered in the order they first occur, so the first one used is \f0, the font
  // that \deff0 names.
  QStringList fonts;
  const auto fontNumber = [&fonts](const QString& family) {
    if (!fonts.contains(family)) fonts << family;
    return std::to_string(fonts.indexOf(family));
  };
  // Escapes text for RTF. Backslash and braces get a backslash, and the blank after \tab and \line
  // ends the control word and is not text. Other control characters, and 0x80 to 0x9f, are
  // dropped.
  const auto text = [](const QString& t) {
    std::string out;
    for (const QChar ch : t) {
      const char16_t u = ch.unicode();
      if (u == '\\' || u == '{' || u == '}') out += '\\', out += char(u);
      else if (u == '\t') out += "\\tab ";
      else if (u == QChar::LineSeparator) out += "\\line ";
      else if (u >= 0x20 && u < 0x80) out += char(u);
      else if (u >= 0xa0 && u < 0x100) {
        static const char digits[] = "0123456789abcdef";
        // Two hex digits, high half first: 0xe9 gives \'e9.
        out += "\\'", out += digits[u >> 4], out += digits[u & 15];
      } else if (u >= 0x100) out += "\\u" + std::to_string(int16_t(u)) + "?";
    }
    return out;
  };
  const QFont base = doc.defaultFont();
  std::string body;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    // \pard resets the paragraph's properties; without it the alignment or bullet indent of the
    // paragraph before would carry on.
    body += "\\pard";
    const Qt::Alignment align = block.blockFormat().alignment();
    if (align & Qt::AlignHCenter) body += "\\qc";
    else if (align & Qt::AlignRight) body += "\\qr";
    if (block.textList()) body += "\\fi-360\\li360{\\pntext\\'b7\\tab}";
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment part = it.fragment();
      if (!part.isValid()) continue;
      const QTextCharFormat f = part.charFormat();
      // A run without a size of its own takes the document's default. RTF counts in half points,
      // so 10.5 points become \fs21.
      const double points = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
      // The braces make each run a group, so its bold or italic ends with it and need not be
      // switched off.
      body += "{\\f" + fontNumber(f.fontFamilies().toStringList().value(0, base.family())) + "\\fs" +
              std::to_string(int(points * 2 + 0.5));
      if (f.fontWeight() >= QFont::Bold) body += "\\b";
      if (f.fontItalic()) body += "\\i";
      if (f.fontUnderline()) body += "\\ul";
      body += " " + text(part.text()) + "}";
    }
    // \par stands between paragraphs and not after the last, or each load and save would add an
    // empty paragraph.
    body += block.next().isValid() ? "\\par\r\n" : "\r\n";
  }
  // The head is put together last because the font table is known only once all runs have been
  // through fontNumber.
  std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl";
  for (int i = 0; i < fonts.size(); ++i) head += "{\\f" + std::to_string(i) + "\\fnil " + text(fonts[i]) + ";}";
  return head + "}\r\n" + body + "}";
}

}  // namespace

TFrmIdentify::TFrmIdentify(const std::string& folder, QWidget* parent) : QDialog(parent), folder_(folder) {
  setObjectName("FrmIdentify");
  setWindowTitle("Identify");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Here you can find out what functions, events, varibles and constants in vesk do.", this));
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel("Type", this));
  kind_ = new QComboBox(this);
  kind_->setObjectName("ComboBox1");
  // The order matters: the index is cast to TIdentKind as it stands.
  kind_->addItems({"Functions", "Events", "Varibles", "Constants"});
  // Adding items to an empty box selects the first one. Back at -1, no kind counts as chosen,
  // which is how showEvent knows that it still has to fill the list.
  kind_->setCurrentIndex(-1);
  top->addWidget(kind_, 1);
  layout->addLayout(top);
  auto* middle = new QHBoxLayout();
  list_ = new QListWidget(this);
  list_->setObjectName("IdentList");
  list_->setFixedWidth(200);
  middle->addWidget(list_);
  auto* right = new QVBoxLayout();
  usage_ = new QLabel("Usage:", this);
  usage_->setObjectName("SelectedLabel");
  usage_->setWordWrap(true);
  right->addWidget(usage_);
  auto* steps = new QHBoxLayout();
  prev_ = new QPushButton("< Prev", this);
  prev_->setObjectName("PrevItem");
  next_ = new QPushButton("Next >", this);
  next_->setObjectName("NextItem");
  steps->addWidget(prev_);
  steps->addWidget(next_);
  steps->addStretch(1);
  right->addLayout(steps);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  description_ = new QTextEdit(pages_);
  description_->setObjectName("DescriptionEdit");
  description_->setReadOnly(true);
  pages_->addTab(description_, "Description");
  auto* notesPage = new QWidget(pages_);
  auto* notesLayout = new QVBoxLayout(notesPage);
  auto* bar = new QHBoxLayout();
  // Takes bar by reference, so once bar points to the second row's layout, the same helper puts
  // its buttons there.
  auto tool = [&](const char* name, const char* text, bool checkable) {
    auto* b = new QToolButton(notesPage);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
  };
  QToolButton* print = tool("PrintButton", "Print", false);
  QToolButton* cut = tool("CutButton", "Cut", false);
  QToolButton* copy = tool("CopyButton", "Copy", false);
  QToolButton* paste = tool("PasteButton", "Paste", false);
  auto* fontName = new QFontComboBox(notesPage);
  fontName->setObjectName("FontName");
  fontName->setToolTip("Select font name");
  fontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  fontName->setMinimumContentsLength(12);
  bar->addWidget(fontName);
  auto* fontSize = new QSpinBox(notesPage);
  fontSize->setObjectName("FontSize");
  fontSize->setRange(1, 200);
  fontSize->setValue(10);
  bar->addWidget(fontSize);
  // The format buttons in a second row: one row of all would make the window wider than a
  // 1024-pixel screen.
  bar->addStretch(1);
  notesLayout->addLayout(bar);
  bar = new QHBoxLayout();
  QToolButton* bold = tool("BoldButton", "Bold", true);
  QToolButton* italic = tool("ItalicButton", "Italic", true);
  QToolButton* underline = tool("UnderlineButton", "Underline", true);
  QToolButton* left = tool("LeftAlign", "Align Left", false);
  QToolButton* center = tool("CenterAlign", "Center", false);
  QToolButton* rightAlign = tool("RightAlign", "Align Right", false);
  QToolButton* bullets = tool("BulletsButton", "Bullets", true);
  bullets->setToolTip("Enter bullet mode");
  bar->addStretch(1);
  notesLayout->addLayout(bar);
  notes_ = new QTextEdit(notesPage);
  notes_->setObjectName("NotesEdit");
  notesLayout->addWidget(notes_, 1);
  pages_->addTab(notesPage, "Notes");
  right->addWidget(pages_, 1);
  middle->addLayout(right, 1);
  layout->addLayout(middle, 1);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("Button1");
  layout->addWidget(close, 0, Qt::AlignHCenter);
  resize(640, 440);

  connect(close, &QPushButton::clicked, this, [this] { accept(); });
  // The activated signal comes from the user's choice and not from setCurrentIndex, so FillKind
  // can set the box without coming back here. Step(1) then goes from no row to the first name.
  connect(kind_, &QComboBox::activated, this, [this](int k) {
    FillKind(k);
    Step(1);
  });
  connect(list_, &QListWidget::itemClicked, this, [this] { ShowSelected(); });
  connect(prev_, &QPushButton::clicked, this, [this] { Step(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { Step(1); });
  // Formatting changes arrive here as well as typing. A note that is only looked at keeps the form
  // it was stored in; the first edit turns it into RTF.
  connect(notes_, &QTextEdit::textChanged, this, [this] {
    if (current_ >= 0 && !loading_) store_.Entries()[size_t(current_)].notes = NotesRtf(*notes_->document());
  });
  // Guards the tool bar's actions. The toggled and value signals also fire when the code sets a
  // button or box, and without the check on loading_ moving the cursor would reformat the text.
  auto style = [this](auto apply) {
    if (current_ < 0 || loading_) return;
    apply();
  };
  connect(bold, &QToolButton::toggled, this, [this, style](bool on) { style([&] { notes_->setFontWeight(on ? QFont::Bold : QFont::Normal); }); });
  connect(italic, &QToolButton::toggled, this, [this, style](bool on) { style([&] { notes_->setFontItalic(on); }); });
  connect(underline, &QToolButton::toggled, this, [this, style](bool on) { style([&] { notes_->setFontUnderline(on); }); });
  connect(left, &QToolButton::clicked, this, [this, style] { style([&] { notes_->setAlignment(Qt::AlignLeft); }); });
  connect(center, &QToolButton::clicked, this, [this, style] { style([&] { notes_->setAlignment(Qt::AlignHCenter); }); });
  connect(rightAlign, &QToolButton::clicked, this, [this, style] { style([&] { notes_->setAlignment(Qt::AlignRight); }); });
  connect(print, &QToolButton::clicked, this, [this] { PrintNotes(); });
  connect(cut, &QToolButton::clicked, notes_, &QTextEdit::cut);
  connect(copy, &QToolButton::clicked, notes_, &QTextEdit::copy);
  connect(paste, &QToolButton::clicked, notes_, &QTextEdit::paste);
  connect(fontName, &QFontComboBox::currentFontChanged, this,
          [this, style](const QFont& f) { style([&] { notes_->setFontFamily(f.family()); }); });
  connect(fontSize, &QSpinBox::valueChanged, this,
          [this, style](int size) { style([&] { notes_->setFontPointSize(size); }); });
  // Bullets switches the paragraph's bullet list on or off.
  connect(bullets, &QToolButton::toggled, this, [this, style](bool on) {
    style([&] {
      QTextCursor c = notes_->textCursor();
      if (on) {
        if (!c.currentList()) c.createList(QTextListFormat::ListDisc);
      } else if (QTextList* list = c.currentList()) {
        // Taking a paragraph out of a QTextList leaves it the list's indent, so the indent is set
        // to 0 to bring the text back to the margin.
        list->remove(c.block());
        QTextBlockFormat plain = c.blockFormat();
        plain.setIndent(0);
        c.setBlockFormat(plain);
      }
    });
  });
  // The tool bar follows the selection (without applying anything back).
  connect(notes_, &QTextEdit::currentCharFormatChanged, this,
          [this, bold, italic, underline, bullets, fontName, fontSize](const QTextCharFormat& f) {
            // The old value is put back, not false: this can run while ShowSelected is filling the
            // panes, and clearing the flag there would let the rest of the filling count as an
            // edit.
            const bool was = loading_;
            loading_ = true;
            bold->setChecked(f.fontWeight() >= QFont::Bold);
            italic->setChecked(f.fontItalic());
            underline->setChecked(f.fontUnderline());
            bullets->setChecked(notes_->textCursor().currentList() != nullptr);
            const QString family = f.fontFamilies().toStringList().value(0, notes_->font().family());
            fontName->setCurrentFont(QFont(family));
            // Text without its own size shows the editor's. The box holds whole points, so 10.5
            // shows as 11 while the text keeps 10.5.
            const double size = f.fontPointSize() > 0 ? f.fontPointSize() : notes_->font().pointSizeF();
            fontSize->setValue(int(size + 0.5));
            loading_ = was;
          });
  std::string error;
  // The names are appended directly, so folder_ must end with a separator. On failure the message
  // box runs inside the constructor, which returns only after it is answered.
  if (!store_.LoadFromFiles(folder_ + "IdentDescripts.dat", folder_ + "IdentNotes.dat", &error)) {
    writable_ = false;
    QMessageBox box(QMessageBox::Warning, "Identify", IdentQ(error), QMessageBox::Ok, this);
    box.setObjectName("IdentFilesDamaged");
    box.exec();
  }
}

// Refills the list with nothing selected. ShowSelected then only sets the step buttons; current_
// and both panes stay with the entry shown before, so they still belong together.
void TFrmIdentify::FillKind(int kind) {
  if (kind < 0 || kind > 3) return;
  kind_->setCurrentIndex(kind);
  list_->clear();
  for (const std::string& name : IdentNames(TIdentKind(kind))) list_->addItem(IdentQ(name));
  list_->setCurrentRow(-1);
  list_->clearSelection();
  ShowSelected();
}

void TFrmIdentify::Step(int delta) {
  if (kind_->currentIndex() < 0) return;
  const int row = list_->currentRow();
  // With no row chosen, a step forward lands on row 0 and a step back on -1, which is refused
  // below. In a list of 5, a step on from row 4 gives 5 and changes nothing.
  int to = row < 0 ? (delta > 0 ? 0 : -1) : row + delta;
  if (to < 0 || to >= list_->count()) return;
  list_->setCurrentRow(to);
  ShowSelected();
}

void TFrmIdentify::ShowSelected() {
  // The list can have a current item that is not selected; that counts as no choice.
  const int row = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
  const int kind = kind_->currentIndex();
  prev_->setEnabled(row > 0);
  // Next stays enabled without a choice, since Step then starts at the top.
  next_->setEnabled(row < 0 || row + 1 < list_->count());
  if (row < 0 || kind < 0) return;
  const std::string name = IdentS(list_->item(row)->text());
  usage_->setText(IdentQ(IdentUsageLine(TIdentKind(kind), name)));
  current_ = store_.FindOrAdd(name, uint8_t(kind));
  // Filling the notes fires textChanged. Without the flag, merely viewing an entry would rewrite
  // its note.
  loading_ = true;
  ShowRich(description_, store_.Entries()[size_t(current_)].description);
  ShowRich(notes_, store_.Entries()[size_t(current_)].notes);
  loading_ = false;
}

// A lookup word that is known brings up its kind and selects its name, whatever the case of its
// letters. Otherwise the list stays as it was, or shows the first kind if none was chosen yet.
// lookup_ is kept, so the next showing goes to the same word unless another is set.
void TFrmIdentify::showEvent(QShowEvent* event) {
  pages_->setCurrentIndex(0);
  TIdentKind kind{};
  if (FindIdentKind(lookup_, kind)) {
    FillKind(int(kind));
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->text().compare(IdentQ(lookup_), Qt::CaseInsensitive) == 0) {
        list_->setCurrentRow(i);
        break;
      }
    ShowSelected();
  } else if (kind_->currentIndex() < 0) {
    FillKind(0);
  }
  QDialog::showEvent(event);
}

// Close, Escape and the window's close button all end here, so notes are saved whichever way the
// dialog goes. A failed save is reported and the dialog still closes, with the notes left in
// store_.
void TFrmIdentify::done(int result) {
  if (!writable_) return QDialog::done(result);
  try {
    store_.SaveToFiles(folder_ + "IdentDescripts.dat", folder_ + "IdentNotes.dat");
  } catch (const std::exception& e) {
    QMessageBox box(QMessageBox::Warning, "Identify", e.what(), QMessageBox::Ok, this);
    box.setObjectName("IdentFilesNotWritten");
    box.exec();
  }
  QDialog::done(result);
}

// Prints the notes as they stand in the editor. It needs a shown entry, whose name becomes the
// document's title; a cancelled file dialog gives an empty name and ends it.
void TFrmIdentify::PrintNotes() {
  if (current_ < 0 || loading_) return;
  const QString file = QFileDialog::getSaveFileName(this, "Print", {}, "PDF file (*.pdf)");
  if (file.isEmpty()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setDocName(IdentQ(store_.Entries()[size_t(current_)].name + " Notes"));
  notes_->document()->print(&printer);
}

}  // namespace zk::ed
