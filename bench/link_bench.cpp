// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "link/Crc8.h"
#include "link/Frame.h"

namespace {

using namespace kubrio::link;

// A whole drive frame: encode the packet, lay out the frame, CRC-8 over bytes 0..10.
void BM_EncodeDriveFrame(benchmark::State& state) {
  DrivePacket packet{2, 100, 100};
  Frame frame;
  for (auto _ : state) {
    // Steps the speed through 1 to 100 (100 % 100 + 1 gives 1, then 2, 3), so each pass encodes a
    // different packet and the work cannot be folded into a constant.
    packet.speed = static_cast<uint16_t>(1 + (packet.speed % 100));
    const Bytes payload = packet.toBytes();
    buildFrame(CMD_CAR, CAR_SUB_DRIVE, payload.data(), static_cast<int>(payload.size()), frame);
    benchmark::DoNotOptimize(frame);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeDriveFrame);

void BM_Crc8Frame(benchmark::State& state) {
  uint8_t bytes[11] = {2, 0, 2, 0, 100, 0, 100, 0, 0, 0, 0};
  for (auto _ : state) {
    // Changes the input before each checksum; the unsigned byte wraps from 255 to 0.
    bytes[4]++;
    benchmark::DoNotOptimize(crc8(bytes, sizeof bytes));
  }
  // One checksum per pass, so items per second reads as frames checked.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Crc8Frame);

}  // namespace

BENCHMARK_MAIN();
