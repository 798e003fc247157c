// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAudioFormat>
#include <QIODevice>
#include <QObject>
#include <memory>

class QAudioSink;

namespace kubrio::kitsim {

// A buzzer-like square tone of a given frequency and length, then silence.
class ToneSource : public QIODevice {
 public:
  void begin(const QAudioFormat& format, int hz, int ms);
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QAudioFormat format_;
  double hz_ = 0;
  qint64 framesLeft_ = 0;
  qint64 frame_ = 0;
};

// Plays the buzzer's notes on the default audio output. Without an output (a machine with no
// sound, a test) it stays silent and says so through available(); muted, it plays nothing.
// The output is looked for only when a note is first played unmuted.
class TonePlayer : public QObject {
  Q_OBJECT
 public:
  explicit TonePlayer(QObject* parent = nullptr);
  ~TonePlayer() override;

  void setMuted(bool muted);
  bool muted() const { return muted_; }
  // False once a look for an output found none or the output failed.
  bool available() const { return available_; }

  // Replaces whatever plays with a tone of hz for ms milliseconds.
  void play(int hz, int ms);
  void stop();

 private:
  bool open();

  bool muted_ = false;
  bool available_ = true;
  bool opened_ = false;
  QAudioFormat format_;
  ToneSource source_;
  std::unique_ptr<QAudioSink> sink_;
};

}  // namespace kubrio::kitsim
