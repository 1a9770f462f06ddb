// Index: property lists / resource root and limits / reading files / resources / property-list
// files.
#include "engine/services/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"
#include "engine/services/xml_document.h"

#include <cstdio>
#include <string_view>

namespace eng {

namespace {

// --- Property lists ---

constexpr int kMaxDepth = 256;  // deeper nesting is refused rather than risking the stack

// Turns nodes of a parsed document into Values. value() picks the conversion by tag name and
// recurses through dict() and itself for containers, while source only names the list in log
// lines. Both members are references, so a reader must not outlive the document or the string it
// was made from. A bad node costs a warning and its own entry, and the rest of the list is still
// read.
struct PlistReader {
    const XmlDocument& doc;
    const std::string& source;

    // Joins the text nodes directly under the node and passes over child elements, so
    // <string>a<b>x</b>c</string> gives "ac". An element with no text gives an empty string, which
    // integer() and real() have to refuse themselves.
    std::string text(int node) const {
        std::string out;
        for (int child = doc.node(node).firstChild; child != XmlDocument::kNone;
             child = doc.node(child).nextSibling) {
            if (doc.node(child).kind == XmlDocument::Node::Kind::Text) out += doc.node(child).text;
        }
        return out;
    }
    const char* name(int node) const { return doc.node(node).name.c_str(); }
    size_t offset(int node) const { return doc.node(node).offset; }

    static std::string trimmed(const std::string& s) {
        size_t begin = s.find_first_not_of(" \t\r\n");
        // Text of blanks alone ends here, so the search for the last other character below is sure
        // to find one.
        if (begin == std::string::npos) return "";
        size_t end = s.find_last_not_of(" \t\r\n");
        return s.substr(begin, end - begin + 1);
    }

    // Reads a decimal number with blanks allowed around it but nothing else: " 42 " gives 42,
    // while "42px" and "4 2" stop strtoll early and are read as 0 with a warning.
    Value integer(int node) const {
        std::string digits = trimmed(text(node));
        // strtoll sets errno on overflow but does not clear it on success, so a value left by an
        // earlier call would otherwise make a good number look out of range.
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(digits.c_str(), &end, 10);
        // The empty test is needed because strtoll on an empty string leaves end at the
        // terminator, which looks like a complete number.
        if (digits.empty() || *end != '\0' || errno == ERANGE) {
            ENG_WARN(
                "property list %s: <integer> \"%s\" at offset %zu is not an integer; read as 0",
                source.c_str(), printable(digits).c_str(), offset(node));
            return Value(0);
        }
        // Values beyond an int keep their size as a real rather than wrapping around.
        if (n < INT_MIN || n > INT_MAX) return Value(static_cast<double>(n));
        return Value(static_cast<int>(n));
    }

    Value real(int node) const {
        std::string digits = trimmed(text(node));
        char* end = nullptr;
        double d = std::strtod(digits.c_str(), &end);
        // NaN and infinities are refused here, where the number enters: nothing downstream
        // has to ask whether a definition's number is finite.
        if (digits.empty() || *end != '\0' || !std::isfinite(d)) {
            ENG_WARN(
                "property list %s: <real> \"%s\" at offset %zu is not a finite number; read as 0",
                source.c_str(), printable(digits).c_str(), offset(node));
            return Value(0.0);
        }
        return Value(d);
    }

