/*
 * Turns table text into a JSON array and then pulls checked, typed values out of one record at a
 * time. Each read looks its member up through find, tests type and range, and reports a problem
 * through fail, returning a zero or empty value. The m_ok flag never goes back to true, so a
 * caller can read several members and test ok() once before using them.
 */
#include "engine/services/json_table.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/services/json_reader.h"

namespace eng {

bool parseJsonTable(rapidjson::Document& document, const std::string& text,
                    const std::string& source, const char* failureLine) {
    JsonError error;
    if (!parseJson(text, document, &error)) {
        ENG_ERROR("%s", failureLine);
        ENG_ERROR("%s: offset %zu: %s", printable(source).c_str(), error.offset,
                  error.reason.c_str());
        return false;
    }
    return document.IsArray();
}

// The record and the what text are kept by reference and pointer, so both must outlive the reader;
// source is copied.
JsonRecordReader::JsonRecordReader(const rapidjson::Value& record, const std::string& source,
                                   const char* what, size_t index)
    : m_record(record), m_source(source), m_what(what), m_index(index) {
    if (!m_record.IsObject()) {
        ENG_WARN("%s: %s %zu is not an object; skipped", printable(m_source).c_str(), m_what,
                 m_index);
        m_ok = false;
    }
}

bool JsonRecordReader::has(const char* member) const {
    return m_record.IsObject() && m_record.HasMember(member);
}

void JsonRecordReader::fail(const char* member, const char* problem) {
    // One line per record: the first problem is enough to find it in the file.
    if (m_ok)
        ENG_WARN("%s: %s %zu: \"%s\" %s; skipped", printable(m_source).c_str(), m_what, m_index,
                 member, problem);
    m_ok = false;
}

const rapidjson::Value* JsonRecordReader::find(const char* member) {
    // FindMember needs an object; the constructor has already logged and flagged any other record.
    if (!m_record.IsObject()) return nullptr;
    // Of duplicate keys, the first is found.
    rapidjson::Value::ConstMemberIterator it = m_record.FindMember(member);
    if (it == m_record.MemberEnd()) {
        fail(member, "is missing");
        return nullptr;
    }
    return &it->value;
}

int JsonRecordReader::readInt(const char* member) {
    const rapidjson::Value* value = find(member);
    if (!value) return 0;
    // The parser stores 3.0 as a double, so it is refused here; 3000000000 passes and is refused
    // below as too large for int.
    if (!value->IsNumber() || value->IsDouble()) {
        fail(member, "is not an integer");
        return 0;
    }
    if (!value->IsInt()) {
        fail(member, "is out of the integer range");
        return 0;
    }
    return value->GetInt();
}

float JsonRecordReader::readFloat(const char* member, float min, float max) {
    const rapidjson::Value* value = find(member);
    if (!value) return 0.f;
    if (!value->IsNumber()) {
        fail(member, "is not a number");
        return 0.f;
    }
    // Checked as a double: one beyond the float range has no float to become (and the cast is
    // undefined).
    const double number = value->GetDouble();
    // Both bounds are allowed, and the negated test also refuses NaN: from 0 to 1, 1 passes and
    // 1.5 fails.
    if (!(number >= double(min) && number <= double(max))) {
        char problem[96];
        std::snprintf(problem, sizeof problem, "is out of range (%g to %g)", double(min),
                      double(max));
        fail(member, problem);
        return 0.f;
    }
    return static_cast<float>(number);
}

std::string JsonRecordReader::readString(const char* member) {
    const rapidjson::Value* value = find(member);
    if (!value) return {};
    if (!value->IsString()) {
        fail(member, "is not a string");
        return {};
    }
    // The explicit length keeps text after an escaped NUL character.
    return std::string(value->GetString(), value->GetStringLength());
}

}  // namespace eng
