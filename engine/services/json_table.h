// Reading the game's JSON data tables: a parse that cannot be driven into deep recursion, and
// checked reads of one record's members.
//
// A table is an array of records (objects). A record that lacks a required member, or holds it
// with the wrong JSON type or out of range, is the caller's to skip: the reader logs the first
// such problem naming the file, the record's index and the member, and says so through ok().
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace eng {

// Parses `text` whole with parseJson (json_reader.h: no recursion into the stack's end, nesting
// bounded). When the text is not JSON, logs `failureLine` (the table's own words)
// and then the file and the parser's offset and reason, and answers false; a root that is not
// an array answers false without a line.
bool parseJsonTable(rapidjson::Document& document, const std::string& text,
                    const std::string& source, const char* failureLine);

class JsonRecordReader {
public:
    // `record` is element `index` of the table in `source` (a file name for the log);
    // `what` names the record kind in log lines ("element", "prop line").
    JsonRecordReader(const rapidjson::Value& record, const std::string& source, const char* what,
                     size_t index);

    // False once a read has failed (or the record is not an object); the problem was logged.
    bool ok() const { return m_ok; }
    bool has(const char* member) const;

    // A required integer that fits 32 bits; 0 when it fails.
    int readInt(const char* member);
    // A required number (integer or fraction) from `min` to `max`, narrowed to float; 0 when
    // it fails.
    float readFloat(const char* member, float min, float max);
    // A required string; empty when it fails.
    std::string readString(const char* member);

private:
    const rapidjson::Value* find(const char* member);  // null (and logged) when absent
    void fail(const char* member, const char* problem);

    const rapidjson::Value& m_record;
    std::string m_source;
    const char* m_what;
    size_t m_index;
    bool m_ok = true;
};

}  // namespace eng