    // False when the element is not a property-list value (it is then left out).
    bool value(int node, int depth, Value* out) const {
        // The top value has depth 0 and each dict or array adds one, so depth 256 is still read
        // and 257 is dropped. The test comes before the recursion, which bounds the stack used by
        // value() and dict() together.
        if (depth > kMaxDepth) {
            ENG_WARN("property list %s: nesting deeper than %d at offset %zu is left out",
                     source.c_str(), kMaxDepth, offset(node));
            return false;
        }
        std::string_view tag = doc.node(node).name;
        if (tag == "dict") {
            *out = dict(node, depth);
        } else if (tag == "array") {
            // Items that value() refuses are not pushed and leave no gap, so later ones move up: a
            // string, an unknown element and a string give two items, at indexes 0 and 1.
            ValueVector items;
            for (int child = doc.firstChildElement(node); child != XmlDocument::kNone;
                 child = doc.nextSiblingElement(child)) {
                Value item;
                if (value(child, depth + 1, &item)) items.push_back(std::move(item));
            }
            *out = Value(std::move(items));
        } else if (tag == "string" || tag == "date") {
            *out = Value(text(node));
        } else if (tag == "data") {
            // The base64 text is kept encoded, with only the blanks and line breaks of its layout
            // taken out, so a caller gets a string and has to decode it.
            std::string base64;
            for (char c : text(node)) {
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') base64 += c;
            }
            *out = Value(std::move(base64));
        } else if (tag == "integer") {
            *out = integer(node);
        } else if (tag == "real") {
            *out = real(node);
        } else if (tag == "true") {
            *out = Value(true);
        } else if (tag == "false") {
            *out = Value(false);
        } else {
            ENG_WARN("property list %s: unknown element <%s> at offset %zu is left out",
                     source.c_str(), name(node), offset(node));
            return false;
        }
        return true;
    }

