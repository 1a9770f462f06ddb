// SettingsStore: integers by key in an SQLite file that survives crashes, and a damaged file
// that is moved aside rather than lost or trusted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/services/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::SettingsStore;
using Pairs = std::vector<std::pair<std::string, int>>;

// Binary mode keeps the bytes as stored, so equal results mean equal contents. A file that cannot
// be opened gives an empty string, not a failure.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. It creates no folders, so the parent folder has to exist first.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs one or more statements on its own connection; sqlite3_open creates the file when there is
// none, so this can also build a database from nothing. The ASSERTs need a void function, and a
// failed one ends only this helper while the caller goes on.
void execSql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives each test its own folder and a store path in a "save" subfolder that does not exist yet.
// Tests that put something at m_path before opening a store must create that subfolder themselves.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. With an empty folder name
        // m_path would become the relative "save/settings.db" in the working directory.
        ASSERT_FALSE(m_tmp.path().empty());
        m_dir = m_tmp.path();
        m_path = (m_dir / "save" / "settings.db").string();
    }

    // Files beside the store whose name says they were moved aside.
    std::vector<fs::path> asideFiles() const {
        // The "save" folder must exist by now, since directory_iterator throws on a missing one.
        // The order of the result is unspecified, so callers compare the count or sort the
        // contents.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(fs::path(m_path).parent_path())) {
            // The prefix is long enough to leave out the store itself and SQLite's
            // "settings.db-journal" next to it.
            if (entry.path().filename().string().starts_with("settings.db.corrupt-"))
                found.push_back(entry.path());
        }
        return found;
    }

    test_support::TempDir m_tmp{"pelmora-settings"};
    fs::path m_dir;  // m_tmp's folder
    std::string m_path;
};

TEST_F(SettingsStoreTest, RoundTripAbsentKeysAndSortedListing) {
    SettingsStore store;
    ASSERT_TRUE(store.open(m_path));  // creates the missing "save" folder
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(store.getIntegerForKey("Max_Score"), 0);
    EXPECT_EQ(store.getIntegerForKey("Max_Score", 7), 7);

    // The keys go in out of alphabetical order, and INT_MIN and INT_MAX are the ends of the range,
    // so the listing below shows both the sorting and that no value is narrowed.
    store.setIntegerForKey("Pass_Level", 3);
    store.setIntegerForKey("Item_2", INT_MIN);
    store.setIntegerForKey("Level_16", INT_MAX);
    store.setIntegerForKey("Pass_Level", 4);  // overwrites
    store.setIntegerForKey("Max_Score", 0);   // a written 0 is a key like any other
    EXPECT_EQ(store.getIntegerForKey("Pass_Level"), 4);
    // The default 7 tells a stored 0 from an absent key, which would answer 7.
    EXPECT_EQ(store.getIntegerForKey("Max_Score", 7), 0);
    EXPECT_EQ(
        store.keys(),
        (Pairs{{"Item_2", INT_MIN}, {"Level_16", INT_MAX}, {"Max_Score", 0}, {"Pass_Level", 4}}));
}

TEST_F(SettingsStoreTest, ValuesSurviveCloseAndReopen) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(m_path));
        store.setIntegerForKey("SignDay", 5);
        store.setIntegerForKey("PlayerTime", 1700000000);
        store.close();
        // Keeps whatever a read on a closed store prints out of the test's output; the text itself
        // is not checked.
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.getIntegerForKey("SignDay"), 0);  // closed: nothing left in memory
        testing::internal::GetCapturedStderr();
    }
    SettingsStore again;
    ASSERT_TRUE(again.open(m_path));
    // PlayerTime was written second but is listed first, so the order comes from the keys and not
    // from the time of writing.
    EXPECT_EQ(again.keys(), (Pairs{{"PlayerTime", 1700000000}, {"SignDay", 5}}));
    EXPECT_TRUE(asideFiles().empty());
}

