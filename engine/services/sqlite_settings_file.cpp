// Index: helpers / opening / writing.
// SettingsStore kept in an SQLite file: opening it, moving a damaged one aside, and writing.
#include "engine/services/settings_store.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/base/log.h"

namespace eng {

namespace fs = std::filesystem;

// --- Helpers ---

namespace {

constexpr int kBusyWaitMs = 250;  // how long open() waits for a store another game holds

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
constexpr const char* kSelectAll = "SELECT key, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// The files SQLite may keep beside the store; they belong to it and move with it.
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

// `base` ("<path>.corrupt-YYYYMMDD-HHMMSS"), with "-2", "-3", ... when that name is taken
// already.
std::string asideName(const std::string& base) {
    std::error_code ec;
    if (!fs::exists(base, ec)) return base;
    for (int n = 2; n < 10000; ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (!fs::exists(candidate, ec)) return candidate;
    }
    return {};
}

// The only answers from SQLite that speak about the file's bytes. Everything else (a lock
// another program holds, an I/O error, a journal that cannot be made, a full disk, no memory)
// is trouble around a file that may well hold the player's progress: it stays where it is.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What went wrong, in words. The connection's message only when it belongs to `code`: some
// calls (the cache flush, a rollback after a failure) leave an older one, often "not an
// error". For a failure of the file system the system's own reason follows.
std::string describe(sqlite3* db, int code) {
    const int primary = code & 0xff;
    std::string text = db && (sqlite3_extended_errcode(db) & 0xff) == primary
                           ? sqlite3_errmsg(db)
                           : sqlite3_errstr(code);
    // SQLite's text for this one speaks of the database; it is the folder that stops the write.
    if (code == SQLITE_READONLY_DIRECTORY) text += " (the folder cannot be written)";
    if (db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)) {
        const int systemError = sqlite3_system_errno(db);
        if (systemError != 0) text += std::string(" (") + std::strerror(systemError) + ")";
    }
    return text;
}

// The first of the files SQLite keeps beside the store that is something other than a file (a
// folder, a pipe, a link), or "". No write can begin then, SQLite refuses to read while it
// cannot tell whether that is a journal, and opening a pipe would wait for a writer forever:
// such a store is only read as it stands, without looking at its side files.
std::string blockedSideFile(const std::string& path) {
    for (const char* suffix : kSideFiles) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path + suffix, ec);
        if (!ec && fs::exists(status) && !fs::is_regular_file(status)) return path + suffix;
    }
    return {};
}

// `path` as the file part of an SQLite URI.
std::string uriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri;
}

// Reads every row of an open store into `values`, as far as it can; SQLITE_DONE when all are
// read.
int readRows(sqlite3* db, const std::string& path, std::map<std::string, int>& values,
             std::string* reason) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        *reason = describe(db, rc);
        return rc;
    }
    values.clear();
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(statement, 0);
        int bytes = sqlite3_column_bytes(statement, 0);
        if (!key) continue;
        std::string name(reinterpret_cast<const char*>(key), static_cast<size_t>(bytes));
        // Another program may have written anything: only a 32-bit integer is a value.
        const sqlite3_int64 value = sqlite3_column_int64(statement, 1);
        if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER || value < INT_MIN ||
            value > INT_MAX) {
            ENG_WARN("settings store %s: key %s does not hold a 32-bit integer; read as 0",
                     path.c_str(), printable(name).c_str());
            values[name] = 0;
            continue;
        }
        values[name] = static_cast<int>(value);
    }
    if (rc != SQLITE_DONE) *reason = describe(db, rc);
    sqlite3_finalize(statement);
    return rc;
}

// Reads the values of a store that cannot be opened for writing, without writing anything.
// When a side file's place is blocked there can be no journal to play back, so the file is
// read as it stands. True when every value was read; `values` holds what could be.
bool readWithoutWriting(const std::string& path, const std::string& vfs,
                        std::map<std::string, int>& values) {
    const std::string uri =
        "file:" + uriPath(path) + (blockedSideFile(path).empty() ? "?mode=ro" : "?immutable=1");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             vfs.empty() ? nullptr : vfs.c_str());
    std::string reason;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyWaitMs);
        rc = readRows(db, path, values, &reason);
    }
    sqlite3_close(db);
    return rc == SQLITE_DONE;
}

}  // namespace

