// SettingsStore kept in an SQLite file: opening it, moving a damaged one aside, and writing.
#include "engine/services/settings_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/base/log.h"

#include <climits>

namespace eng {

namespace fs = std::filesystem;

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

// Errors that say nothing about the file's content: the store is busy, the disk is full, the
// machine is out of memory. Such a file is kept where it is.
bool isTransient(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The open file: SQLite's connection and the one write statement, prepared at open.
struct SettingsStore::Backing {
    enum class OpenResult { Ok, Unreadable, Unavailable, ReadOnly };

    ~Backing() {
        if (upsert) sqlite3_finalize(upsert);
        if (db) sqlite3_close(db);
    }
    // Opens `path` and reads every value into `values`; Ok leaves the statement prepared.
    OpenResult open(const std::string& path, const std::string& vfs,
                    std::map<std::string, int>& values, std::string* reason);
    bool writeOne(const std::string& key, int value);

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
    if (result == OpenResult::Unreadable) {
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
        case OpenResult::Unreadable:
        case OpenResult::Unavailable:
            ENG_ERROR(
                "settings store %s cannot be opened (%s); keeping values in memory, progress "
                "will not be saved",
                path.c_str(), reason.c_str());
            return false;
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
        return OpenResult::Unreadable;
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
        *reason = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        if (isTransient(code) || !existed) return OpenResult::Unavailable;
        return OpenResult::Unreadable;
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
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) return fail(rc, "integrity check");
    if (check != "ok") {
        *reason = "integrity check: " + check;
        return OpenResult::Unreadable;
    }

    bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    if (!readOnly && (rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr)))
        return fail(rc, "create table");

    // Reading every row both loads the values and proves the table has our two columns.
    statement = nullptr;
    if ((rc = sqlite3_prepare_v2(db, kSelectAll, -1, &statement, nullptr))) {
        if ((rc & 0xff) == SQLITE_ERROR) {
            *reason = std::string("wrong schema: ") + sqlite3_errmsg(db);
            return OpenResult::Unreadable;
        }
        return fail(rc, "read");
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
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return fail(rc, "read");

    if (readOnly) {
        *reason = "the file is read-only";
        return OpenResult::ReadOnly;
    }
    // Prove that writes reach the disk: a write transaction that is rolled back. A read-only
    // folder (no journal), a full disk or a store held by another game shows itself here
    // rather than in every later save.
    const char* probeStep = "begin";
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string probeError = rc == SQLITE_OK ? "" : sqlite3_errmsg(db);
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
        // Read before the rollback, which leaves its own "not an error" in the connection.
        if (rc != SQLITE_OK) probeError = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        *reason = std::string("write test, ") + probeStep + ": " + probeError;
        return OpenResult::ReadOnly;
    }
    if ((rc = sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr))) {
        if ((rc & 0xff) == SQLITE_ERROR) {
            *reason = std::string("wrong schema: ") + sqlite3_errmsg(db);
            return OpenResult::Unreadable;
        }
        return fail(rc, "prepare write");
    }
    return OpenResult::Ok;
}

bool SettingsStore::Backing::writeOne(const std::string& key, int value) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert, 2, value);
    int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return rc == SQLITE_DONE;
}

bool SettingsStore::persist(const std::vector<std::pair<std::string, int>>& values,
                            std::string* error) {
    sqlite3* db = m_backing->db;
    if (values.size() == 1) {
        if (m_backing->writeOne(values[0].first, values[0].second)) return true;
        *error = sqlite3_errmsg(db);
        return false;
    }
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < values.size(); ++i)
        ok = m_backing->writeOne(values[i].first, values[i].second);
    if (ok) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) return true;
    *error = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace eng