// A write is committed when it returns: a second connection sees it while the writer is still
// open, and nothing waits for a close or a flush.
TEST_F(SettingsStoreTest, EveryWriteIsCommittedWhenItReturns) {
    SettingsStore writer;
    ASSERT_TRUE(writer.open(m_path));
    writer.setIntegerForKey("Item_1", 11);
    writer.setIntegerForKey("Item_1", 12);
    writer.setIntegerForKey("Item_2", 21);

    // The writer is still open here, so an idle store may not keep a lock that stops a second one
    // from opening persistently.
    SettingsStore reader;
    ASSERT_TRUE(reader.open(m_path));
    EXPECT_EQ(reader.keys(), (Pairs{{"Item_1", 12}, {"Item_2", 21}}));

    // Asks SQLite directly for the journal mode. "delete" and "wal" both keep what is needed for
    // crash recovery on disk, unlike "off" or "memory". WAL is recorded in the database file;
    // otherwise a connection answers with its own mode.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // Copied into a string before the finalize below, which ends the life of the text SQLite
    // returned.
    std::string mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    EXPECT_TRUE(mode == "delete" || mode == "wal") << mode;
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(SettingsStoreTest, KeysWithQuotesAndSqlTextAreStoredVerbatim) {
    // Each key would break a different shortcut: SQL built by pasting text, printf-style
    // formatting, ASCII-only handling, or C strings. The NUL key is given its length, 3 + 1 + 4 =
    // 8, because a plain literal would stop at "nul".
    const std::vector<std::string> keys = {
        "it's",     "say \"hi\"",   "x'); DROP TABLE settings; --",
        "%d %s %n", "Ünïcødé ключ", std::string("nul\0byte", 8),
        "",         "a\nb",
    };
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(m_path));
        for (size_t i = 0; i < keys.size(); ++i) {
            // Each key gets its own value, 100 to 107, so two keys that fell together would show
            // up in the count and in the values.
            store.setIntegerForKey(keys[i], static_cast<int>(i) + 100);
        }
    }
    SettingsStore store;
    ASSERT_TRUE(store.open(m_path));
    ASSERT_EQ(store.keys().size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // The default -1 lies outside 100 to 107, so an absent key cannot pass for a stored one.
        EXPECT_EQ(store.getIntegerForKey(keys[i], -1), static_cast<int>(i) + 100) << keys[i];
    }
    // Had the key been cut at its NUL, "nul" would answer 105 here.
    EXPECT_EQ(store.getIntegerForKey("nul", -1), -1);  // the NUL is part of the key
}

// --- Damaged stores ---

struct Damage {
    // Also the source of the test's name, so two entries must still differ once their other
    // characters have become underscores.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need arrives through path.
    void (*make)(const fs::path& path);  // leaves a damaged store at path
};
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.what;
}

class DamagedSettingsStore : public SettingsStoreTest,
                             public testing::WithParamInterface<Damage> {};

TEST_P(DamagedSettingsStore, IsMovedAsideWithItsBytesAndAFreshStoreStarts) {
    fs::create_directories(fs::path(m_path).parent_path());
    GetParam().make(m_path);
    // A folder has no bytes to compare, so it is recorded as an empty string and the comparison
    // below is skipped for it.
    std::string original = fs::is_regular_file(m_path) ? readBytes(m_path) : "";

    testing::internal::CaptureStderr();
    SettingsStore store;
    bool persistent = store.open(m_path);
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(persistent);
    // Nothing is salvaged from the damaged store, not even the readable Max_Score row of the
    // database with another schema.
    EXPECT_TRUE(store.keys().empty());
    std::vector<fs::path> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u) << log;
    if (fs::is_regular_file(aside[0])) {
        EXPECT_EQ(readBytes(aside[0]), original);
    }
    // The text stops at the opening bracket because the reason after it depends on the kind of
    // damage.
    EXPECT_NE(log.find("settings store " + m_path + " is unreadable ("), std::string::npos) << log;
    EXPECT_NE(log.find("moved aside to " + aside[0].string() + ", starting fresh"),
              std::string::npos)
        << log;

    // Writing and reopening shows that the fresh store is a real file and sound: the second open
    // reads the 9 back and moves nothing else aside.
    store.setIntegerForKey("Max_Score", 9);
    store.close();
    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(m_path));
    EXPECT_EQ(reopened.getIntegerForKey("Max_Score"), 9);
    EXPECT_EQ(asideFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettingsStore,
    testing::Values(
        Damage{"garbage bytes",
               [](const fs::path& p) {
                   std::string junk;
                   // Starts 11, 48, 85, which is not SQLite's file header. As 37 is odd, the
                   // pattern runs through all 256 byte values before it repeats, NUL included.
                   for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 37 + 11) & 0xff);
                   writeBytes(p, junk);
               }},
        Damage{"text file", [](const fs::path& p) { writeBytes(p, "Max_Score = 12\n"); }},
        Damage{"database with another schema",
               [](const fs::path& p) {
                   // A sound SQLite file whose settings table has other columns. Opening without
                   // an error is therefore not enough for a store to be accepted.
                   execSql(p,
                           "CREATE TABLE settings (name TEXT, amount REAL);"
                           "INSERT INTO settings VALUES ('Max_Score', 1.5);");
               }},
        Damage{"damaged pages",
               [](const fs::path& p) {
                   // 400 rows with 60-character keys make at least 24000 bytes of key text, which
                   // spreads the table over many pages beyond the first.
                   execSql(
                       p,
                       "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                       "NOT NULL);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 400) INSERT INTO settings SELECT printf('%060d', i), i FROM n;");
                   std::string bytes = readBytes(p);
                   // Makes sure there are pages after the first to damage; with a smaller file the
                   // loop below could leave the database nearly intact.
                   ASSERT_GT(bytes.size(), 3 * 4096u);
                   // The first 4096 bytes stay, and with them the file header and the start of the
                   // schema. With 4096-byte pages the damage shows only when the table's own pages
                   // are read.
                   for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = '\xAB';
                   writeBytes(p, bytes);
               }},
        Damage{"a folder in its place",
               [](const fs::path& p) { fs::create_directories(p / "inside"); }}),
    [](const testing::TestParamInfo<Damage>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "garbage bytes" becomes
        // "garbage_bytes".
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
        return name;
    });

