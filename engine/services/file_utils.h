// Whole-file reads and XML property lists from the resource root.
//
// Every name is relative to the resource root and must stay inside it: an absolute path, a ".."
// component, a backslash or a NUL byte is refused with a log line, and the read then fails as
// for a missing file. Reads are safe from worker threads (the texture cache decodes there);
// setResourceRoot() is meant for start-up.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/value.h"

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The folder every name is relative to; "" is the current directory.
    void setResourceRoot(const std::string& path);
    std::string getResourceRoot() const;

    // True when `relative` names a place inside the root: not empty, not absolute, no ".."
    // component, no backslash, no NUL. Looks at the text only.
    static bool isSafeRelativePath(const std::string& relative);

    // The path of an existing file or folder under the root; "" when the name is refused (with a
    // log line) or nothing exists there (no line: the caller says what it was looking for).
    std::string fullPathForFilename(const std::string& relative) const;
    bool isFileExist(const std::string& relative) const;

    // The whole file; nullopt, with a log line naming the file and the reason, when the name is
    // refused or the file cannot be read.
    std::optional<std::string> getStringFromFile(const std::string& relative) const;
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& relative) const;

    // An XML property list whose top element is a dict (or an array). dict, array, string,
    // integer, real, true and false are read, nested to any reasonable depth; date and data
    // read as their text. A missing file, malformed XML or another top element gives an empty
    // container and a log line with the file and the parser's error and offset.
    ValueMap getValueMapFromFile(const std::string& relative) const;
    ValueVector getValueVectorFromFile(const std::string& relative) const;
    // The same for property-list text already in memory; `source` names it in log lines.
    static ValueMap getValueMapFromString(const std::string& xml, const std::string& source);
    static ValueVector getValueVectorFromString(const std::string& xml, const std::string& source);

private:
    // "" (and a log line) when refused; otherwise root + "/" + relative, existing or not.
    std::string resolve(const std::string& relative) const;
    std::optional<std::string> readWhole(const std::string& relative) const;

    mutable std::mutex m_mutex;  // guards m_root against a reader on a worker thread
    std::string m_root;          // without a trailing slash; "" is the current directory
};

}  // namespace eng
