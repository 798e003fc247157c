// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ConsoleView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "widgets/NamedComboBox.h"

namespace kubrio::firmware {
namespace {

// Shows console lines in a memo that may lag behind them, and sends typed text. entries_ is the
// record that copying and saving read, and the memo is a drawn copy of it. appendLine splits and
// stores a line, trims the oldest entries and draws at once if the batch timer is idle; otherwise
// the next tick calls flush. Two counters tie the copy to the record: unshown_ is the number of
// newest entries not drawn yet, and trimmedOff_ the number of drawn ones still to be removed from
// the top of the memo.
constexpr qsizetype kMaxHistory = 100;

// The button's text is short, so the fuller phrase serves as both accessible name and tooltip.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& accessible) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setAccessibleName(accessible);
  button->setToolTip(accessible);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

// A chunk with line breaks stays one memo line: the breaks become line separators.
QString asMemoLine(QString text) {
  // The pair goes first, or CR+LF would become two separators. A line separator breaks the line
  // without starting a new text block, so one entry stays one block, which flush relies on when it
  // counts blocks to remove.
  text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  text.replace(QLatin1Char('\r'), QChar::LineSeparator);
  return text;
}

}  // namespace

ConsoleView::ConsoleView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LytConsole"));
  auto* tools = new QWidget(this);
  tools->setObjectName(QStringLiteral("LytConsoleTools"));
  auto* toolRow = new QHBoxLayout(tools);
  toolRow->setContentsMargins(0, 0, 0, 0);
  timestamps_ = toolButton(tools, "BtTimestamps", tr("Hora"), tr("Mostrar a hora de cada linha"));
  timestamps_->setCheckable(true);
  pause_ = toolButton(tools, "BtPauseScroll", tr("Pausar"), tr("Pausar a rolagem"));
  pause_->setCheckable(true);
  QToolButton* clearButton = toolButton(tools, "BtClearMemo", tr("Limpar"), tr("Limpar o console"));
  QToolButton* copyButton = toolButton(tools, "BtCopyMemo", tr("Copiar"), tr("Copiar o console"));
  QToolButton* save = toolButton(tools, "BtSaveLog", tr("Salvar log"), tr("Salvar log"));
  for (QToolButton* b : {timestamps_, pause_, clearButton, copyButton}) toolRow->addWidget(b);
  toolRow->addStretch(1);
  toolRow->addWidget(save);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setReadOnly(true);
  memo_->setUndoRedoEnabled(
      false);  // a read-only console has nothing to undo; a flood would fill it
  memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo_->setAccessibleName(tr("Console"));
  // Mouse events reach the viewport, not the memo itself, so the double-click filter has to sit
  // there.
  memo_->viewport()->installEventFilter(this);

  auto* sendRow = new QWidget(this);
  sendRow->setObjectName(QStringLiteral("LytSend"));
  auto* sendLayout = new QHBoxLayout(sendRow);
  sendLayout->setContentsMargins(0, 0, 0, 0);
  input_ = new QLineEdit(sendRow);
  input_->setObjectName(QStringLiteral("EdSend"));
  input_->setPlaceholderText(tr("Texto para enviar ao módulo"));
  input_->setAccessibleName(tr("Texto para enviar"));
  input_->installEventFilter(this);
  ending_ = new widgets::NamedComboBox(sendRow);
  ending_->setObjectName(QStringLiteral("CbLineEnding"));
  ending_->setAccessibleName(tr("Fim de linha"));
  // Each item carries its enum value, which send() casts back, so the choice does not depend on
  // the translated text or the row.
  ending_->addItem(tr("Nenhum"), static_cast<int>(LineEnding::None));
  ending_->addItem(QStringLiteral("LF"), static_cast<int>(LineEnding::Lf));
  ending_->addItem(QStringLiteral("CR"), static_cast<int>(LineEnding::Cr));
  ending_->addItem(QStringLiteral("CR+LF"), static_cast<int>(LineEnding::CrLf));
  ending_->setCurrentIndex(1);
  auto* sendButton = new QPushButton(tr("Enviar"), sendRow);
  sendButton->setObjectName(QStringLiteral("BtSend"));
  sendLayout->addWidget(input_, 1);
  sendLayout->addWidget(ending_);
  sendLayout->addWidget(sendButton);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(tools);
  column->addWidget(memo_, 1);
  column->addWidget(sendRow);