// Both rounds normally run within one second, so an aside name made only from the time in seconds
// would be the same twice and one set of bytes would be lost.
TEST_F(SettingsStoreTest, SecondDamageInTheSameSecondGetsItsOwnAsideName) {
    fs::create_directories(fs::path(m_path).parent_path());
    for (const char* junk : {"first junk, not a database at all....", "second junk, also bad..."}) {
        // In the second round this overwrites the fresh store that the first round left at the
        // same path.
        writeBytes(m_path, junk);
        testing::internal::CaptureStderr();
        SettingsStore store;
        EXPECT_TRUE(store.open(m_path));
        testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> contents;
    for (const fs::path& path : asideFiles()) contents.push_back(readBytes(path));
    // Folder order is unspecified, so the contents are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first junk, not a database at all....",
                                                  "second junk, also bad..."}));
}

TEST_F(SettingsStoreTest, WithNoUsableFolderValuesLiveInMemoryForTheSession) {
    // A regular file in the folder's place stops the folder from being made for root too, whom
    // permission bits would not stop.
    writeBytes(m_dir / "blocker", "a file where the folder should be");
    std::string path = (m_dir / "blocker" / "settings.db").string();

    testing::internal::CaptureStderr();
    SettingsStore store;
    EXPECT_FALSE(store.open(path));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_NE(log.find("in memory"), std::string::npos) << log;

    EXPECT_FALSE(store.isPersistent());
    store.setIntegerForKey("Item_3", 2);
    EXPECT_EQ(store.getIntegerForKey("Item_3"), 2);
    EXPECT_EQ(store.keys(), (Pairs{{"Item_3", 2}}));
    // The blocking file belongs to someone else as far as the store knows, so it must be neither
    // replaced nor moved aside.
    EXPECT_EQ(readBytes(m_dir / "blocker"), "a file where the folder should be");
}

TEST_F(SettingsStoreTest, EmptyFileNameKeepsValuesInMemory) {
    testing::internal::CaptureStderr();
    SettingsStore store;
    // SQLite itself takes an empty name as a request for a private temporary database and opens it
    // without an error, so success from SQLite must not be reported as a persistent store.
    EXPECT_FALSE(store.open(""));
    store.setIntegerForKey("Item_6", 6);
    EXPECT_EQ(store.getIntegerForKey("Item_6"), 6);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("in memory"), std::string::npos);
}

TEST_F(SettingsStoreTest, UsedBeforeOpenKeepsValuesInMemory) {
    testing::internal::CaptureStderr();
    SettingsStore store;
    // The caller's default works before open as well, and the value written next replaces it: 4
    // first, then 1.
    EXPECT_EQ(store.getIntegerForKey("Item_1", 4), 4);
    store.setIntegerForKey("Item_1", 1);
    EXPECT_EQ(store.getIntegerForKey("Item_1"), 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("before it was opened"), std::string::npos) << log;
}

}  // namespace

// --- Stores that cannot be written ---

namespace {

// An SQLite VFS over the default one whose writes fail with "disk full" while s_diskFull is
// set (a full disk, without filling one), and whose reads fail with an I/O error while
// s_readFails is set (a failing drive or a network share that went away).
bool s_diskFull = false;
// Both flags are global and looked at on each call, so they also act on files already open.
// Whoever sets one has to clear it, or later tests that use this VFS inherit the trouble.
bool s_readFails = false;

// SQLite only knows the sqlite3_file at the start, so base must stay the first member for the
// casts back and forth to hold.
struct FullDiskFile {
    sqlite3_file base;
    sqlite3_file* real;  // the default VFS's file, allocated after this struct
};
// One table serves the files opened through this VFS, and each successful open fills it again with
// the same entries. Those find the wrapped file through their argument, so nothing in the table
// belongs to a single file.
sqlite3_io_methods s_fullDiskMethods;
sqlite3_vfs s_fullDiskVfs;

// Valid only for a file that fullDiskOpen set up, because the cast trusts the layout of
// FullDiskFile.
sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<FullDiskFile*>(f)->real;
}

