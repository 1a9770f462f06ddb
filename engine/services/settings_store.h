// The player's saved integers, by key, in an SQLite file.
//
// Every write is one statement that is on disk when setIntegerForKey returns (full sync), so a
// crash or a power cut never loses or tears a save. Reads come from memory: open() loads the
// whole store, which holds a few dozen keys.
//
// A file that cannot be read as a store (not a database, another schema) is moved aside to
// "<name>.corrupt-YYYYMMDD-HHMMSS" and a fresh store is started; a file we may not read
// (permissions) is left where it is. open() proves that it can write with a write transaction
// that is rolled back: when it cannot (read-only file or folder, full disk, a store another
// running game holds after a short wait), it reads what it can and the session runs on an
// in-memory copy, with one log line that names the file and says "progress will not be saved".
// A write that fails later does the same. A value that is not a 32-bit integer reads as 0,
// with one line per key. Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
    bool isPersistent() const { return m_db != nullptr && m_upsert != nullptr; }
    const std::string& getPath() const { return m_path; }

    // The stored value, or `defaultValue` when the key was never written.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    // True when the value is on disk; false when it is kept in memory only (logged once).
    bool setIntegerForKey(const std::string& key, int value);
    // Several values in one transaction: all on disk (true) or none (false, kept in memory).
    bool setIntegersForKeys(const std::vector<std::pair<std::string, int>>& values);
    // Every (key, value) pair, sorted by key (byte order).
    std::vector<std::pair<std::string, int>> keys() const;

private:
    enum class OpenResult { Ok, Unreadable, Unavailable, ReadOnly };
    OpenResult openFile(std::string* reason);
    void closeFile();
    void warnMemoryOnce() const;
    bool writeOne(const std::string& key, int value);
    void loseFile(const std::string& what, const std::string& error);  // logs why, closes the file; values stay in memory

    std::string m_path;
    std::string m_vfs;
    std::map<std::string, int> m_values;  // every stored value; the file mirrors it when open
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;     // the one write statement, prepared at open
    mutable bool m_warnedMemory = false;  // the "not opened" warning was logged
};

}  // namespace eng