    // Walks the child elements as key and value pairs. When a pair is broken it steps on by a
    // single element, so the pairs after it still line up.
    ValueMap dict(int node, int depth) const {
        ValueMap map;
        int child = doc.firstChildElement(node);
        while (child != XmlDocument::kNone) {
            if (std::string_view(name(child)) != "key") {
                ENG_WARN("property list %s: <%s> at offset %zu has no <key>; left out",
                         source.c_str(), name(child), offset(child));
                child = doc.nextSiblingElement(child);
                continue;
            }
            // The key is taken exactly as written, not trimmed, so blanks inside <key> become part
            // of the name to look up.
            std::string key = text(child);
            int valueNode = doc.nextSiblingElement(child);
            if (valueNode == XmlDocument::kNone || std::string_view(name(valueNode)) == "key") {
                ENG_WARN("property list %s: key \"%s\" at offset %zu has no value; left out",
                         source.c_str(), printable(key).c_str(), offset(child));
                // The element found in place of a value is itself a <key>, so the loop goes on
                // from it: key a, key b, string x drops a and still reads b as x. At the end of
                // the dict this is kNone and the loop stops.
                child = valueNode;
                continue;
            }
            Value item;
            // A key given twice keeps its last readable value. If the later value is refused,
            // nothing is assigned and the earlier one stays.
            if (value(valueNode, depth + 1, &item)) map.insert_or_assign(key, std::move(item));
            child = doc.nextSiblingElement(valueNode);
        }
        return map;
    }
};

// The top value of a property list, or a null value (and a log line) when there is none.
Value parsePlist(const char* data, size_t size, const std::string& source) {
    XmlDocument document;
    if (!document.parse(std::string_view(data, size))) {
        ENG_ERROR("cannot parse property list %s: %s at offset %zu", source.c_str(),
                  document.error().c_str(), document.errorOffset());
        return {};
    }
    int top = document.root();
    // The <plist> wrapper is optional: a document whose root is itself a dict or an array is read
    // the same way. Inside the wrapper only the first child element counts.
    if (document.node(top).name == "plist") top = document.firstChildElement(top);
    if (top == XmlDocument::kNone) {
        ENG_ERROR("property list %s holds no value", source.c_str());
        return {};
    }
    Value out;
    PlistReader reader{document, source};
    // value() has already logged why it refused the top element, so a null result here needs no
    // line of its own.
    if (!reader.value(top, 0, &out)) return {};
    return out;
}

}  // namespace

// --- Resource root and limits ---

FileUtils* FileUtils::getInstance() {
    // Never destroyed: a worker thread may still read while the process ends.
    static FileUtils* instance = new FileUtils();
    return instance;
}

// Trailing slashes go, so "/data//" becomes "/data", but a lone "/" is kept; resolve() relies on
// this when it adds its own slash. An empty root means the working directory. Remembered failures
// are dropped, so each path is tried and logged afresh.
void FileUtils::setResourceRoot(const std::string& path) {
    std::string root = path;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::lock_guard lock(m_mutex);
    m_root = std::move(root);
    m_failed.clear();
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard lock(m_mutex);
    return m_root;
}

void FileUtils::setResourcesComplete(bool complete) {
    std::lock_guard lock(m_mutex);
    // Only the change from incomplete to complete forgets the failures, which gives files that
    // failed before it another try. Setting true again keeps the list, so known failures are not
    // read and logged again.
    if (complete && !m_complete) m_failed.clear();
    m_complete = complete;
}

bool FileUtils::resourcesComplete() const {
    std::lock_guard lock(m_mutex);
    return m_complete;
}

// Checks the text of the name alone, without touching the disk: it must be relative and have no
// ".." part. Links that lead elsewhere are caught later, through real paths, by readFile() and
// escapesRoot().
bool FileUtils::isSafeRelativePath(const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\\') != std::string::npos) return false;
    // The system calls take the name as a C string, which would end at the NUL, so the name opened
    // would differ from the name checked here.
    if (relative.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Compares whole parts between slashes: "a/../b" is refused, while "..a" and "a..b" pass. The
    // test is <= because a trailing slash leaves start equal to the size; compare() accepts that
    // position as an empty part but throws beyond it.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        if (relative.compare(start, slash - start, "..") == 0) return false;
        start = slash + 1;
    }
    return true;
}

// The most bytes readFile() and readStandardInput() accept for a kind; a file of exactly this size
// still passes.
size_t FileUtils::sizeLimit(FileKind kind) {
    constexpr size_t MiB = 1024 * 1024;
    switch (kind) {
        case FileKind::Image:
            return 16 * MiB;  // our largest background is under 1 MiB
        case FileKind::Sound:
            return 16 * MiB;
        case FileKind::Music:
            return 64 * MiB;
        case FileKind::Font:
            return 32 * MiB;  // CJK fonts run to about 20 MiB
        case FileKind::PropertyList:
            return 4 * MiB;
        case FileKind::Table:
            return 4 * MiB;
        case FileKind::Config:
            return 64 * 1024;  // a handful of lines
        case FileKind::Script:
            return 4 * MiB;
        case FileKind::Other:
            return 16 * MiB;
    }
    return 16 * MiB;
}

// --- Reading files ---

namespace {

// The real path of an open descriptor: what was opened, not what the name said a moment before.
std::string realPathOf(int fd, const std::string& path) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    // readlink does not terminate the string, so its length comes from n. Where the link cannot be
    // read, as on a system without /proc, the name is resolved instead.
    if (n > 0) return std::string(target, static_cast<size_t>(n));
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string out = real;
    std::free(real);
    return out;
}

std::string realPathOf(const std::string& path) {
    // An empty path stands for the working directory, matching the meaning of an empty resource
    // root.
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (!real) return "";
    std::string out = real;
    std::free(real);
    return out;
}

// Both arguments must already be real paths, since this compares text only. An empty one means
// that the path could not be resolved, and it counts as outside.
bool isInside(const std::string& real, const std::string& realRoot) {
    if (realRoot.empty() || real.empty()) return false;
    // The general test below would fail for this root: in "/a" the character after the
    // one-character prefix is 'a', not a slash.
    if (realRoot == "/") return true;
    // The slash after the prefix keeps a sibling out: with root "/data/app", "/data/app/x" is
    // inside and "/data/application/x" is not. The root itself does not count as inside.
    return real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
           real[realRoot.size()] == '/';
}

const char* kindName(FileKind kind) {
    switch (kind) {
        case FileKind::Image:
            return "images";
        case FileKind::Sound:
            return "sounds";
        case FileKind::Music:
            return "music";
        case FileKind::Font:
            return "fonts";
        case FileKind::PropertyList:
            return "property lists";
        case FileKind::Table:
            return "tables";
        case FileKind::Config:
            return "config files";
        case FileKind::Script:
            return "scripts";
        case FileKind::Other:
            return "files";
    }
    return "files";
}

}  // namespace

