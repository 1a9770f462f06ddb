// The preload list of the loading screen on the generated resources, from an empty texture
// cache each time:
//   PreloadList/mainthread  every picture of the list decoded one after another on the main
//                           thread, as the screens after the menu would without the loading
//                           screen: the floor, and all of it time in which no frame is drawn
//   PreloadList/loading     the loading layer: every load started at once, decoded on the
//                           cache's workers, completions handed over as the frame loop does;
//                           until the last completion. Counter main_ms: the time of that spent
//                           on the main thread (starting the loads, taking the completions)
//   MenuFirstFrame/mainthread  the pictures of the main menu's first frame, loaded one after
//                           another on the main thread
//   MenuFirstFrame/prefetched  the same after a prefetch started as the launch starts it; the
//                           time until the last one is a texture, with no other work to hide
//                           the decodes behind (the window opening hides them in the game)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_world.h"
#include "engine/base/main_thread_queue.h"
#include "engine/base/ref.h"
#include "engine/render/texture_cache.h"
#include "engine/services/file_utils.h"
#include "loading/CGameLoading.h"
#include "screens/CGameMenu.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PreloadMainThread(benchmark::State& state) {
    freshWorld();
    const eng::ValueMap list =
        eng::FileUtils::getInstance()->getValueMapFromFile(CGameLoading::kListFile);
    const auto entries = CGameLoading::EntriesOf(list, CGameLoading::kListFile);
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        cache->removeAllTextures();
        state.ResumeTiming();
        for (const auto& entry : entries) {
            if (!entry) continue;
            const std::string image =
                CGameLoading::IsSheet(*entry) ? CGameLoading::SheetImage(*entry) : *entry;
            benchmark::DoNotOptimize(cache->addImage(image));
        }
    }
    state.counters["pictures"] = double(entries.size());
}

void PreloadLoading(benchmark::State& state) {
    freshWorld();
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    eng::MainThreadQueue& queue = eng::MainThreadQueue::getInstance();
    double mainMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cache->removeAllTextures();
        state.ResumeTiming();
        Clock::time_point busy = Clock::now();
        eng::RefPtr<CGameLoading> layer(CGameLoading::create());
        mainMs += millisSince(busy);
        while (layer->getLoaded() < layer->getTotal()) {
            busy = Clock::now();
            const size_t ran = queue.drain();
            mainMs += millisSince(busy);
            // Between frames the main thread would be drawing; here it waits a little.
            if (ran == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        layer->cleanup();
        layer.reset();
        eng::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
    state.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
}

void MenuFirstFrame(benchmark::State& state, bool prefetched) {
    world();
    const std::vector<std::string> pictures = CGameMenu::FirstFramePictures();
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        cache->removeAllTextures();
        state.ResumeTiming();
        if (prefetched) cache->prefetch(pictures);
        for (const std::string& picture : pictures)
            benchmark::DoNotOptimize(cache->addImage(picture));
    }
    state.counters["pictures"] = double(pictures.size());
}

}  // namespace

BENCHMARK_CAPTURE(MenuFirstFrame, mainthread, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MenuFirstFrame, prefetched, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PreloadMainThread)
    ->Name("PreloadList/mainthread")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PreloadLoading)
    ->Name("PreloadList/loading")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace bench
