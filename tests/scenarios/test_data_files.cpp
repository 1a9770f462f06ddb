// The level table and the gift catalogue broken or missing in a copy of the resources: the
// start-up logs it and both modes still play.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace fs = std::filesystem;

namespace {

struct DamagedTable {
    const char* name;
    const char* file;    // under Date/
    const char* text;    // null: the file is removed
    const char* logged;  // the table's own line
};

const DamagedTable kDamage[] = {
    {"BrokenTasks", "Task.json", "[{\"Level\": 1, \"Time\": 60,", "get json data err!"},
    {"MissingTasks", "Task.json", nullptr, "get json data err!"},
    {"BrokenGifts", "gift.json", "[{\"id\": 3, \"name\": \"Fruit Pack\", \"prop\": [",
     "this json data error!"},
    {"MissingGifts", "gift.json", nullptr, "this json data error!"},
};

void PrintTo(const DamagedTable& damage, std::ostream* os) {
    *os << damage.name;
}

class DamagedDataFile
    : public scenario_test::ScenarioFixture<testing::TestWithParam<DamagedTable>> {
protected:
    DamagedDataFile() : ScenarioFixture("pelmora-data-files") {}
    void SetUp() override {
        ScenarioFixture::SetUp();
        m_resources = m_dir / "resources";
        fs::copy(PELMORA_TEST_RESOURCES, m_resources, fs::copy_options::recursive);
        const fs::path file = m_resources / "Date" / GetParam().file;
        if (GetParam().text)
            std::ofstream(file, std::ios::trunc) << GetParam().text;
        else
            fs::remove(file);
    }

    // Plays five seconds of a game of `mode` with the autoplayer; the last dump line.
    rapidjson::Document play(const std::string& mode, const std::string& start, std::string* log) {
        const std::string script =
            "frames 2\npost AdvLayer\nframes 1\n" + start + "autoplay on\nwait 5\ndump\n";
        std::ofstream(m_dir / ("script-" + mode + ".txt")) << script;
        pelmora_process::Run run = pelmora_process::RunPelmora(
            {"--headless", "--script", (m_dir / ("script-" + mode + ".txt")).string(), "--data-dir",
             (m_dir / ("data-" + mode)).string(), "--resources", m_resources.string(), "--start",
             mode},
            m_dir, mode);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        *log = run.err;
        rapidjson::Document dump;
        if (run.lines.empty()) {
            ADD_FAILURE() << "no dump:\n" << run.out << run.err;
            dump.SetObject();
        } else {
            dump.CopyFrom(run.lines.back(), dump.GetAllocator());
        }
        return dump;
    }

    fs::path m_resources;
};

TEST_P(DamagedDataFile, IsLoggedAndBothModesStillPlay) {
    // The level hint waits for a tap on its picture in the middle of the screen (the default
    // window is 640 x 360 points, 1137.8 x 640 design points).
    const std::vector<std::pair<std::string, std::string>> modes = {{"classic", "post GameMain\n"},
                                                                    {"level:1", "tap 568 320\n"}};
    for (const auto& [mode, start] : modes) {
        std::string log;
        const rapidjson::Document dump = play(mode, start, &log);
        EXPECT_NE(log.find(GetParam().logged), std::string::npos) << mode << "\n" << log;
        EXPECT_NE(log.find(GetParam().file), std::string::npos) << "the file is named\n" << log;
        ASSERT_TRUE(dump.IsObject() && dump.HasMember("play")) << mode;
        EXPECT_STREQ(dump["scene"].GetString(), "CGameMain") << mode;
        EXPECT_FALSE(dump["globals"]["g_nPause"].GetBool()) << mode;
        EXPECT_GT(dump["play"]["score"].GetInt(), 0) << mode << ": nothing was sliced";
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedDataFile, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamagedTable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
