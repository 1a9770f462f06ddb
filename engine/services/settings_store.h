// The player's saved integers, by key, in an SQLite file.
//
// Every write is one statement that is on disk when setIntegerForKey returns (full sync), so a
// crash or a power cut never loses or tears a save. Reads come from memory: open() loads the
// whole store, which holds a few dozen keys.
//
// A file that cannot be read as a store (not a database, another schema, unreadable) is moved
// aside to "<name>.corrupt-YYYYMMDD-HHMMSS" and a fresh store is started. When no file can be
// used at all (the folder is not writable, the file is read-only or locked), values live in
// memory for the session. Either way the failure is logged and the game goes on. Main thread only.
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
    bool open(const std::string& path);
    // Closes the file; afterwards the store is empty and in memory, as before open().
    void close();
    // True while writes go to a file.
    bool isPersistent() const { return m_db != nullptr && m_upsert != nullptr; }
    const std::string& getPath() const { return m_path; }

    // The stored value, or `defaultValue` when the key was never written.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    void setIntegerForKey(const std::string& key, int value);
    // Every (key, value) pair, sorted by key (byte order).
    std::vector<std::pair<std::string, int>> keys() const;

private:
    enum class OpenResult { Ok, Unreadable, Unavailable, ReadOnly };
    OpenResult openFile(std::string* reason);
    void closeFile();
    void warnMemoryOnce() const;

    std::string m_path;
    std::map<std::string, int> m_values;  // every stored value; the file mirrors it when open
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;     // the one write statement, prepared at open
    mutable bool m_warnedMemory = false;  // the "not opened" warning was logged
};

}  // namespace eng
