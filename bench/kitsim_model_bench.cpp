// SPDX-License-Identifier: GPL-3.0-or-later
// The kit model: frames applied per second, time moving 10 ms per frame with the car driving
// (each frame also integrates one control tick), and with decoding counted in.
#include <benchmark/benchmark.h>

#include <vector>

#include "KitModel.h"
#include "kitsim/KitFrames.h"
#include "link/FrameDecoder.h"

namespace {

using namespace kubrio;
namespace kit = test::kit;

// A drive around the floor: every movement, a servo frame, a lab event and play.
std::vector<QByteArray> session() {
  std::vector<QByteArray> frames = {kit::context(link::KBRIO_EXPLORADOR), kit::mode(2)};
  for (uint16_t move : {2, 5, 6, 1, 3, 4, 0}) frames.push_back(kit::drive(move, 80, 120));
  frames.push_back(kit::servo(link::SERVO_SUB_CLAW, 120, 60));
  frames.push_back(kit::LabEvent(1, 2, 300, 1060));
  frames.push_back(kit::labPlay(3));
  return frames;
}

void BM_KitModelApply(benchmark::State& state) {
  std::vector<link::DecodedFrame> frames;
  for (const QByteArray& f : session()) frames.push_back(link::decodeFrame(f));
  kitsim::KitModel model;
  qint64 now = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    now += 10;
    benchmark::DoNotOptimize(model.apply(frames[i], now));
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KitModelApply);

void BM_KitModelDecodeAndApply(benchmark::State& state) {
  const std::vector<QByteArray> frames = session();
  kitsim::KitModel model;
  qint64 now = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    now += 10;
    benchmark::DoNotOptimize(model.apply(link::decodeFrame(frames[i]), now));
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KitModelDecodeAndApply);

}  // namespace

BENCHMARK_MAIN();
