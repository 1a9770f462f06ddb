// Whole-file reads and XML property lists from the resource root.
//
// Every name is relative to the resource root and must stay inside it: an absolute path, a ".."
// component, a backslash or a NUL byte is refused with a log line, and so is a name whose real
// path (symbolic links followed) leaves the root. The read then fails as for a missing file.
//
// Every file the game reads goes through one guarded read (readFile): the file is opened
// without blocking (a FIFO in place of a resource must not hang the game), anything that is not
// a regular file is refused, the size is capped by the kind of file, and the bytes are read into
// memory; decoders work on that memory only. A resource that failed is remembered and logged
// once; later reads of it fail at once, silently, until the resource root is set again.
//
// Reads are safe from worker threads (the texture cache decodes there); setResourceRoot() is
// meant for start-up.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/value.h"

namespace eng {

// What a file holds; each kind has its own size cap (FileUtils::sizeLimit).
enum class FileKind {
    Image,         // PNG or JPEG                                  16 MiB
    Sound,         // a sound effect: WAV, Ogg Vorbis, MP3          16 MiB
    Music,         // a background tune                             64 MiB
    Font,          // TrueType                                      32 MiB
    PropertyList,  // XML: preload list, sprite sheets, particles    4 MiB
    Table,         // JSON data tables                               4 MiB
    Config,        // the user's `key = value` file                 64 KiB
    Script,        // a headless scenario                            4 MiB
    Other,         // anything else read whole                      16 MiB
};

class FileUtils {
public:
    static FileUtils* getInstance();

    // The most bytes a file of `kind` may hold; a larger file is refused before it is read.
    static size_t sizeLimit(FileKind kind);
    // The guarded read of a file-system path: no blocking open, regular files only, at most
    // sizeLimit(kind) bytes; when `confineTo` is not empty, the file's real path must lie inside
    // that folder's real path. nullopt with the reason in *error (a few words for a log line;
    // the caller names the file). Logs nothing itself.
    static std::optional<std::string> readFile(const std::string& path, FileKind kind,
                                               std::string* error = nullptr,
                                               const std::string& confineTo = "");
    // Standard input read to its end, at most sizeLimit(kind) bytes: a pipe, a terminal (until
    // its end-of-file key) or whatever the shell redirected. It waits for the writer, as a
    // program reading its input does. nullopt with the reason in *error, as readFile.
    static std::optional<std::string> readStandardInput(FileKind kind,
                                                        std::string* error = nullptr);
    // What a file of type `mode` (a stat st_mode) is, for a refusal: "a folder", "a FIFO", ...
    static std::string fileTypeName(mode_t mode);

    // The folder every name is relative to; "" is the current directory.
    void setResourceRoot(const std::string& path);
    std::string getResourceRoot() const;

    // Whether every resource is there. Part of them may come after the start: the web page
    // starts on what the main menu needs and fetches the rest while the menu shows; screens
    // that need the rest wait until it is complete. When it becomes complete the failures
    // remembered so far are forgotten, so a file looked for too early is read again. True
    // unless a platform says otherwise.
    void setResourcesComplete(bool complete);
    bool resourcesComplete() const;

    // True when `relative` names a place inside the root: not empty, not absolute, no ".."
    // component, no backslash, no NUL. Looks at the text only.
    static bool isSafeRelativePath(const std::string& relative);

    // The path of an existing file or folder under the root; "" when the name is refused (with a
    // log line) or nothing exists there (no line: the caller says what it was looking for).
    std::string fullPathForFilename(const std::string& relative) const;
    bool isFileExist(const std::string& relative) const;

    // The whole file; nullopt, with a log line naming the file and the reason, when the name is
    // refused or the file cannot be read.
    std::optional<std::string> getStringFromFile(const std::string& relative,
                                                 FileKind kind = FileKind::Other) const;
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& relative,
                                                        FileKind kind = FileKind::Other) const;
    // The same for a resource, with the reason in *error. A failure is logged once per file; a
    // resource that failed before fails again at once without a line.
    std::optional<std::string> readResource(const std::string& relative, FileKind kind,
                                            std::string* error = nullptr) const;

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
    // True (and a log line, once per path) when `path` exists but its real path leaves the root.
    bool escapesRoot(const std::string& path) const;
    bool rememberFailure(const std::string& path) const;  // false when it was known already
    bool hasFailed(const std::string& path) const;

    mutable std::mutex m_mutex;  // guards every member against worker-thread readers
    std::string m_root;          // without a trailing slash; "" is the current directory
    mutable std::set<std::string> m_failed;  // resource paths that failed; cleared with the root
    bool m_complete = true;                  // no resources still on their way
};

}  // namespace eng
