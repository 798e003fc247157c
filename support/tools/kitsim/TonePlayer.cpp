// SPDX-License-Identifier: GPL-3.0-or-later
#include "TonePlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

namespace kubrio::kitsim {
namespace {

// Generates a square wave on demand and plays it on the default output. Each play() stops the
// sink, reloads the one shared source and starts the sink again, which then pulls samples until
// the frame count runs out. The device is looked up once and the outcome remembered.
constexpr double kVolume = 0.2;  // a square wave is loud; a classroom needs no more
constexpr int kSampleRate = 44100;

}  // namespace

void ToneSource::begin(const QAudioFormat& format, int hz, int ms) {
  format_ = format;
  hz_ = hz;
  // Length in whole frames: 250 ms at 44100 Hz is 11025. The 64-bit product cannot overflow.
  framesLeft_ = static_cast<qint64>(format.sampleRate()) * std::max(ms, 0) / 1000;
  frame_ = 0;
  if (!isOpen()) open(QIODevice::ReadOnly);
}

qint64 ToneSource::bytesAvailable() const {
  return framesLeft_ * format_.bytesPerFrame() + QIODevice::bytesAvailable();
}

qint64 ToneSource::readData(char* data, qint64 maxSize) {
  const int frameBytes = format_.bytesPerFrame();
  const int sampleBytes = format_.bytesPerSample();
  if (frameBytes <= 0) return 0;
  // Only whole frames are written, so channels stay aligned between reads.
  const qint64 frames = std::min(maxSize / frameBytes, framesLeft_);
  const double rate = format_.sampleRate();
  for (qint64 i = 0; i < frames; ++i, ++frame_) {
    const double phase = hz_ * static_cast<double>(frame_) / rate;
    // The fraction of the phase picks the half of the wave: 441 Hz at 44100 gives 50 frames high,
    // then 50 low.
    const double value = (phase - static_cast<qint64>(phase)) < 0.5 ? kVolume : -kVolume;
    char* out = data + i * frameBytes;
    for (int c = 0; c < format_.channelCount(); ++c, out += sampleBytes) {
      if (format_.sampleFormat() == QAudioFormat::Float) {
        const float f = static_cast<float>(value);
        std::memcpy(out, &f, sizeof f);
      } else {
        const qint16 s = static_cast<qint16>(value * 32767);
        std::memcpy(out, &s, sizeof s);
      }
    }
  }
  framesLeft_ -= frames;
  return frames * frameBytes;
}

TonePlayer::TonePlayer(QObject* parent) : QObject(parent) {}

TonePlayer::~TonePlayer() { stop(); }

void TonePlayer::setMuted(bool muted) {
  muted_ = muted;
  if (muted) stop();
}

bool TonePlayer::open() {
  // A failed search is not repeated for later notes.
  if (opened_) return available_;
  opened_ = true;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    available_ = false;
    return false;
  }
  QAudioFormat format;
  format.setSampleRate(kSampleRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) format = device.preferredFormat();
  if (format.sampleFormat() != QAudioFormat::Int16 &&
      format.sampleFormat() != QAudioFormat::Float) {
    available_ = false;
    return false;
  }
  format_ = format;
  sink_ = std::make_unique<QAudioSink>(device, format_);
  return true;
}

void TonePlayer::play(int hz, int ms) {
  if (muted_ || hz <= 0 || ms <= 0 || !open()) return;
  // The sink reads from source_, so it must stop before begin() rewrites the format and counters.
  sink_->stop();
  source_.begin(format_, hz, ms);
  sink_->start(&source_);
  if (sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError) {
    // With opened_ still set, later calls to open() return false and never reach the missing sink.
    available_ = false;
    sink_.reset();
  }
}

void TonePlayer::stop() {
  if (sink_) sink_->stop();
}

}  // namespace kubrio::kitsim
