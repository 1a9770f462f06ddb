// What the records tests share: the game's settings store on a fresh file, and the process-wide
// records forgotten before and after each case so that every case starts from an empty store.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/services/settings_store.h"
#include "levels/CLevelTask.h"
#include "records/PlayerData.h"
#include "records/PlayerProp.h"
#include "rewards/GiftManage.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace records_test {

using Pairs = std::vector<std::pair<std::string, int>>;

// Every record forgotten (with the rest of the process-wide state), the store left open.
inline void ForgetRecords() {
    test_support::ResetWorld();
}

class RecordsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_tmp.path().empty());
        m_path = m_tmp.file("settings.db");
        ASSERT_TRUE(store()->open(m_path));
        ForgetRecords();
    }
    void TearDown() override {
        ForgetRecords();
        store()->close();
    }

    // Starts again on a new, empty store file `name`, with every record forgotten.
    void freshStore(const std::string& name) {
        store()->close();
        m_path = m_tmp.file(name);
        ASSERT_TRUE(store()->open(m_path));
        ForgetRecords();
    }

    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

    // What a fresh connection finds in the file now.
    Pairs onDisk() const {
        eng::SettingsStore reader;
        if (!reader.open(m_path)) return {{"(cannot open)", 0}};
        return reader.keys();
    }
    int onDisk(const std::string& key) const {
        for (const auto& [k, v] : onDisk())
            if (k == key) return v;
        return -12345;  // absent
    }
    // Writes behind the game's back, as if the file held these values before the game began.
    void seed(const Pairs& values) {
        store()->close();
        {
            eng::SettingsStore writer;
            ASSERT_TRUE(writer.open(m_path));
            writer.setIntegersForKeys(values);
        }
        ASSERT_TRUE(store()->open(m_path));
    }

    test_support::TempDir m_tmp{"pelmora-records"};
    std::string m_path;
};

}  // namespace records_test
