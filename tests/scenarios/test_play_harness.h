// What the play scenarios share: the real pelmora executable run headless on a script with a
// fresh data folder, its dump lines parsed, and small readers of the play field in a dump or a
// tree. Every script starts a classic game and starts play at once with kStartPlay; the game
// reseeds its random numbers with 0 at each play scene, so the waves are always the same.
#pragma once

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <string>
#include <vector>

#include "scenarios/pelmora_process.h"

namespace play_test {

namespace fs = std::filesystem;

using Outcome = pelmora_process::Run;

// Takes the play scene's gift offer away (its guard would swallow every swipe) and starts play.
inline const std::string kStartPlay = "post AdvLayer\npost GameMain\n";
using pelmora_process::ReadFile;

// One object of the play field as the dump gives it.
struct Object {
    int kind = 0;
    float x = 0.f;
    float y = 0.f;
    bool visible = false;
};

inline std::vector<Object> Objects(const rapidjson::Value& dump) {
    std::vector<Object> out;
    if (!dump.IsObject() || !dump.HasMember("play") || !dump["play"].IsObject()) return out;
    for (const auto& o : dump["play"]["objects"].GetArray())
        out.push_back(
            {o["kind"].GetInt(), o["x"].GetFloat(), o["y"].GetFloat(), o["visible"].GetBool()});
    return out;
}

inline int Score(const rapidjson::Value& dump) {
    return dump["play"]["score"].GetInt();
}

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

// The first node of the tree (depth first) of that class.
inline const rapidjson::Value* FindClass(const rapidjson::Value& node, const char* name) {
    if (!node.IsObject()) return nullptr;
    if (std::strcmp(node["class"].GetString(), name) == 0) return &node;
    for (const auto& child : node["children"].GetArray())
        if (const rapidjson::Value* found = FindClass(child, name)) return found;
    return nullptr;
}

class PlayScenario : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = pelmora_process::MakeScratchDir("pelmora-play");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }

    // Runs `script` on a classic game in a window of `window` (design points follow it), with a
    // data folder of its own. Fails the test unless it exits with 0.
    Outcome play(const std::string& script, const std::string& window = "480x320") {
        const std::string n = std::to_string(++m_runs);
        std::vector<std::string> args = pelmora_process::ScriptArgs(m_dir / ("script" + n + ".txt"),
                                                                    script, m_dir / ("data" + n));
        args.insert(args.end(), {"--start", "classic", "--window", window, "--log-level", "warn"});
        Outcome run = pelmora_process::RunPelmora(std::move(args), m_dir, n);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }

    fs::path m_dir;
    int m_runs = 0;
};

}  // namespace play_test
