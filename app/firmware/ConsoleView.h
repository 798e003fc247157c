// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kubrio::firmware {

// The firmware window's console: the memo with its tools (timestamps, pause of the automatic
// scrolling, clear, copy, save) and a line to send to the module with a choice of line ending
// and a history on the up and down keys.
class ConsoleView : public QWidget {
  Q_OBJECT
 public:
  // A module printing for hours, or a flood at a pseudo-terminal's speed, must not fill the
  // memory: the oldest lines go first. A memo line may hold several of these lines.
  static constexpr qsizetype kMaxLines = 10000;
  static constexpr qsizetype kMaxChars = 2'000'000;
  // A longer memo line is drawn as several, cut at its line breaks where it has them: laying out
  // one huge line stalls the window.
  static constexpr qsizetype kMaxLineChars = 10'000;
  // New lines reach the memo in batches, at most this often and of about this many characters.
  static constexpr std::chrono::milliseconds kBatchInterval{8};
  static constexpr qsizetype kBatchChars = 32'000;
  enum class LineEnding { None, Lf, Cr, CrLf };

  explicit ConsoleView(QWidget* parent = nullptr);

  void appendLine(const QString& text, const QDateTime& time = QDateTime::currentDateTime());
  void clear();
  // The lines as shown, batches not yet drawn included; a line may hold line breaks of its own.
  QStringList lines() const;
  // Writes what is shown into path; the reason for the user when it cannot.
  QString saveTo(const QString& path) const;

  // Gets the bytes of a line to send; false keeps the line in the input field.
  void setSender(std::function<bool(const QByteArray& bytes, const QString& typed)> sender);
  static QByteArray withEnding(const QString& text, LineEnding ending);

 signals:
  // Something the console did that the user should read (a saved file, a failure).
  void message(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QDateTime time;
    QString text;
    qsizetype lines = 1;
  };
  QString shown(const Entry& entry) const;
  void addEntry(const QDateTime& time, QString text);
  // Drops the oldest lines beyond the caps.
  void trim();
  // Brings the memo up to date with entries_: drops what was trimmed, adds the batch.
  void flush();
  void render();
  void send();
  void browseHistory(int step);
  void chooseSaveFile();
  void copy();

  std::deque<Entry> entries_;
  qsizetype lineCount_ = 0;
  qsizetype charCount_ = 0;
  qsizetype unshown_ = 0;     // entries at the back not yet in the memo
  qsizetype trimmedOff_ = 0;  // blocks at the memo's front whose entries are gone
  QTimer batch_;
  QStringList history_;
  qsizetype historyPos_ = 0;
  QString draft_;
  std::function<bool(const QByteArray&, const QString&)> sender_;

  QPlainTextEdit* memo_ = nullptr;
  QToolButton* timestamps_ = nullptr;
  QToolButton* pause_ = nullptr;
  QLineEdit* input_ = nullptr;
  QComboBox* ending_ = nullptr;
};

}  // namespace kubrio::firmware
