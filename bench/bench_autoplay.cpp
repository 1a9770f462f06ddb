// The autoplayer's weighing of swipes on one sighting: the swipe it could start now against the
// fourteen it could start later (what it does on every frame it swipes), for a wave of six fruit
// and two bombs in the air, rising near the top of their arcs.
//
//   WeighSwipes/fresh   every swipe planned on its own (planSwipe), working out every box afresh
//   WeighSwipes/shared  one planner for the sighting (SwipePlanner), the boxes and aims shared
//
// The last lines print the time per sighting of each and shared / fresh.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "automation/autoplay/swipe_planner.h"

namespace bench {

namespace {

using pelmora::autoplay::Plan;
using pelmora::autoplay::SwipePlanner;
using pelmora::autoplay::Thing;

constexpr std::array<int, 15> kStarts = {1, 3, 5, 7, 10, 13, 17, 21, 26, 31, 41, 51, 61, 76, 91};
const eng::Rect kVisible{0.f, 0.f, 1137.f, 640.f};

std::vector<Thing> wave() {
    std::vector<Thing> things;
    auto add = [&](float x, float y, float vx, float vy, bool bomb) {
        Thing t;
        t.motion.p = {x, y};
        t.motion.v = {vx, vy};
        t.motion.a = {0.f, -0.125f};
        t.size = bomb ? eng::Size{156.f, 168.f} : eng::Size{135.f, 120.f};
        t.bomb = bomb;
        t.known = true;
        things.push_back(t);
    };
    add(220.f, 330.f, 1.5f, 3.f, false);
    add(380.f, 360.f, 1.f, 2.5f, false);
    add(520.f, 300.f, 0.f, 3.5f, true);
    add(640.f, 380.f, -0.5f, 2.f, false);
    add(760.f, 340.f, -1.f, 3.f, false);
    add(880.f, 310.f, -1.5f, 3.5f, true);
    add(980.f, 350.f, -2.f, 2.5f, false);
    add(300.f, 250.f, 2.f, 4.f, false);
    return things;
}

void WeighSwipesFresh(benchmark::State& state) {
    const std::vector<Thing> things = wave();
    int cuts = 0;
    for (auto _ : state)
        for (int start : kStarts) {
            const Plan plan = pelmora::autoplay::planSwipe(things, kVisible, start, 2);
            cuts += plan.cuts;
            benchmark::DoNotOptimize(plan.value);
        }
    state.counters["cuts"] = double(cuts) / double(state.iterations());
}

void WeighSwipesShared(benchmark::State& state) {
    const std::vector<Thing> things = wave();
    SwipePlanner planner;
    int cuts = 0;
    for (auto _ : state) {
        planner.look(things, kVisible, 2);
        for (int start : kStarts) {
            const Plan& plan = planner.plan(start);
            cuts += plan.cuts;
            benchmark::DoNotOptimize(plan.value);
        }
    }
    state.counters["cuts"] = double(cuts) / double(state.iterations());
}

}  // namespace

}  // namespace bench

BENCHMARK(bench::WeighSwipesFresh)->Name("WeighSwipes/fresh")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench::WeighSwipesShared)->Name("WeighSwipes/shared")->Unit(benchmark::kMicrosecond);
