#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>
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
  // A module printing for hours must not fill the memory.
  static constexpr int kMaxLines = 10000;
  enum class LineEnding { None, Lf, Cr, CrLf };

  explicit ConsoleView(QWidget* parent = nullptr);

  void appendLine(const QString& text, const QDateTime& time = QDateTime::currentDateTime());
  void clear();
  // The lines as shown; a line may hold line breaks of its own.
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
  };
  QString shown(const Entry& entry) const;
  void render();
  void send();
  void browseHistory(int step);
  void chooseSaveFile();
  void copy();

  std::deque<Entry> entries_;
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