// --- Opening ---

// The open file: SQLite's connection and the one write statement, prepared at open.
struct SettingsStore::Backing {
    // Ok: open for writing. Damaged: the bytes are not a store (SQLite calls them not a
    // database or corrupt, or they hold another table); moved aside. Unavailable: trouble
    // before the values could be read. ReadOnly: the values are read, writes cannot be made.
    enum class OpenResult { Ok, Damaged, Unavailable, ReadOnly };

    ~Backing() {
        if (upsert) sqlite3_finalize(upsert);
        if (db) sqlite3_close(db);
    }
    // Opens `path` and reads every value into `values`; Ok leaves the statement prepared.
    OpenResult open(const std::string& path, const std::string& vfs,
                    std::map<std::string, int>& values, std::string* reason);
    int writeOne(const std::string& key, int value);  // SQLite's answer: SQLITE_DONE when written

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

void SettingsStore::BackingDeleter::operator()(Backing* backing) const {
    delete backing;
}

bool SettingsStore::openBacking(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            ENG_ERROR(
                "settings store %s: cannot create its folder (%s); keeping values in memory, "
                "progress will not be saved",
                path.c_str(), ec.message().c_str());
            return false;
        }
    }

    using OpenResult = Backing::OpenResult;
    std::string reason;
    auto file = std::make_unique<Backing>();
    OpenResult result = file->open(path, m_vfs, m_values, &reason);
    if (result == OpenResult::Damaged) {
        file = std::make_unique<Backing>();
        m_values.clear();
        std::string aside = asideName(corruptName(path));
        std::error_code moveError;
        if (aside.empty()) {
            moveError = std::make_error_code(std::errc::file_exists);
        } else {
            fs::rename(path, aside, moveError);
        }
        if (moveError) {
            ENG_ERROR(
                "settings store %s is unreadable (%s) and cannot be moved aside (%s); "
                "keeping values in memory, progress will not be saved",
                path.c_str(), reason.c_str(), moveError.message().c_str());
            return false;
        }
        for (const char* suffix : kSideFiles) {
            std::error_code sideError;
            if (fs::exists(path + suffix, sideError)) {
                fs::rename(path + suffix, aside + suffix, sideError);
            }
        }
        ENG_ERROR("settings store %s is unreadable (%s); moved aside to %s, starting fresh",
                  path.c_str(), reason.c_str(), aside.c_str());
        result = file->open(path, m_vfs, m_values, &reason);
    }

    switch (result) {
        case OpenResult::Ok:
            m_backing.reset(file.release());
            return true;
        case OpenResult::ReadOnly:
            // What was read stays: the session runs on an in-memory copy of it.
            ENG_ERROR(
                "settings store %s cannot be written (%s); its values are loaded and kept in "
                "memory, progress will not be saved",
                path.c_str(), reason.c_str());
            return false;
        case OpenResult::Damaged:
        case OpenResult::Unavailable: {
            // The file stays as it is; the session gets what can be read without writing.
            file.reset();
            std::error_code ec;
            const bool loaded =
                fs::is_regular_file(path, ec) && readWithoutWriting(path, m_vfs, m_values);
            ENG_ERROR(
                "settings store %s cannot be opened (%s); %s, progress will not be saved",
                path.c_str(), reason.c_str(),
                loaded ? "its values are loaded and kept in memory" : "keeping values in memory");
            return false;
        }
    }
    return false;
}