  // The first line after a quiet spell is drawn at once; a flood is drawn in batches.
  batch_.setInterval(kBatchInterval);
  // A tick with nothing to draw or remove stops the timer, and the next line is then drawn without
  // waiting.
  connect(&batch_, &QTimer::timeout, this, [this] {
    if (unshown_ == 0 && trimmedOff_ == 0) {
      batch_.stop();
      return;
    }
    flush();
  });
  // The time is part of the drawn text, so switching it means drawing the memo again.
  connect(timestamps_, &QToolButton::toggled, this, &ConsoleView::render);
  connect(pause_, &QToolButton::toggled, this, [this](bool paused) {
    if (!paused) memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
  });
  connect(clearButton, &QToolButton::clicked, this, &ConsoleView::clear);
  connect(copyButton, &QToolButton::clicked, this, &ConsoleView::copy);
  connect(save, &QToolButton::clicked, this, &ConsoleView::chooseSaveFile);
  connect(input_, &QLineEdit::returnPressed, this, &ConsoleView::send);
  connect(sendButton, &QPushButton::clicked, this, &ConsoleView::send);
}

QString ConsoleView::shown(const Entry& entry) const {
  if (!timestamps_->isChecked()) return entry.text;
  return entry.time.toString(QStringLiteral("[HH:mm:ss.zzz] ")) + entry.text;
}

// Splits a long line into entries of at most kMaxLineChars. If the cap were 10, 25 characters
// without a break would become 10, 10 and 5.
void ConsoleView::appendLine(const QString& text, const QDateTime& time) {
  const QString line = asMemoLine(text);
  qsizetype from = 0;
  while (line.size() - from > kMaxLineChars) {
    // The search starts one past the longest piece, so a separator right there still allows a full
    // one. It is dropped, since the new entry breaks the line anyway.
    const qsizetype lineBreak = line.lastIndexOf(QChar::LineSeparator, from + kMaxLineChars);
    if (lineBreak > from) {
      addEntry(time, line.mid(from, lineBreak - from));
      from = lineBreak + 1;
    } else {
      addEntry(time, line.mid(from, kMaxLineChars));
      from += kMaxLineChars;
    }
  }
  // The rest may be empty, so an empty line still gets an entry.
  addEntry(time, line.mid(from));
  trim();
  if (!batch_.isActive()) {
    flush();
    batch_.start();
  }
}

void ConsoleView::addEntry(const QDateTime& time, QString text) {
  Entry entry{time, std::move(text)};
  // Separators inside an entry count as lines too, so a chunk with many breaks weighs fully
  // against kMaxLines.
  entry.lines = entry.text.count(QChar::LineSeparator) + 1;
  lineCount_ += entry.lines;
  charCount_ += entry.text.size();
  entries_.push_back(std::move(entry));
  ++unshown_;
}

void ConsoleView::trim() {
  // Whole memo lines go, oldest first; one memo line is never beyond the caps by itself.
  while (entries_.size() > 1 && (lineCount_ > kMaxLines || charCount_ > kMaxChars)) {
    // The oldest entry is drawn unless nothing is: of 5 entries with 2 unshown, the first 3 are in
    // the memo. This is worked out before the pop changes the size.
    const bool drawn = std::cmp_less(unshown_, entries_.size());
    lineCount_ -= entries_.front().lines;
    charCount_ -= entries_.front().text.size();
    entries_.pop_front();
    if (drawn) {
      // A drawn entry leaves its block behind for flush to remove, while one never drawn just
      // lowers the number waiting.
      ++trimmedOff_;
    } else {
      --unshown_;
    }
  }
}

// Removes trimmed blocks before it appends, because trimmedOff_ counts from the top of the memo as
// last drawn.
void ConsoleView::flush() {
  QScrollBar* bar = memo_->verticalScrollBar();
  const int kept = bar->value();
  if (trimmedOff_ > 0) {
    QTextDocument* document = memo_->document();
    // The cursor cannot move past the last block, so removing them all needs a clear instead.
    if (trimmedOff_ >= document->blockCount()) {
      memo_->clear();
    } else {
      QTextCursor cursor(document->begin());
      // Selects from the start of the document to the start of the first block kept, so the
      // removed blocks take their breaks with them.
      cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor,
                          static_cast<int>(trimmedOff_));
      cursor.removeSelectedText();
    }
    trimmedOff_ = 0;
  }
  if (unshown_ > 0) {
    // Laying out costs by the character: a batch is kept small so that the window stays
    // responsive, and what a flood brings faster than that is drawn over the next batches.
    QStringList batch;
    qsizetype chars = 0;
    // Starts at the oldest undrawn entry. The size is tested before each one is added, so a batch
    // takes at least one entry and may pass kBatchChars by part of the last.
    for (auto it = entries_.end() - unshown_; it != entries_.end() && chars < kBatchChars; ++it) {
      batch << shown(*it);
      chars += it->text.size();
    }
    memo_->appendPlainText(batch.join(QLatin1Char('\n')));
    // What did not fit stays counted, and a later tick draws it.
    unshown_ -= batch.size();
  }
  bar->setValue(pause_->isChecked() ? kept : bar->maximum());
}