// Opens the file with the default VFS in the memory behind the wrapper, then gives SQLite a method
// table that forwards each call to that inner file, apart from the reads and writes told to fail.
int fullDiskOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
    sqlite3_vfs* inner = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* wrapper = reinterpret_cast<FullDiskFile*>(file);
    // The room behind the wrapper exists because registerFullDiskVfs adds the inner VFS's szOsFile
    // to the size SQLite allocates. With 8-byte pointers the wrapper takes 16 bytes, so the real
    // file starts at byte 16.
    wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
    // The inner VFS is passed as its own first argument; given this one, it would find foreign
    // data in pAppData.
    int rc = inner->xOpen(inner, name, wrapper->real, flags, out);
    if (rc != SQLITE_OK || !wrapper->real->pMethods) {
        // SQLite calls xClose even after a failed open unless pMethods is null, and here there is
        // no inner file to close.
        file->pMethods = nullptr;
        return rc;
    }
    const sqlite3_io_methods* m = wrapper->real->pMethods;
    // The copy supplies iVersion and the later entries, but the version 1 methods must then be
    // replaced one by one: a copied entry would take the wrapper for its own file type. Version 1
    // also keeps SQLite from calling the later entries that stay as copied.
    s_fullDiskMethods = *m;
    s_fullDiskMethods.iVersion = 1;  // no shared memory or mmap: DELETE journal only
    s_fullDiskMethods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    s_fullDiskMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        if (s_readFails) return SQLITE_IOERR_READ;
        return real(f)->pMethods->xRead(real(f), b, n, o);
    };
    s_fullDiskMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        // Only writing fails. Reads, locks, truncation and syncs still reach the real file, so a
        // store on the full disk can be read.
        if (s_diskFull) return SQLITE_FULL;
        return real(f)->pMethods->xWrite(real(f), b, n, o);
    };
    s_fullDiskMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
        return real(f)->pMethods->xTruncate(real(f), n);
    };
    s_fullDiskMethods.xSync = [](sqlite3_file* f, int flags) {
        return real(f)->pMethods->xSync(real(f), flags);
    };
    s_fullDiskMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
        return real(f)->pMethods->xFileSize(real(f), n);
    };
    // Locks go to the real file, so connections through this VFS and through the default one
    // respect each other's locks.
    s_fullDiskMethods.xLock = [](sqlite3_file* f, int l) {
        return real(f)->pMethods->xLock(real(f), l);
    };
    s_fullDiskMethods.xUnlock = [](sqlite3_file* f, int l) {
        return real(f)->pMethods->xUnlock(real(f), l);
    };
    s_fullDiskMethods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
        return real(f)->pMethods->xCheckReservedLock(real(f), r);
    };
    s_fullDiskMethods.xFileControl = [](sqlite3_file* f, int op, void* a) {
        return real(f)->pMethods->xFileControl(real(f), op, a);
    };
    s_fullDiskMethods.xSectorSize = [](sqlite3_file* f) {
        return real(f)->pMethods->xSectorSize(real(f));
    };
    s_fullDiskMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    file->pMethods = &s_fullDiskMethods;
    return SQLITE_OK;
}

// Registers the VFS on the first call only and answers the name to open a store with, so any test
// may call it without regard to order.
const char* registerFullDiskVfs() {
    static bool done = false;
    if (!done) {
        sqlite3_vfs* inner = sqlite3_vfs_find(nullptr);
        s_fullDiskVfs = *inner;
        s_fullDiskVfs.zName = "pelmora-full-disk";
        s_fullDiskVfs.pAppData = inner;
        // SQLite allocates this many bytes for each open file: the wrapper first, then the default
        // VFS's own file structure.
        s_fullDiskVfs.szOsFile = int(sizeof(FullDiskFile)) + inner->szOsFile;
        s_fullDiskVfs.xOpen = fullDiskOpen;
        // The 0 leaves the default VFS in place, so only stores opened by this name can meet the
        // failures. SQLite keeps the pointer, which is why s_fullDiskVfs is static.
        sqlite3_vfs_register(&s_fullDiskVfs, 0);
        done = true;
    }
    return "pelmora-full-disk";
}

