// pelmora_assetgen OUTPUT_DIR [--data DIR] [--only PREFIX]... [--list] [--jobs N]
//
// Draws every image and synthesises every sound of the game into OUTPUT_DIR, under the relative
// paths the game loads. The output is the same, byte for byte, on every run. --data names the
// hand-written data tree (resources/) that some pictures show (the gift offers draw the contents
// of its Date/gift.json), --only limits the run to the files whose path starts with PREFIX
// (repeatable), --list prints the paths and writes nothing, --jobs sets the number of worker
// threads (default: the number of cores).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/canvas.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: pelmora_assetgen OUTPUT_DIR [--data DIR] [--only PREFIX]... [--list] "
                 "[--jobs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::vector<std::string> only;
    bool list = false;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            assetgen::setDataDir(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            only.push_back(argv[++i]);
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--jobs" && i + 1 < argc) {
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else if (!arg.empty() && arg[0] != '-' && outDir.empty()) {
            outDir = arg;
        } else {
            return usage();
        }
    }
    if (outDir.empty() && !list) return usage();

    assetgen::AssetList assets;
    for (const assetgen::Family& family : assetgen::families()) family.add(assets);
    if (!only.empty()) {
        std::erase_if(assets, [&](const assetgen::Asset& a) {
            return std::none_of(only.begin(), only.end(),
                                [&](const std::string& p) { return a.path.rfind(p, 0) == 0; });
        });
    }
    if (assets.empty()) {
        std::fprintf(stderr, "pelmora_assetgen: no file matches the --only prefixes\n");
        return 1;
    }
    if (list) {
        for (const assetgen::Asset& a : assets) std::printf("%s\n", a.path.c_str());
        return 0;
    }

    const auto start = std::chrono::steady_clock::now();
    assetgen::registerFonts();
    std::atomic<size_t> nextJob{0};
    std::atomic<int> failures{0};
    std::mutex logMutex;
    auto worker = [&] {
        for (size_t i = nextJob++; i < assets.size(); i = nextJob++) {
            const assetgen::Asset& a = assets[i];
            std::string error;
            if (!a.make(std::filesystem::path(outDir) / a.path, error)) {
                ++failures;
                std::lock_guard<std::mutex> lock(logMutex);
                std::fprintf(stderr, "pelmora_assetgen: cannot write \"%s\": %s\n", a.path.c_str(),
                             error.c_str());
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::min<size_t>(jobs, assets.size()); ++t)
        threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("pelmora_assetgen: %zu files in %s (%d failed), %.2f s\n",
                assets.size() - failures.load(), outDir.c_str(), failures.load(), secs);
    return failures.load() == 0 ? 0 : 1;
}