SettingsStore::Backing::OpenResult SettingsStore::Backing::open(const std::string& path,
                                                                const std::string& vfs,
                                                                std::map<std::string, int>& values,
                                                                std::string* reason) {
    std::error_code ec;
    bool existed = fs::exists(path, ec);
    if (existed && !fs::is_regular_file(path, ec)) {
        *reason = "not a regular file";
        return OpenResult::Damaged;
    }
    const std::string blocked = blockedSideFile(path);
    if (!blocked.empty()) {
        *reason = blocked + " is not a regular file";
        return OpenResult::Unavailable;
    }
    if (existed) {
        // SQLite opens lazily; read the first byte to tell an unreadable file from a busy one.
        // A file we may not read (permissions) says nothing about its content: it stays where
        // it is, and so do the player's values in it.
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe) {
            *reason = std::strerror(errno);
            return OpenResult::Unavailable;
        }
        std::fclose(probe);
    }

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             vfs.empty() ? nullptr : vfs.c_str());
    auto fail = [&](int code, const char* step) {
        *reason = std::string(step) + ": " + describe(db, code);
        return isDamage(code) && existed ? OpenResult::Damaged : OpenResult::Unavailable;
    };
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    // Another running game may hold the store: wait a little, then go on without it rather
    // than stall the start-up.
    sqlite3_busy_timeout(db, kBusyWaitMs);

    // DELETE journal + FULL sync: a write is on disk, in this one file, once its statement ends.
    if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr)))
        return fail(rc, "journal mode");
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)))
        return fail(rc, "synchronous");

    sqlite3_stmt* statement = nullptr;
    if ((rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr)))
        return fail(rc, "integrity check");
    rc = sqlite3_step(statement);
    std::string check;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        check = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        *reason = "integrity check: " + describe(db, rc);  // before finalize clears the message
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) return isDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    if (check != "ok") {
        *reason = "integrity check: " + check;
        return OpenResult::Damaged;
    }

    bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    if (!readOnly && (rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr)))
        return fail(rc, "create table");

    // Reading every row both loads the values and proves the table has our two columns.
    std::string readError;
    rc = readRows(db, path, values, &readError);
    if (rc != SQLITE_DONE) {
        *reason = "read: " + readError;
        if ((rc & 0xff) == SQLITE_ERROR) {
            *reason = "wrong schema: " + readError;
            return OpenResult::Damaged;
        }
        return isDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }

    if (readOnly) {
        *reason = "the file is read-only";
        return OpenResult::ReadOnly;
    }
    // Prove that writes reach the disk: a write transaction that is rolled back. A read-only
    // folder (no journal), a full disk or a store held by another game shows itself here
    // rather than in every later save.
    const char* probeStep = "begin";
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string probeError = rc == SQLITE_OK ? "" : describe(db, rc);
    if (rc == SQLITE_OK) {
        probeStep = "write";
        rc = sqlite3_exec(db,
                          "INSERT OR REPLACE INTO settings (key, value) VALUES "
                          "(' write probe ', 0)",
                          nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            probeStep = "sync";
            // The journal is written once the transaction commits its first page: make it
            // spill now by asking for the cache to be flushed.
            rc = sqlite3_db_cacheflush(db);
        }
        // Read before the rollback, which leaves its own "not an error" in the connection;
        // the cache flush sets no message at all, so its code is what names the reason.
        if (rc != SQLITE_OK) probeError = describe(db, rc);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        *reason = std::string("write test, ") + probeStep + ": " + probeError;
        return OpenResult::ReadOnly;
    }
    if ((rc = sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr))) {
        if ((rc & 0xff) == SQLITE_ERROR) {
            *reason = std::string("wrong schema: ") + sqlite3_errmsg(db);
            return OpenResult::Damaged;
        }
        return fail(rc, "prepare write");
    }
    return OpenResult::Ok;
}

// --- Writing ---

int SettingsStore::Backing::writeOne(const std::string& key, int value) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert, 2, value);
    int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return rc;
}

bool SettingsStore::persist(const std::vector<std::pair<std::string, int>>& values,
                            std::string* error) {
    sqlite3* db = m_backing->db;
    if (values.size() == 1) {
        const int rc = m_backing->writeOne(values[0].first, values[0].second);
        if (rc == SQLITE_DONE) return true;
        *error = describe(db, rc);
        return false;
    }
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        rc = m_backing->writeOne(values[i].first, values[i].second);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    *error = describe(db, rc);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace eng