// Rebuilds the memo from the entries, including those still waiting, so both counters return to
// zero.
void ConsoleView::render() {
  QStringList text;
  for (const Entry& entry : entries_) text << shown(entry);
  const int kept = memo_->verticalScrollBar()->value();
  memo_->setPlainText(text.join(QLatin1Char('\n')));
  unshown_ = 0;
  trimmedOff_ = 0;
  QScrollBar* bar = memo_->verticalScrollBar();
  bar->setValue(pause_->isChecked() ? kept : bar->maximum());
}

void ConsoleView::clear() {
  entries_.clear();
  // The counters must go with the entries: a leftover unshown_ would make flush step back before
  // the start of an empty list.
  lineCount_ = charCount_ = unshown_ = trimmedOff_ = 0;
  memo_->clear();
}

QStringList ConsoleView::lines() const {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(entries_.size()));
  for (const Entry& entry : entries_) {
    // shown() returns a new string, so the replacement leaves the stored entry as it was.
    lines << shown(entry).replace(QChar::LineSeparator, QLatin1Char('\n'));
  }
  return lines;
}

// Returns an empty string on success. QSaveFile replaces the target only on commit, so a failed
// write leaves an existing file as it was.
QString ConsoleView::saveTo(const QString& path) const {
  QSaveFile file(path);
  const QByteArray text = (lines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    return tr("Não foi possível salvar o log em %1: escolha outra pasta ou outro nome "
              "(%2)")
        .arg(QDir::toNativeSeparators(path), file.errorString());
  }
  return {};
}

void ConsoleView::chooseSaveFile() {
  auto* dialog = new QFileDialog(this, tr("Salvar log"), QDir::homePath());
  dialog->setObjectName(QStringLiteral("DlgSaveLog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters({QStringLiteral("Logs (*.log *.txt)"), tr("Todos (*)")});
  dialog->setDefaultSuffix(QStringLiteral("log"));
  dialog->selectFile(
      QDateTime::currentDateTime().toString(QStringLiteral("'console_'yyyy-MM-dd_HH-mm-ss'.log'")));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    const QString problem = saveTo(path);
    emit message(problem.isEmpty() ? tr("Log salvo em ") + QDir::toNativeSeparators(path)
                                   : problem);
  });
  // open() returns at once and lines keep arriving, so the saved log holds the entries present
  // when a file is chosen.
  dialog->open();
}

void ConsoleView::copy() {
  // Qt marks block ends in selected text with paragraph separators, so both kinds are turned back
  // into newlines. Without a selection the whole record is copied, drawn or not.
  const QString selected = memo_->textCursor().selectedText();
  QApplication::clipboard()->setText(
      selected.isEmpty() ? lines().join(QLatin1Char('\n'))
                         : QString(selected)
                               .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                               .replace(QChar::LineSeparator, QLatin1Char('\n')));
}

void ConsoleView::setSender(std::function<bool(const QByteArray&, const QString&)> sender) {
  sender_ = std::move(sender);
}

QByteArray ConsoleView::withEnding(const QString& text, LineEnding ending) {
  // Indexed by the enum's numeric value, so the order here must follow LineEnding.
  static constexpr const char* kEndings[] = {"", "\n", "\r", "\r\n"};
  return text.toUtf8() + kEndings[static_cast<int>(ending)];
}

void ConsoleView::send() {
  const QString text = input_->text();
  const auto ending = static_cast<LineEnding>(ending_->currentData().toInt());
  // Empty text with a line ending is still sent, as a bare line break.
  if (text.isEmpty() && ending == LineEnding::None) return;
  // When sending fails, the text stays in the input and the history is untouched, so it can be
  // sent again.
  if (!sender_ || !sender_(withEnding(text, ending), text)) return;
  if (!text.isEmpty() && (history_.isEmpty() || history_.last() != text)) {
    history_ << text;
    if (history_.size() > kMaxHistory) history_.removeFirst();
  }
  // One past the last entry stands for the line being typed.
  historyPos_ = history_.size();
  draft_.clear();
  input_->clear();
}

// With 3 entries the position starts at 3, the draft. Up goes to 2, the newest entry, and Down
// returns to 3 and restores the draft. Going further either way stays at the end reached.
void ConsoleView::browseHistory(int step) {
  if (history_.isEmpty()) return;
  // Saved only when leaving the draft, so browsing between old entries does not overwrite it.
  if (historyPos_ == history_.size()) draft_ = input_->text();
  historyPos_ = std::clamp<qsizetype>(historyPos_ + step, 0, history_.size());
  input_->setText(historyPos_ == history_.size() ? draft_ : history_.at(historyPos_));
}

bool ConsoleView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    clear();
    // The event is consumed, so the memo does not also select a word.
    return true;
  }
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      browseHistory(key == Qt::Key_Up ? -1 : 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kubrio::firmware