// Counts occurrences and not lines, so two on one line count as two. Each search starts one
// character after the last match.
size_t lines(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(SettingsStoreTest, AFullDiskAtOpenKeepsTheValuesAndSaysProgressWillNotBeSaved) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(m_path));
        store.setIntegerForKey("Max_Score", 120);
    }
    // Taken once the first store is closed, so it is the settled file that the failed session must
    // leave byte for byte.
    const std::string before = readBytes(m_path);
    s_diskFull = true;
    testing::internal::CaptureStderr();
    SettingsStore store;
    EXPECT_FALSE(store.open(m_path, registerFullDiskVfs()));
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.getIntegerForKey("Max_Score"), 120);  // read what it could
    // False means not saved, not refused: the value is still kept, as the reads below show.
    EXPECT_FALSE(store.setIntegerForKey("Max_Score", 130));
    EXPECT_FALSE(store.setIntegersForKeys({{"Item_1", 1}, {"Item_2", 2}}));
    EXPECT_EQ(store.getIntegerForKey("Max_Score"), 130);  // the session goes on in memory
    EXPECT_EQ(store.getIntegerForKey("Item_2"), 2);
    // Only EXPECTs stand between setting the flag and clearing it, so a failed check cannot leave
    // the test with the disk still full.
    s_diskFull = false;
    std::string log = testing::internal::GetCapturedStderr();
    // The open and both failed writes together give one message, so the player is told once and
    // not on each write.
    EXPECT_EQ(lines(log, "progress will not be saved"), 1u) << log;
    EXPECT_NE(log.find(m_path), std::string::npos) << log;
    EXPECT_EQ(readBytes(m_path), before);
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(SettingsStoreTest, ADiskThatFillsUpMidSessionIsSeenOnceAndNothingIsLost) {
    testing::internal::CaptureStderr();
    SettingsStore store;
    ASSERT_TRUE(store.open(m_path, registerFullDiskVfs()));
    EXPECT_TRUE(store.setIntegerForKey("Max_Score", 10));
    EXPECT_TRUE(store.setIntegersForKeys({{"Item_1", 1}, {"Item_2", 2}}));
    s_diskFull = true;
    // The values run from 11 to 110. Each write fails on disk and replaces the one in memory, so
    // 110 is what the session ends with.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(store.setIntegerForKey("Max_Score", 11 + i));
    s_diskFull = false;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log, "progress will not be saved"), 1u) << log;
    EXPECT_EQ(store.getIntegerForKey("Max_Score"), 110);
    store.close();
    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(m_path));
    // Space was free again before the close, yet the file still holds 10: once writing has failed,
    // the values in memory are not written out later.
    EXPECT_EQ(reopened.keys(), (Pairs{{"Item_1", 1}, {"Item_2", 2}, {"Max_Score", 10}}));
}

