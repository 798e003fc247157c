// SPDX-License-Identifier: GPL-3.0-or-later
// Image assembly of a 4 MiB text, 1 MiB data and 1 MiB rodata firmware: checksum,
// messages and every byte handed to a sink that keeps nothing.
#include <benchmark/benchmark.h>

#include "image_builder.h"

namespace {

binforge::Block Segment(std::uint32_t load_address, std::size_t size, char fill) {
  return {load_address, static_cast<std::uint32_t>(size),
          binforge::inMemorySegment(std::string(size, fill))};
}

void BM_BinforgeAssembleAndWrite(benchmark::State& state) {
  constexpr std::size_t kMiB = 1 << 20;
  const binforge::ImageInputs in{0x40100000, Segment(0x40100000, 4 * kMiB, 'T'),
                                 Segment(0x3FFE8000, kMiB, 'D'), Segment(0x3FFE8000, kMiB, 'R')};
  for (auto _ : state) {
    const binforge::Assembly assembly = binforge::writeImage(
        in, [](std::span<const char> bytes) { benchmark::DoNotOptimize(bytes.data()); });
    benchmark::DoNotOptimize(assembly.checksum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 6 * kMiB));
}
BENCHMARK(BM_BinforgeAssembleAndWrite);

}  // namespace

BENCHMARK_MAIN();
