// pelmora_bench: Google Benchmark's usual output, then the figures that matter, in a few lines:
// the engine's drawing time over the floor's, the logic's cost per object at each size, and the
// cost per node of removing many nodes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps the real time per iteration (microseconds) of every benchmark that ran; with
// repetitions, the mean.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> micros;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type == Run::RT_Aggregate && !mean) continue;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string name = run.run_name.str();
            if (mean || !micros.count(name)) micros[name] = seconds * 1e6;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& m = reporter.micros;
    auto engine = m.find("DrawFrame/engine"), floor = m.find("DrawFrame/floor");
    if (engine != m.end() && floor != m.end() && floor->second > 0.0)
        std::printf("draw: engine %.1f us, floor %.1f us per frame; engine / floor = %.3f\n",
                    engine->second, floor->second, engine->second / floor->second);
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
        std::printf("removal: %6d nodes: plain %.3f us, bound %.3f us per node; bound / plain = "
                    "%.2f\n",
                    count, plain->second / count, bound->second / count,
                    bound->second / plain->second);
    }
    return 0;
}
