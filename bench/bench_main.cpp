// pelmora_bench: Google Benchmark's usual output, then the figures that matter, in a few lines:
// the logic's cost per object at each size, the cost per node of removing many nodes, and the
// autoplayer's weighing of swipes shared or not. (The drawing time against a floor with nothing
// of the engine in it is pelmora_floor_ratio's figure.)
//
// Unless told otherwise, every benchmark is repeated 9 times in random order (a noisy moment of
// the machine then hurts no case more than another) and the figures are the medians.
// --renderer=opengl draws on an OpenGL window (needs a display) instead of the software renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_world.h"

namespace {

// Keeps the real time per iteration (microseconds) of every benchmark that ran; with
// repetitions, the median.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> micros;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string name = run.run_name.str();
            if (median || !micros.count(name)) micros[name] = seconds * 1e6;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    bool repetitions = false, interleaving = false, opengl = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--renderer=opengl") {
            opengl = true;
            continue;
        }
        if (a == "--renderer=software") continue;
        repetitions = repetitions || a.rfind("--benchmark_repetitions", 0) == 0;
        interleaving = interleaving || a.rfind("--benchmark_enable_random_interleaving", 0) == 0;
        args.push_back(argv[i]);
    }
    static char kRepetitions[] = "--benchmark_repetitions=9";
    static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitions) args.push_back(kRepetitions);
    if (!interleaving) args.push_back(kInterleaving);
    bench::useOpenGl(opengl);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& m = reporter.micros;
    for (int count : {10, 100, 1000}) {
        auto it = m.find("LogicFrame/" + std::to_string(count));
        if (it == m.end()) continue;
        std::printf("logic: %4d objects: %8.1f us per frame, %.3f us per object\n", count,
                    it->second, it->second / count);
    }
    for (int count : {1000, 10000, 100000}) {
        auto plain = m.find("RemoveNodes/plain/" + std::to_string(count));
        auto bound = m.find("RemoveNodes/bound/" + std::to_string(count));
        if (plain == m.end() || bound == m.end() || plain->second <= 0.0) continue;
        std::printf(
            "removal: %6d nodes: plain %.3f us, bound %.3f us per node; bound / plain = "
            "%.2f\n",
            count, plain->second / count, bound->second / count, bound->second / plain->second);
    }
    auto fresh = m.find("WeighSwipes/fresh"), shared = m.find("WeighSwipes/shared");
    if (fresh != m.end() && shared != m.end() && fresh->second > 0.0)
        std::printf(
            "autoplay: fifteen swipes weighed on one sighting: fresh %.1f us, shared %.1f "
            "us; shared / fresh = %.2f\n",
            fresh->second, shared->second, shared->second / fresh->second);
    return 0;
}
