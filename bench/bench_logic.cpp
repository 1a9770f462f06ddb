// The logic of a play-field frame with no drawing: the engine's actions (every step's move and
// every spin) and frame updates (every object's step physics, the fruit layer's throwing and
// hit scan), for 10, 100 and 1000 objects in the air in a classic game.
//
// The objects are thrown together from the game's own throw points and measured over the first
// half second of their flight, while the fruit layer still waits for its first wave (so nothing
// else is thrown) and nothing has fallen yet; then the field is thrown anew outside the timing,
// and its first frame, which also sweeps up the old field's timers and actions, is not timed.
// The blade is still, so every object is tested against it and none is cut.
#include <benchmark/benchmark.h>

#include "app/AppDelegate.h"
#include "app/GlobalState.h"
#include "app/PlayOwner.h"
#include "bench/bench_world.h"
#include "engine/actions/action_manager.h"
#include "engine/base/rand48.h"
#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/scene/scene.h"
#include "play/CFruit.h"
#include "play/CFruitManage.h"
#include "play/CPlayer.h"
#include "status/CPlayerLife.h"
#include "status/CPlayerScore.h"

namespace bench {

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kFramesPerThrow = 30;  // the fruit layer's first wave comes after 0.5 s

void step(eng::Director* director) {
    director->getActionManager()->update(kFrame);
    director->getScheduler()->update(kFrame);
    eng::AutoreleasePool::getInstance().clear();
}

// A running scene holding a fresh fruit layer with `count` objects just thrown.
void throwField(eng::Scene* scene, int count) {
    if (CFruitManage* old = CFruitManage::peek()) old->removeFromParentAndCleanup(true);
    CFruitManage::DelMgr();
    eng::srand48Game(0);
    CFruitManage* fruit = CFruitManage::getInstance();
    scene->addChild(fruit, 6);
    for (int i = 0; i < count; ++i) {
        // Fruit only: a bomb would change nothing in the cost, but the kind draw stays the game's.
        int kind = int(eng::lrand48Game() % 8) + 1;
        fruit->PutFruit(fruit->FruitPos(), kind);
    }
    eng::AutoreleasePool::getInstance().clear();
}

void LogicFrame(benchmark::State& state) {
    freshWorld();
    LoadPlayFieldSheets();  // the fruit's pictures, as the game has them when a play scene opens
    PlayOwner game;         // owns the components below, as a play scene would
    const int count = int(state.range(0));
    g_iLevel = -1;
    g_nPause = false;
    g_bGameEnd = false;
    eng::Director* director = eng::Director::getInstance();
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    // The blade and the counters the scan talks to, in the scene as the play scene has them.
    scene->addChild(CPlayerScore::getInstance(), 4);
    scene->addChild(CPlayerLife::getInstance(), 3);
    scene->addChild(CPlayer::getInstance(), 10);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();

    int frame = 0;
    size_t listed = 0;
    for (auto _ : state) {
        if (frame % kFramesPerThrow == 0) {
            state.PauseTiming();
            throwField(scene.get(), count);
            // The old field's clean-up is paid by the first frame after it: run that one here.
            step(director);
            state.ResumeTiming();
        }
        step(director);
        ++frame;
        listed += CFruitManage::getInstance()->getFruitArr().size();
    }
    state.counters["objects"] = double(listed) / double(frame > 0 ? frame : 1);
    state.counters["ns_per_object"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    CFruitManage::getInstance()->removeFromParentAndCleanup(true);
    CFruitManage::DelMgr();
    scene->onExit();
    scene->removeAllChildrenWithCleanup(true);
    game.forgetAll();
    eng::AutoreleasePool::getInstance().clear();
}

}  // namespace

}  // namespace bench

BENCHMARK(bench::LogicFrame)
    ->Name("LogicFrame")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