TEST_F(SettingsStoreTest, AStoreAnotherGameHoldsIsReadAndTheSessionRunsInMemory) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(m_path));
        store.setIntegerForKey("Max_Score", 77);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once but lets others read, so the store can load 77
    // but cannot save.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    testing::internal::CaptureStderr();
    SettingsStore store;
    EXPECT_FALSE(store.open(m_path));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.getIntegerForKey("Max_Score"), 77);  // the best score is there
    EXPECT_EQ(lines(log, "progress will not be saved"), 1u) << log;
    EXPECT_TRUE(asideFiles().empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// --- Stores in trouble: the content is sound, the file cannot be used as it should ---
// None of these says anything about what the file holds, so none of them may move it aside or
// start a fresh store over the player's progress.

namespace {

// Something outside the store that gets in its way while it opens; undone when it ends.
class Trouble {
public:
    // The cases are held as unique_ptr<Trouble>, and the derived destructors are what undo the
    // trouble, so this must be virtual.
    virtual ~Trouble() = default;
};

// Another connection that holds the store with `sql` until the trouble ends.
class HeldByAnotherConnection : public Trouble {
public:
    // The SQL has to leave a transaction open, since that is what holds the lock. EXPECT is used
    // because ASSERT returns from its function and cannot stand in a constructor.
    HeldByAnotherConnection(const std::string& path, const char* sql) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    ~HeldByAnotherConnection() override {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

// A folder where SQLite makes its rollback journal: no write can ever begin.
class FolderInTheJournalsPlace : public Trouble {
public:
    explicit FolderInTheJournalsPlace(const std::string& path) : m_folder(path + "-journal") {
        // SQLite names its journal after the database with "-journal" added. The inner folder
        // makes this one non-empty, so it takes remove_all to clear it away.
        fs::create_directories(m_folder / "inside");
    }
    ~FolderInTheJournalsPlace() override { fs::remove_all(m_folder); }

private:
    fs::path m_folder;
};

// A pipe where SQLite looks for its rollback journal: opening it would wait for a writer.
class PipeInTheJournalsPlace : public Trouble {
public:
    explicit PipeInTheJournalsPlace(const std::string& path) : m_pipe(path + "-journal") {
        // mkfifo fails if the name is taken, so the store that wrote the values must be closed and
        // its journal gone before this runs.
        EXPECT_EQ(mkfifo(m_pipe.c_str(), 0644), 0);
    }
    ~PipeInTheJournalsPlace() override { fs::remove(m_pipe); }

private:
    fs::path m_pipe;
};

// Touches no file. It only reaches stores opened through the VFS above, so its case needs
// faultyVfs set.
class FailingReads : public Trouble {
public:
    FailingReads() { s_readFails = true; }
    ~FailingReads() override { s_readFails = false; }
};

struct TroubleCase {
    const char* name;
    std::unique_ptr<Trouble> (*make)(const std::string& path);
    bool faultyVfs;       // open through the VFS that can fail reads
    bool valuesReadable;  // the stored values are there for the session
    const char* reason;   // what the log line gives as the reason
};

void PrintTo(const TroubleCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreInTrouble : public SettingsStoreTest, public testing::WithParamInterface<TroubleCase> {};

}  // namespace

TEST_P(StoreInTrouble, StaysInPlaceWithItsValuesAndTheSessionRunsInMemory) {
    const TroubleCase& c = GetParam();
    // Listed in key order, because keys() answers sorted and is compared with this directly.
    const Pairs saved{{"Max_Score", 777}, {"Pass_Level", 5}};
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(m_path));
        ASSERT_TRUE(store.setIntegersForKeys(saved));
    }
    const std::string before = readBytes(m_path);
    const char* vfs = c.faultyVfs ? registerFullDiskVfs() : "";
    {
        // Declared before the store, so it is destroyed after it: the trouble lasts for the
        // store's whole life and is over before the reopening below.
        std::unique_ptr<Trouble> trouble = c.make(m_path);
        testing::internal::CaptureStderr();
        SettingsStore store;
        EXPECT_FALSE(store.open(m_path, vfs));
        EXPECT_FALSE(store.isPersistent());
        EXPECT_EQ(store.keys(), c.valuesReadable ? saved : Pairs{});
        // The session plays on: a new best is kept for it, in memory.
        EXPECT_FALSE(store.setIntegerForKey("Max_Score", 800));
        EXPECT_EQ(store.getIntegerForKey("Max_Score"), 800);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(log, "progress will not be saved"), 1u) << log;
        EXPECT_NE(log.find(m_path), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // "not an error" is SQLite's text for SQLITE_OK. It would turn up if the reason were asked
        // of a connection that had recorded no failure.
        EXPECT_EQ(log.find("not an error"), std::string::npos) << log;
        // "unreadable" is the word logged when a damaged store is moved aside, so it must not
        // appear for a store that is only blocked.
        EXPECT_EQ(log.find("unreadable"), std::string::npos) << log;
        EXPECT_TRUE(asideFiles().empty()) << log;
        EXPECT_TRUE(readBytes(m_path) == before) << "the store's bytes changed";
    }
    // Once the trouble is gone the game finds its progress where it left it.
    SettingsStore again;
    ASSERT_TRUE(again.open(m_path));
    // The best of 800 from the troubled session is not here: it lived in memory and ended with
    // that store.
    EXPECT_EQ(again.keys(), saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreInTrouble,
    testing::Values(TroubleCase{"JournalFolder",
                                [](const std::string& p) -> std::unique_ptr<Trouble> {
                                    return std::make_unique<FolderInTheJournalsPlace>(p);
                                },
                                false, true, "settings.db-journal is not a regular file"},
                    TroubleCase{"JournalPipe",
                                [](const std::string& p) -> std::unique_ptr<Trouble> {
                                    return std::make_unique<PipeInTheJournalsPlace>(p);
                                },
                                false, true, "settings.db-journal is not a regular file"},
                    TroubleCase{"SharedLockOfAReader",
                                [](const std::string& p) -> std::unique_ptr<Trouble> {
                                    // BEGIN alone takes no lock; the SELECT takes a shared one,
                                    // which the open transaction then keeps. Others can read but
                                    // cannot commit a write, so the saved values are available.
                                    return std::make_unique<HeldByAnotherConnection>(
                                        p, "BEGIN; SELECT count(*) FROM settings;");
                                },
                                false, true, "database is locked"},
                    TroubleCase{"ExclusiveLockOfAWriter",
                                [](const std::string& p) -> std::unique_ptr<Trouble> {
                                    // With a rollback journal an exclusive lock keeps readers out
                                    // as well, so this session starts without the saved values.
                                    return std::make_unique<HeldByAnotherConnection>(
                                        p, "BEGIN EXCLUSIVE;");
                                },
                                false, false, "database is locked"},
                    TroubleCase{"ReadErrors",
                                [](const std::string&) -> std::unique_ptr<Trouble> {
                                    return std::make_unique<FailingReads>();
                                },
                                true, false, "disk I/O error"}),
    [](const testing::TestParamInfo<TroubleCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ValuesThatAreNotThirtyTwoBitIntegersReadAsZeroOncePerKey) {
    fs::create_directories(fs::path(m_path).parent_path());
    // SQLite does not enforce the INTEGER type: 1.5, 'many' and the blob are stored as they are.
    // 1099511627776 is 2^40, -2147483649 is one below INT_MIN, and 'ok' is INT_MIN itself, the
    // lowest value that fits.
    execSql(m_path,
            "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO settings VALUES ('big', 1099511627776), ('low', -2147483649),"
            "('real', 1.5), ('text', 'many'), ('blob', x'00ff'), ('ok', -2147483648),"
            "('esc\x1b', 5)");
    testing::internal::CaptureStderr();
    SettingsStore store;
    EXPECT_TRUE(store.open(m_path));
    std::string log = testing::internal::GetCapturedStderr();
    // Unusable values stay listed with 0 and do not count as damage: the store is persistent and
    // its good rows are kept. The log was taken before this call, so the messages come from
    // opening.
    EXPECT_EQ(store.keys(), (Pairs{{"big", 0},
                                   {"blob", 0},
                                   {"esc\x1b", 5},
                                   {"low", 0},
                                   {"ok", INT_MIN},
                                   {"real", 0},
                                   {"text", 0}}));
    EXPECT_EQ(lines(log, "does not hold a 32-bit integer"), 5u) << log;
    // The space after each key makes sure the whole key is named and not just the start of a
    // longer one.
    for (const char* key : {"key big ", "key low ", "key real ", "key text ", "key blob "})
        EXPECT_NE(log.find(key), std::string::npos) << key;
}

// --- Stores the player may not write or read ---
// Permission bits mean nothing to root, so when the tests run as root each case runs in a child
// process that has given up root for the unprivileged "nobody" user.

namespace {

struct PermissionCase {
    const char* name;
    mode_t fileMode;
    mode_t folderMode;
    bool valuesReadable;  // the stored best score is there for the session
    const char* reason;   // what the log line gives as the reason
};

class UnwritableSettingsStore : public SettingsStoreTest,
                                public testing::WithParamInterface<PermissionCase> {};

// Runs `check` in a child process without root when the tests run as root, else in this one;
// answers what `check` found wrong ("" when nothing).
std::string runUnprivileged(const std::function<std::string()>& check) {
    // Without root the permission bits already apply, so no child process is needed.
    if (geteuid() != 0) return check();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The groups go first because changing them needs root, which setuid gives up for good. If
        // one step fails, the check does not run and the case is reported as failed.
        std::string found = (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0)
                                ? check()
                                : "cannot give up root";
        // The child has only a copy of the test's memory, so an EXPECT failing there would be lost
        // to the parent. The finding travels back as text instead.
        const ssize_t written = write(pipeEnds[1], found.data(), found.size());
        // _exit skips destructors and exit handlers, which would otherwise tidy up the parent's
        // test a second time from the child.
        _exit(written == ssize_t(found.size()) ? 0 : 1);
    }
    // The parent must close its own write end, or the read loop would never see the end of the
    // data.
    close(pipeEnds[1]);
    std::string found;
    char buffer[512];
    // Reading comes before waitpid: a child with more text than the pipe holds would block in
    // write while the parent waited for it to end.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) found.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed or could not send its whole answer may leave an empty text, which would
    // otherwise count as success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) found += " (the child failed)";
    return found;
}

}  // namespace

TEST_P(UnwritableSettingsStore, IsLeftInPlaceAndTheSessionRunsInMemory) {
    const PermissionCase& c = GetParam();
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(m_path));
        store.setIntegerForKey("Max_Score", 77);
    }
    // Read before the modes change, because the unreadable case would shut out this process too
    // when it is not root.
    const std::string before = readBytes(m_path);
    const fs::path folder = fs::path(m_path).parent_path();
    // The unprivileged user must reach the folder that holds the store.
    fs::permissions(m_dir, fs::perms(0755));
    fs::permissions(m_path, fs::perms(c.fileMode));
    // A folder without write permission stops SQLite from creating its journal, even when the
    // database file itself may be written.
    fs::permissions(folder, fs::perms(c.folderMode));

    const std::string path = m_path;
    // The first thing found wrong is returned, so the checks go from the store's own answers to
    // the wording of the log.
    const std::string found = runUnprivileged([&]() -> std::string {
        testing::internal::CaptureStderr();
        SettingsStore store;
        const bool persistent = store.open(path);
        const int best = store.getIntegerForKey("Max_Score");
        const bool saved = store.setIntegerForKey("Max_Score", 90);
        const int after = store.getIntegerForKey("Max_Score");
        const std::string log = testing::internal::GetCapturedStderr();
        if (persistent || store.isPersistent()) return "claims to be persistent";
        // An unreadable store answers the default 0 for a key that does hold 77 on disk.
        if (best != (c.valuesReadable ? 77 : 0))
            return "best score read as " + std::to_string(best);
        if (saved) return "a write to an unwritable store reported success";
        if (after != 90) return "the session lost a value";
        if (lines(log, "progress will not be saved") != 1 || log.find(path) == std::string::npos)
            return "log: " + log;
        if (log.find("not an error") != std::string::npos) return "the log gives no reason: " + log;
        if (log.find(c.reason) == std::string::npos) return "the log misses the reason: " + log;
        return "";
    });
    // The modes are put back before the bytes are compared, since readBytes answers "" for a file
    // it may not open.
    fs::permissions(folder, fs::perms(0755));
    fs::permissions(m_path, fs::perms(0644));
    EXPECT_EQ(found, "");
    EXPECT_EQ(readBytes(m_path), before);
    EXPECT_TRUE(asideFiles().empty());
}

// When the tests run as root, the child is neither the owner nor in the group of the files, so the
// last octal digit decides: 4 may read, 6 may also write, 0 may do neither.
INSTANTIATE_TEST_SUITE_P(
    Permissions, UnwritableSettingsStore,
    testing::Values(PermissionCase{"ReadOnlyFile", 0444, 0755, true, "the file is read-only"},
                    PermissionCase{"WritableFileInAReadOnlyFolder", 0666, 0555, true,
                                   "the folder cannot be written"},
                    PermissionCase{"UnreadableFile", 0000, 0755, false, "Permission denied"}),
    [](const testing::TestParamInfo<PermissionCase>& info) {
        return std::string(info.param.name);
    });

// --- Batches ---

namespace {

// What a fresh connection finds in the file now.
Pairs onDisk(const std::string& path) {
    SettingsStore reader;
    // A pair that no test expects, so a failed open cannot be mistaken for an empty store.
    if (!reader.open(path)) return {{"(cannot open)", 0}};
    return reader.keys();
}

}  // namespace

TEST_F(SettingsStoreTest, ABatchReachesTheDiskWhenItsOutermostScopeEnds) {
    SettingsStore store;
    ASSERT_TRUE(store.open(m_path));
    // Committed before the batch begins, so the file has an old value, 5, to show for as long as
    // the batch is open.
    store.setIntegerForKey("Level_1", 5);
    {
        eng::SettingsBatch outer(&store);
        // Inside a batch true does not mean the value is on disk yet; that is settled when the
        // outermost scope ends.
        EXPECT_TRUE(store.setIntegerForKey("Level_1", 120));
        EXPECT_TRUE(store.setIntegersForKeys({{"LevelStar_1", 3}, {"Pass_Level", 2}}));
        {
            eng::SettingsBatch inner(&store);
            store.setIntegerForKey("Item_4", 1);
        }
        // The inner scope joined the outer one: nothing is on disk yet, all is in memory.
        EXPECT_EQ(onDisk(m_path), (Pairs{{"Level_1", 5}}));
        EXPECT_EQ(store.getIntegerForKey("Level_1"), 120);
        EXPECT_EQ(store.getIntegerForKey("Item_4"), 1);
        EXPECT_TRUE(store.inBatch());
    }
    EXPECT_FALSE(store.inBatch());
    // Sorted by byte value: 'S' comes before '_', so LevelStar_1 stands before Level_1.
    const Pairs all{{"Item_4", 1}, {"LevelStar_1", 3}, {"Level_1", 120}, {"Pass_Level", 2}};
    EXPECT_EQ(onDisk(m_path), all);
    // Outside a batch every write is on disk when it returns again.
    store.setIntegerForKey("Max_Score", 9);
    EXPECT_EQ(onDisk(m_path).size(), all.size() + 1);
    EXPECT_EQ(store.keys(), onDisk(m_path));
}

TEST_F(SettingsStoreTest, ABatchThatCannotBeWrittenLeavesNoneOfItOnDisk) {
    testing::internal::CaptureStderr();
    SettingsStore store;
    ASSERT_TRUE(store.open(m_path, registerFullDiskVfs()));
    store.setIntegerForKey("Level_2", 40);
    {
        eng::SettingsBatch batch(&store);
        store.setIntegerForKey("Level_2", 90);
        store.setIntegerForKey("LevelStar_2", 2);
        // Set inside the scope, after both writes, so that it is the commit at the closing brace
        // that meets the full disk.
        s_diskFull = true;  // the disk fills up before the commit
    }
    s_diskFull = false;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log, "progress will not be saved"), 1u) << log;
    // A failed commit ends persistence for the session, just as a failed single write does.
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.getIntegerForKey("Level_2"), 90);  // the session keeps its values
    EXPECT_EQ(store.getIntegerForKey("LevelStar_2"), 2);
    store.close();
    // Level_2 is back at the 40 from before the batch and LevelStar_2 is absent, so no part of the
    // batch was left behind.
    EXPECT_EQ(onDisk(m_path), (Pairs{{"Level_2", 40}}));
}

TEST_F(SettingsStoreTest, ABatchOnAStoreInMemoryKeepsItsValues) {
    testing::internal::CaptureStderr();
    SettingsStore store;  // never opened
    {
        eng::SettingsBatch batch(&store);
        // A batch does not hide that there is no file: the write answers false at once, and the
        // value stays in memory after the scope ends.
        EXPECT_FALSE(store.setIntegerForKey("Item_1", 3));
    }
    // The batch above has already ended itself, so this end has no partner. It must answer false
    // and leave the store outside a batch with its value intact.
    EXPECT_FALSE(store.endBatch());  // an end without a begin changes nothing
    EXPECT_FALSE(store.inBatch());
    EXPECT_EQ(store.keys(), (Pairs{{"Item_1", 3}}));
    testing::internal::GetCapturedStderr();
}