std::string FileUtils::fileTypeName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Opens first and then checks the descriptor, so type, size and real path belong to the very file
// that is read, even if the name is pointed elsewhere meanwhile. An empty confineTo turns the
// location check off. On failure the reason goes to error, when given, and nothing is logged here.
std::optional<std::string> FileUtils::readFile(const std::string& path, FileKind kind,
                                               std::string* error, const std::string& confineTo) {
    auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (path.empty() || path.find('\0') != std::string::npos) return fail("no file name");
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    // Closes the descriptor on each of the returns below, early failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail(fileTypeName(info.st_mode) + ", not a regular file");
    if (!confineTo.empty()) {
        const std::string real = realPathOf(fd, path);
        if (!isInside(real, realPathOf(confineTo)))
            return fail("its real path " + printable(real) + " is outside the resource root");
    }
    const size_t limit = sizeLimit(kind);
    // The size is tested before the buffer is allocated, so an oversized file costs no memory.
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > limit)
        return fail(std::to_string(info.st_size) + " bytes, over the limit of " +
                    std::to_string(limit) + " bytes for " + kindName(kind));
    // Regular files never block; reading back in blocking mode keeps the loop simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Read straight into the result, sized as the file was found with one byte more, which
    // shows a file that grew meanwhile; it grows with the file, never past the cap and a byte.
    std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t have = 0;
    while (true) {
        // A 10-byte file starts with 11 bytes of room: one read fills 10, the next returns 0 and
        // ends the loop. If it grew and filled all 11, the room becomes 65558. Because have is at
        // most limit here, limit + 1 is always larger, so read() is never asked for 0 bytes, whose
        // result of 0 would pass for the end of the file.
        if (have == bytes.size()) bytes.resize(std::min(limit + 1, 2 * bytes.size() + 65536));
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        have += static_cast<size_t>(n);
        // The file may grow while it is read: the cap holds for what is read, too.
        if (have > limit)
            return fail("grew over the limit of " + std::to_string(limit) + " bytes for " +
                        kindName(kind));
    }
    // Cuts off the unused room, so the string has the length actually read, also when the file
    // shrank after its size was taken.
    bytes.resize(have);
    return bytes;
}

