// What the scenario tests share: a scratch folder per test, kept when the test fails so that its
// scripts, outputs, logs and data folders can be read afterwards; scripts run headless through
// the real executable in a window of a chosen size; the steps every walk through the game
// repeats; and the readers of a dump.
#pragma once

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/scenarios/pelmora_process.h"

namespace scenario_test {

namespace fs = std::filesystem;
using Outcome = pelmora_process::Run;

// --- Steps of a script ---

// The gift offer that greets a screen: let it grow in, then decline it.
inline constexpr const char* kCloseOffer = "wait 0.4\npress BuyScene/Cancel.png\nframes 1\n";
// The level hint that holds a level game until it is tapped.
inline constexpr const char* kTapHint = "press GameMain/Hint.png\nframes 1\n";
inline constexpr const char* kPause = "press PauseScene/PauseBt.png\nframes 1\n";

// --- Reading a dump ---

inline bool HasNode(const rapidjson::Value& dump, const char* name) {
    for (const auto& n : dump["nodes"].GetArray())
        if (std::strcmp(n.GetString(), name) == 0) return true;
    return false;
}

inline bool Sounding(const rapidjson::Value& dump, int id) {
    for (const auto& s : dump["audio"]["sounding"].GetArray())
        if (s.GetInt() == id) return true;
    return false;
}

// The first node of a tree line (depth first) of that class.
inline const rapidjson::Value* FindClass(const rapidjson::Value& node, const char* name) {
    if (!node.IsObject()) return nullptr;
    if (std::strcmp(node["class"].GetString(), name) == 0) return &node;
    for (const auto& child : node["children"].GetArray())
        if (const rapidjson::Value* found = FindClass(child, name)) return found;
    return nullptr;
}

// --- Running a script ---

// How a run starts: Launch().from("level:1").in("640x360"), say.
struct Launch {
    std::string start;               // --start ("classic", "level:N"); empty: the main menu
    std::string window = "480x320";  // --window, in points
    std::string logLevel = "warn";   // --log-level; empty: the default
    bool ownData = false;            // a data folder of this run alone, else the test's "data"
    std::vector<std::string> extra;  // further flags; a repeated flag wins over the above

    Launch& from(std::string mode) {
        start = std::move(mode);
        return *this;
    }
    Launch& in(std::string size) {
        window = std::move(size);
        return *this;
    }
    Launch& withOwnData() {
        ownData = true;
        return *this;
    }
    Launch& with(std::vector<std::string> flags) {
        extra = std::move(flags);
        return *this;
    }
};

// The fixture of a scenario test; Base is ::testing::Test or a ::testing::TestWithParam<T>.
template <class Base = ::testing::Test>
class ScenarioFixture : public Base {
protected:
    explicit ScenarioFixture(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override {
        m_dir = pelmora_process::MakeScratchDir(m_prefix);
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        if (!this->HasFailure()) fs::remove_all(m_dir);
    }

    // Runs `script`; run n of the test writes script<n>.txt, stdout<n>.txt and stderr<n>.txt in
    // the scratch folder (and, with ownData, uses data<n>). The exit status is not judged.
    Outcome runAnyExit(const std::string& script, const Launch& launch = {}) {
        const std::string n = std::to_string(++m_runs);
        const fs::path data = launch.ownData ? m_dir / ("data" + n) : m_dir / "data";
        std::vector<std::string> args =
            pelmora_process::ScriptArgs(m_dir / ("script" + n + ".txt"), script, data);
        if (!launch.start.empty()) args.insert(args.end(), {"--start", launch.start});
        if (!launch.window.empty()) args.insert(args.end(), {"--window", launch.window});
        if (!launch.logLevel.empty()) args.insert(args.end(), {"--log-level", launch.logLevel});
        args.insert(args.end(), launch.extra.begin(), launch.extra.end());
        return pelmora_process::RunPelmora(std::move(args), m_dir, n);
    }
    // The same, failing the test unless the run exits with 0.
    Outcome runScript(const std::string& script, const Launch& launch = {}) {
        Outcome run = runAnyExit(script, launch);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }

    fs::path m_dir;
    int m_runs = 0;

private:
    std::string m_prefix;
};

using ScenarioTest = ScenarioFixture<>;

}  // namespace scenario_test
