// A level's result (best score, stars, pass level) is stored as one: a process killed at any
// moment while it stores results leaves each of them whole or absent, never a new best without
// its stars or its pass level.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/services/settings_store.h"
#include "records/PlayerData.h"
#include "tests/game/records_test_fixture.h"

namespace {

using records_test::RecordsTest;
using Store = std::map<std::string, int>;

// Result n of the writer below: level (n - 1) % 16 + 1, score n, n % 4 stars. The scores rise,
// so every result beats the level's best and the level end stores it.
int LevelOf(int n) {
    return (n - 1) % 16 + 1;
}
int StarsOf(int n) {
    return n % 4;
}

// What the store holds once results 1 to n are stored, worked out apart from PlayerData.
Store Expected(int n) {
    if (n == 0) return {{"Pass_Level", 1}};
    int pass = 1;
    int best[17] = {}, stars[17] = {};
    for (int i = 1; i <= n; ++i) {
        const int level = LevelOf(i);
        best[level] = i;
        stars[level] = StarsOf(i);
        if (pass <= level && StarsOf(i) > 1 && pass < 16) ++pass;
    }
    Store store{{"Pass_Level", pass}};
    for (int level = 1; level <= 16; ++level) {
        store["Level_" + std::to_string(level)] = best[level];
        store["LevelStar_" + std::to_string(level)] = stars[level];
    }
    return store;
}

// The child: goes on from what the store holds and stores results as the level end does, the
// three saves in one batch, until it is killed. Writes a byte to `progress` after each result.
[[noreturn]] void StoreResultsForever(const std::string& path, int progress) {
    records_test::ForgetRecords();
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    if (!store->open(path)) _exit(3);
    PlayerData* data = PlayerData::getInstance();
    data->init();
    int n = 0;
    for (int level = 1; level <= 16; ++level) n = std::max(n, data->findLevelData(level));
    for (++n;; ++n) {
        const int level = LevelOf(n);
        if (data->findLevelData(level) >= n) _exit(4);
        {
            eng::SettingsBatch batch;
            data->SetLevelData(level, n);
            data->SetStarNum(level, StarsOf(n));
            data->SetPassLevel(level, StarsOf(n));
            data->savePassLevel();
            data->saveLevelData();
            data->saveStarNum();
        }
        const char done = 1;
        if (write(progress, &done, 1) != 1) _exit(5);
    }
}

TEST_F(RecordsTest, AKilledWriterLeavesEachLevelResultWholeOrAbsent) {
    store()->close();  // the children open their own connection; this process only reads
    std::mt19937 random(20261224);
    int rounds = 0, last = 0;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::seconds(3);
    for (; rounds < 200 && Clock::now() < until; ++rounds) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            StoreResultsForever(m_path, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        // Two results stored tell how long one takes on this disk; the kill falls at a random
        // moment of the next two.
        char done[2];
        const auto first = Clock::now();
        ASSERT_EQ(read(pipeEnds[0], &done[0], 1), 1)
            << "the writer stopped before its first result";
        const auto second = Clock::now();
        ASSERT_EQ(read(pipeEnds[0], &done[1], 1), 1) << "the writer stopped after one result";
        const auto oneResult =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - second);
        (void)first;
        usleep(useconds_t(std::uniform_int_distribution<long>(0, 2 * oneResult.count())(random)));
        kill(child, SIGKILL);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself with status " << WEXITSTATUS(status);

        // SettingsStore::open rolls back what a killed transaction left in its journal.
        Store found;
        for (const auto& [key, value] : onDisk()) found[key] = value;
        int n = 0;
        for (int level = 1; level <= 16; ++level) {
            auto it = found.find("Level_" + std::to_string(level));
            if (it != found.end()) n = std::max(n, it->second);
        }
        if (n == 0 && found.empty()) continue;  // killed before its first write
        ASSERT_EQ(found, Expected(n)) << "after result " << n << ", round " << rounds;
        ASSERT_GE(n, last) << "a stored result went missing";
        last = n;
    }
    EXPECT_GT(last, 0) << "no result was ever stored in " << rounds << " rounds";
    RecordProperty("rounds", rounds);
    RecordProperty("results", last);
    ASSERT_TRUE(store()->open(m_path));
}

}  // namespace