// Reads until the end of the input and returns everything or nothing: on an error or past the
// limit, what was gathered is dropped.
std::optional<std::string> FileUtils::readStandardInput(FileKind kind, std::string* error) {
    const size_t limit = sizeLimit(kind);
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = std::strerror(errno);
            return std::nullopt;
        }
        // A pipe has no size to check first: the cap holds for what arrives, and nothing past
        // it is kept waiting for (an endless writer such as `yes` is cut off here).
        if (bytes.size() + static_cast<size_t>(n) > limit) {
            if (error)
                *error =
                    "over the limit of " + std::to_string(limit) + " bytes for " + kindName(kind);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// --- Resources ---

std::string FileUtils::resolve(const std::string& relative) const {
    if (!isSafeRelativePath(relative)) {
        ENG_ERROR("refusing path outside the resource root: %s", printable(relative).c_str());
        return "";
    }
    std::string root = getResourceRoot();
    if (root.empty()) return relative;
    // Joining with a slash as below would give "//name" for this root.
    if (root == "/") return "/" + relative;
    return root + "/" + relative;
}

// True when the path exists but really lies outside the root, for example through a symbolic link.
// It also marks the path as failed, so a later readResource() refuses it without opening it.
bool FileUtils::escapesRoot(const std::string& path) const {
    const std::string real = realPathOf(path);
    if (real.empty()) return false;  // nothing there: not an escape, just missing
    if (isInside(real, realPathOf(getResourceRoot()))) return false;
    // The log line appears once per path, but the answer stays true on every call.
    if (rememberFailure(path))
        ENG_ERROR("refusing %s: its real path %s is outside the resource root",
                  printable(path).c_str(), printable(real).c_str());
    return true;
}

// Returns true only for the first report of a path since the list was last cleared, and callers
// log on that result. Test and insert happen under one lock, so when two threads fail on the same
// path just one of them logs.
bool FileUtils::rememberFailure(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return m_failed.insert(path).second;
}

bool FileUtils::hasFailed(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return m_failed.count(path) != 0;
}

// Gives an empty string for a refused, missing or escaping name. A folder is accepted too, unlike
// in isFileExist(). A missing file is not remembered as failed, so it is found once it appears.
std::string FileUtils::fullPathForFilename(const std::string& relative) const {
    std::string path = resolve(relative);
    if (path.empty()) return "";
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return "";
    if (escapesRoot(path)) return "";
    return path;
}

bool FileUtils::isFileExist(const std::string& relative) const {
    std::string path = resolve(relative);
    struct stat info;
    // The order matters: escapesRoot() can log and mark the path as failed, so it runs last, on a
    // regular file that is really there.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           !escapesRoot(path);
}

std::optional<std::string> FileUtils::readResource(const std::string& relative, FileKind kind,
                                                   std::string* error) const {
    std::string path = resolve(relative);
    if (path.empty()) {
        if (error) *error = "refused name";
        return std::nullopt;
    }
    // A path that failed once is answered from memory, without disk access or a second log line,
    // until setResourceRoot() or setResourcesComplete() clears the list.
    if (hasFailed(path)) {
        if (error) *error = "failed before";
        return std::nullopt;
    }
    std::string reason;
    std::string root = getResourceRoot();
    // An empty root is passed as "." because an empty confineTo would switch the location check
    // off in readFile().
    std::optional<std::string> bytes = readFile(path, kind, &reason, root.empty() ? "." : root);
    if (!bytes) {
        if (rememberFailure(path))
            ENG_ERROR("cannot read %s: %s", printable(path).c_str(), reason.c_str());
        if (error) *error = reason;
    }
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& relative,
                                                        FileKind kind) const {
    return readResource(relative, kind);
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& relative,
                                                               FileKind kind) const {
    std::optional<std::string> bytes = readResource(relative, kind);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// --- Property-list files ---

ValueMap FileUtils::getValueMapFromString(const std::string& xml, const std::string& source) {
    Value top = parsePlist(xml.data(), xml.size(), source);
    if (top.getType() == Value::Type::Map) return std::move(top.asValueMap());
    // A null top means that parsePlist() has logged the cause already; only a list of the wrong
    // type needs a line here. The caller gets an empty map either way, the same as for an empty
    // dict.
    if (!top.isNull()) ENG_ERROR("property list %s does not hold a dict", source.c_str());
    return {};
}

ValueVector FileUtils::getValueVectorFromString(const std::string& xml, const std::string& source) {
    Value top = parsePlist(xml.data(), xml.size(), source);
    if (top.getType() == Value::Type::Vector) return std::move(top.asValueVector());
    if (!top.isNull()) ENG_ERROR("property list %s does not hold an array", source.c_str());
    return {};
}

// A property list that does not parse is remembered like an unreadable one: sprays and sprite
// sheets ask for theirs again and again, and one log line says it all.
ValueMap FileUtils::getValueMapFromFile(const std::string& relative) const {
    std::optional<std::string> xml = readResource(relative, FileKind::PropertyList);
    if (!xml) return {};
    Value top = parsePlist(xml->data(), xml->size(), relative);
    if (top.getType() == Value::Type::Map) return std::move(top.asValueMap());
    if (!top.isNull()) ENG_ERROR("property list %s does not hold a dict", relative.c_str());
    // resolve() gives the same key that readResource() looks up, so the next call stops there. The
    // mark belongs to the path, not to the type asked for: a file holding an array, once asked for
    // as a map, also comes back empty from getValueVectorFromFile() until the list is cleared.
    rememberFailure(resolve(relative));
    return {};
}

// The array counterpart of getValueMapFromFile(), sharing its list of failures: a file that holds
// a dict is logged, remembered and returned as an empty vector.
ValueVector FileUtils::getValueVectorFromFile(const std::string& relative) const {
    std::optional<std::string> xml = readResource(relative, FileKind::PropertyList);
    if (!xml) return {};
    Value top = parsePlist(xml->data(), xml->size(), relative);
    if (top.getType() == Value::Type::Vector) return std::move(top.asValueVector());
    if (!top.isNull()) ENG_ERROR("property list %s does not hold an array", relative.c_str());
    rememberFailure(resolve(relative));
    return {};
}

}  // namespace eng
