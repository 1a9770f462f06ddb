// SettingsStore kept in the browser's local storage (the web build's counterpart of
// sqlite_settings_file.cpp).
//
// The whole store is one local-storage item, named by the store's path, holding a JSON object of
// every key and value. Each write replaces the item at once with a single setItem(), which the
// browser applies whole or not at all: a batch reaches the storage together, and a tab closed
// in the middle of a save leaves the old item or the new one, never half of it.
//
// A browser that refuses the storage (private windows, cookies blocked, the quota full) makes
// the same session as a store that cannot be written on the desktop: values live in memory and
// one log line says "progress will not be saved". An item that is not a JSON object is copied
// aside to "<name>.corrupt-YYYYMMDD-HHMMSS" and a fresh store starts.
#include "engine/services/settings_store.h"

#include <emscripten/emscripten.h>
#include <rapidjson/document.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/base/log.h"

// --- The page's side ---
// Each call answers the browser's error message in a malloc'd string (null when there was
// none); the caller frees it.

// clang-format off
EM_JS(char*, pelmora_storage_get, (const char* item, char** text), {
    var answer = function(s) {
        var bytes = lengthBytesUTF8(s) + 1;
        var p = _malloc(bytes);
        stringToUTF8(s, p, bytes);
        return p;
    };
    try {
        var value = window.localStorage.getItem(UTF8ToString(item));
        HEAP32[text >> 2] = value === null ? 0 : answer(value);
        return 0;
    } catch (e) {
        HEAP32[text >> 2] = 0;
        return answer(String(e && e.message || e));
    }
});

EM_JS(char*, pelmora_storage_set, (const char* item, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(item), UTF8ToString(text));
        return 0;
    } catch (e) {
        var s = String(e && e.name ? e.name + ": " + e.message : e);
        var bytes = lengthBytesUTF8(s) + 1;
        var p = _malloc(bytes);
        stringToUTF8(s, p, bytes);
        return p;
    }
});
// clang-format on

namespace eng {

namespace {

struct MallocedText {
    explicit MallocedText(char* text) : text(text) {}
    ~MallocedText() { std::free(text); }
    MallocedText(const MallocedText&) = delete;
    MallocedText& operator=(const MallocedText&) = delete;
    std::string str() const { return text ? text : ""; }
    char* text;
};

// The browser's refusal, or "" when the item was written.
std::string setItem(const std::string& item, const std::string& text) {
    MallocedText error(pelmora_storage_set(item.c_str(), text.c_str()));
    return error.str();
}

void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

std::string toJson(const std::map<std::string, int>& values) {
    std::string out = "{";
    for (const auto& [key, value] : values) {
        if (out.size() > 1) out += ',';
        appendJsonString(out, key);
        out += ':';
        out += std::to_string(value);
    }
    out += '}';
    return out;
}

}  // namespace

struct SettingsStore::Backing {
    std::string item;  // the local-storage item that holds the store
};

void SettingsStore::BackingDeleter::operator()(Backing* backing) const {
    delete backing;
}

bool SettingsStore::openBacking(const std::string& path) {
    char* raw = nullptr;
    MallocedText refused(pelmora_storage_get(path.c_str(), &raw));
    MallocedText text(raw);
    if (refused.text) {
        ENG_ERROR(
            "settings store %s: the browser refuses its storage (%s); keeping values in memory, "
            "progress will not be saved",
            path.c_str(), refused.text);
        return false;
    }

    if (text.text) {
        rapidjson::Document document;
        document.Parse(text.text);
        if (document.HasParseError() || !document.IsObject()) {
            const std::string aside = corruptName(path);
            const std::string error = setItem(aside, text.str());
            if (!error.empty()) {
                ENG_ERROR(
                    "settings store %s is unreadable (not a JSON object) and cannot be copied "
                    "aside (%s); keeping values in memory, progress will not be saved",
                    path.c_str(), error.c_str());
                return false;
            }
            ENG_ERROR(
                "settings store %s is unreadable (not a JSON object); copied aside to %s, "
                "starting fresh",
                path.c_str(), aside.c_str());
        } else {
            const rapidjson::Document& read = document;
            for (auto member = read.MemberBegin(); member != read.MemberEnd(); ++member) {
                std::string key(member->name.GetString(), member->name.GetStringLength());
                // Another page of the same origin may have written anything: only a 32-bit
                // integer is a value.
                if (!member->value.IsInt()) {
                    ENG_WARN("settings store %s: key %s does not hold a 32-bit integer; read as 0",
                             path.c_str(), printable(key).c_str());
                    m_values[key] = 0;
                    continue;
                }
                m_values[key] = member->value.GetInt();
            }
        }
    }

    // Prove that writes are kept, as the desktop store does with a rolled-back transaction: the
    // store is written back whole (a full quota or a storage that reads but refuses writes
    // shows itself here rather than in every later save).
    const std::string error = setItem(path, toJson(m_values));
    if (!error.empty()) {
        ENG_ERROR(
            "settings store %s cannot be written (%s); its values are loaded and kept in memory, "
            "progress will not be saved",
            path.c_str(), error.c_str());
        return false;
    }
    m_backing.reset(new Backing{path});
    return true;
}

bool SettingsStore::persist(const std::vector<std::pair<std::string, int>>&, std::string* error) {
    // m_values already holds the new values: the item is rewritten whole.
    *error = setItem(m_backing->item, toJson(m_values));
    return error->empty();
}

}  // namespace eng
