// The player's saved integers, by key, in an SQLite file (in a browser: in its local storage,
// see local_storage_settings_file.cpp).
//
// Every write is one statement that is on disk when setIntegerForKey returns (full sync), so a
// crash or a power cut never loses or tears a save. Reads come from memory: open() loads the
// whole store, which holds a few dozen keys.
//
// Only a file whose bytes are not a store (SQLite answers "not a database" or "corrupt", the
// integrity check fails, it holds another table, or a folder stands in its place) is moved
// aside to "<name>.corrupt-YYYYMMDD-HHMMSS" and a fresh store is started. Trouble around a
// file that is fine in itself (permissions, an I/O error, a lock another program holds, a
// journal that cannot be made) leaves it where it is. open() proves that it can write with a
// write transaction that is rolled back: when it cannot (read-only file or folder, full disk,
// a store another running game holds after a short wait), or when the file cannot be opened
// at all, it reads what it can without writing and the session runs on an in-memory copy,
// with one log line that names the file, gives the reason and says "progress will not be
// saved". A write that fails later does the same. A value that is not a 32-bit integer reads
// as 0, with one line per key. Main thread only.
//
// Values that belong together (a level's best score with its stars and the pass level; the
// counts of one gift) are written inside a SettingsBatch: they reach the disk in one
// transaction when the outermost batch ends, so a crash leaves all of them or none.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class SettingsStore {
public:
    // The game's store. Separate instances are for tools and tests.
    static SettingsStore* getInstance();

    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens or creates the store at `path`, creating missing folders; closes any store opened
    // before. Returns true when the values are kept in the file, false when only in memory.
    // `vfs` names a registered SQLite VFS; empty for the default (tests wrap it to fail writes).
    bool open(const std::string& path, const std::string& vfs = "");
    // Closes the file; afterwards the store is empty and in memory, as before open().
    void close();
    // True while writes go to a file.
    bool isPersistent() const { return m_backing != nullptr; }
    const std::string& getPath() const { return m_path; }

    // The stored value, or `defaultValue` when the key was never written.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    // True when the value is on disk (inside a batch: when it will be written at the batch's
    // end); false when it is kept in memory only (logged once). Readers see it at once.
    bool setIntegerForKey(const std::string& key, int value);
    // Several values in one transaction: all on disk (true) or none (false, kept in memory).
    // Inside a batch they join the batch's transaction.
    bool setIntegersForKeys(const std::vector<std::pair<std::string, int>>& values);

    // Batches; SettingsBatch calls these. Writes made while at least one batch is open wait in
    // memory and reach the disk in one transaction when the outermost batch ends. endBatch()
    // answers true when that transaction (or nothing) was written, false when the values are
    // kept in memory only.
    void beginBatch();
    bool endBatch();
    bool inBatch() const { return m_batchDepth > 0; }
    // Every (key, value) pair, sorted by key (byte order).
    std::vector<std::pair<std::string, int>> keys() const;

private:
    // Where the values are kept between sessions: an SQLite file on the desktop
    // (sqlite_settings_file.cpp) or the browser's local storage (local_storage_settings_file.cpp).
    // A build compiles one of the two; it defines Backing, openBacking() and persist().
    struct Backing;
    struct BackingDeleter {
        void operator()(Backing* backing) const;
    };

    // The back end's part of open(), once the store is closed and `path` is known not empty:
    // loads the values kept at `path` into m_values and makes m_backing, or logs why not.
    bool openBacking(const std::string& path);
    // Writes `values` to the backing store, all in one transaction: true when every one is
    // kept; false with `error` set when none is.
    bool persist(const std::vector<std::pair<std::string, int>>& values, std::string* error);
    // "<path>.corrupt-YYYYMMDD-HHMMSS" at this moment: where an unreadable store is put aside.
    static std::string corruptName(const std::string& path);
    void warnMemoryOnce() const;
    bool writeAll(const std::vector<std::pair<std::string, int>>& values);  // persist or lose
    void loseFile(const std::string& what,
                  const std::string& error);  // logs why, drops the backing; values stay in memory

    std::string m_path;
    std::string m_vfs;
    std::map<std::string, int> m_values;  // every stored value; the backing mirrors it when open
    std::unique_ptr<Backing, BackingDeleter> m_backing;  // null while values live in memory only
    mutable bool m_warnedMemory = false;                 // the "not opened" warning was logged
    int m_batchDepth = 0;                  // batches open now; writes wait while above 0
    std::map<std::string, int> m_pending;  // written in the open batch, not yet on disk
};

// A scope whose writes to the store reach the disk together, all or none, when it ends:
//     { eng::SettingsBatch batch; store->setIntegerForKey("Level_3", 120); ... }
// Batches nest: an inner one joins the outermost, which alone commits. Readers of the store see
// every value at once, before the commit.
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsStore* store = SettingsStore::getInstance());
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

private:
    SettingsStore* m_store;
};

}  // namespace eng
