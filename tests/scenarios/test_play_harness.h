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

#include "scenarios/scenario_test.h"

namespace play_test {

namespace fs = std::filesystem;

using Outcome = pelmora_process::Run;

// Takes the play scene's gift offer away (its guard would swallow every swipe) and starts play.
inline const std::string kStartPlay = "post AdvLayer\npost GameMain\n";
using pelmora_process::ReadFile;
using scenario_test::FindClass;
using scenario_test::HasNode;
using scenario_test::Launch;
using scenario_test::Sounding;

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

class PlayScenario : public scenario_test::ScenarioTest {
protected:
    PlayScenario() : ScenarioFixture("pelmora-play") {}

    // Runs `script` on a classic game in a window of `window` (design points follow it), with a
    // data folder of its own. Fails the test unless it exits with 0.
    Outcome play(const std::string& script, const std::string& window = "480x320") {
        return runScript(script, scenario_test::Launch().from("classic").in(window).withOwnData());
    }
};

}  // namespace play_test
