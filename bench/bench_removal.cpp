// Removing many nodes outside a frame: a running layer with n children is cleared with clean-up
// and the frame's pool drained. "bound" children each have a repeating timer, a running action
// and a notification observer; "plain" children have nothing, and are the floor: what the node
// tree itself costs. The time per node should stay flat from 1k to 100k nodes, and bound over
// plain should not grow with n.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_world.h"
#include "engine/actions/action_interval.h"
#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/services/notification_center.h"

namespace bench {

namespace {

// A running layer with `count` children, each with its timer, action and observer when `bound`.
eng::Layer* buildField(eng::Scene* scene, int count, bool bound) {
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < count; ++i) {
        eng::Node* node = eng::Node::create();
        layer->addChild(node);
        if (!bound) continue;
        node->schedule([](float) {}, 0.5f, "tick");
        node->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 90.f)));
        eng::NotificationCenter::getInstance()->addObserver(node, "GameMain", [](eng::Ref*) {});
    }
    eng::AutoreleasePool::getInstance().clear();
    return layer;
}

void RemoveNodes(benchmark::State& state, bool bound) {
    freshWorld();
    const int count = int(state.range(0));
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    for (auto _ : state) {
        state.PauseTiming();
        eng::Layer* layer = buildField(scene.get(), count, bound);
        state.ResumeTiming();
        layer->removeAllChildrenWithCleanup(true);
        eng::AutoreleasePool::getInstance().clear();
        state.PauseTiming();
        layer->removeFromParent();
        eng::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
    state.counters["ns_per_node"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene->onExit();
    scene->cleanup();
}

}  // namespace

}  // namespace bench

namespace bench {
namespace {
void RemovePlainNodes(benchmark::State& state) {
    RemoveNodes(state, false);
}
void RemoveBoundNodes(benchmark::State& state) {
    RemoveNodes(state, true);
}
}  // namespace
}  // namespace bench

BENCHMARK(bench::RemovePlainNodes)
    ->Name("RemoveNodes/plain")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bench::RemoveBoundNodes)
    ->Name("RemoveNodes/bound")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
