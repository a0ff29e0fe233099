// The main window compares the setup with what was last sent and saved a few
// times a second to show "*" in its title; this is what one check costs, for
// equal setups (the usual case) and for setups that differ everywhere.

#include <benchmark/benchmark.h>

#include <memory>

#include "setup/SetupBaselines.h"
#include "setup/SetupData.h"
#include "setup/SetupDiff.h"

using namespace quorva;

namespace {

std::unique_ptr<SetupData> defaults() {
    auto d = std::make_unique<SetupData>();
    loadDefaults(*d);
    return d;
}

void equalSetups(benchmark::State& state) {
    const auto a = defaults();
    const auto b = defaults();
    for (auto _ : state) benchmark::DoNotOptimize(diffSetups(*a, *b));
}
BENCHMARK(equalSetups)->Unit(benchmark::kMicrosecond);

void titleCheck(benchmark::State& state) {
    const auto now = defaults();
    SetupBaselines baselines(*now);
    now->setups[0].banks[0].alarmArea[2].matchPercent = 45;
    baselines.deviceSynced(*now, QStringLiteral("127.0.0.1:8181"));
    for (auto _ : state) benchmark::DoNotOptimize(baselines.atRisk(*now));
}
BENCHMARK(titleCheck)->Unit(benchmark::kMicrosecond);

void everyZoneDiffers(benchmark::State& state) {
    const auto a = defaults();
    auto b = defaults();
    for (int z = 0; z < 256; ++z) b->global.zonePreset[z] = 1 + z % 99;
    for (auto _ : state) benchmark::DoNotOptimize(diffSetups(*a, *b));
}
BENCHMARK(everyZoneDiffers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
