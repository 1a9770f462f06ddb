#include "engine/services/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/log.h"

namespace eng {

namespace {

// Names go into log lines; control bytes would break a line, so they are written as \xNN.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// --- Property lists ---

constexpr int kMaxDepth = 256;  // deeper nesting is refused rather than risking the stack

struct PlistReader {
    const std::string& source;

    std::string text(const pugi::xml_node& node) const {
        std::string out;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                out += child.value();
            }
        }
        return out;
    }

    static std::string trimmed(const std::string& s) {
        size_t begin = s.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos) return "";
        size_t end = s.find_last_not_of(" \t\r\n");
        return s.substr(begin, end - begin + 1);
    }

    Value integer(const pugi::xml_node& node) const {
        std::string digits = trimmed(text(node));
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || errno == ERANGE) {
            ENG_WARN(
                "property list %s: <integer> \"%s\" at offset %td is not an integer; read as 0",
                source.c_str(), printable(digits).c_str(), node.offset_debug());
            return Value(0);
        }
        // Values beyond an int keep their size as a real rather than wrapping around.
        if (n < INT_MIN || n > INT_MAX) return Value(static_cast<double>(n));
        return Value(static_cast<int>(n));
    }

    Value real(const pugi::xml_node& node) const {
        std::string digits = trimmed(text(node));
        char* end = nullptr;
        double d = std::strtod(digits.c_str(), &end);
        if (digits.empty() || *end != '\0') {
            ENG_WARN("property list %s: <real> \"%s\" at offset %td is not a number; read as 0",
                     source.c_str(), printable(digits).c_str(), node.offset_debug());
            return Value(0.0);
        }
        return Value(d);
    }

    // False when the element is not a property-list value (it is then left out).
    bool value(const pugi::xml_node& node, int depth, Value* out) const {
        if (depth > kMaxDepth) {
            ENG_WARN("property list %s: nesting deeper than %d at offset %td is left out",
                     source.c_str(), kMaxDepth, node.offset_debug());
            return false;
        }
        std::string_view name = node.name();
        if (name == "dict") {
            *out = dict(node, depth);
        } else if (name == "array") {
            ValueVector items;
            for (pugi::xml_node child : node.children()) {
                if (child.type() != pugi::node_element) continue;
                Value item;
                if (value(child, depth + 1, &item)) items.push_back(std::move(item));
            }
            *out = Value(std::move(items));
        } else if (name == "string" || name == "date") {
            *out = Value(text(node));
        } else if (name == "data") {
            std::string base64;
            for (char c : text(node)) {
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') base64 += c;
            }
            *out = Value(std::move(base64));
        } else if (name == "integer") {
            *out = integer(node);
        } else if (name == "real") {
            *out = real(node);
        } else if (name == "true") {
            *out = Value(true);
        } else if (name == "false") {
            *out = Value(false);
        } else {
            ENG_WARN("property list %s: unknown element <%s> at offset %td is left out",
                     source.c_str(), node.name(), node.offset_debug());
            return false;
        }
        return true;
    }

    ValueMap dict(const pugi::xml_node& node, int depth) const {
        ValueMap map;
        pugi::xml_node child = node.first_child();
        while (child) {
            if (child.type() != pugi::node_element) {
                child = child.next_sibling();
                continue;
            }
            if (std::string_view(child.name()) != "key") {
                ENG_WARN("property list %s: <%s> at offset %td has no <key>; left out",
                         source.c_str(), child.name(), child.offset_debug());
                child = child.next_sibling();
                continue;
            }
            std::string key = text(child);
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) {
                valueNode = valueNode.next_sibling();
            }
            if (!valueNode || std::string_view(valueNode.name()) == "key") {
                ENG_WARN("property list %s: key \"%s\" at offset %td has no value; left out",
                         source.c_str(), printable(key).c_str(), child.offset_debug());
                child = valueNode;
                continue;
            }
            Value item;
            if (value(valueNode, depth + 1, &item)) map.insert_or_assign(key, std::move(item));
            child = valueNode.next_sibling();
        }
        return map;
    }
};

// The top value of a property list, or a null value (and a log line) when there is none.
Value parsePlist(const char* data, size_t size, const std::string& source) {
    pugi::xml_document document;
    pugi::xml_parse_result result =
        document.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        ENG_ERROR("cannot parse property list %s: %s at offset %td", source.c_str(),
                  result.description(), result.offset);
        return {};
    }
    pugi::xml_node top = document.document_element();
    if (std::string_view(top.name()) == "plist") {
        top =
            top.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    }
    if (!top) {
        ENG_ERROR("property list %s holds no value", source.c_str());
        return {};
    }
    Value out;
    PlistReader reader{source};
    if (!reader.value(top, 0, &out)) return {};
    return out;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Never destroyed: a worker thread may still read while the process ends.
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::setResourceRoot(const std::string& path) {
    std::string root = path;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::lock_guard lock(m_mutex);
    m_root = std::move(root);
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard lock(m_mutex);
    return m_root;
}

bool FileUtils::isSafeRelativePath(const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\\') != std::string::npos) return false;
    if (relative.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        if (relative.compare(start, slash - start, "..") == 0) return false;
        start = slash + 1;
    }
    return true;
}

std::string FileUtils::resolve(const std::string& relative) const {
    if (!isSafeRelativePath(relative)) {
        ENG_ERROR("refusing path outside the resource root: %s", printable(relative).c_str());
        return "";
    }
    std::string root = getResourceRoot();
    if (root.empty()) return relative;
    if (root == "/") return "/" + relative;
    return root + "/" + relative;
}

std::string FileUtils::fullPathForFilename(const std::string& relative) const {
    std::string path = resolve(relative);
    if (path.empty()) return "";
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return "";
    return path;
}

bool FileUtils::isFileExist(const std::string& relative) const {
    std::string path = resolve(relative);
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> FileUtils::readWhole(const std::string& relative) const {
    std::string path = resolve(relative);
    if (path.empty()) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ENG_ERROR("cannot read %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ENG_ERROR("cannot read %s: not a regular file", path.c_str());
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ENG_ERROR("cannot read %s: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& relative) const {
    return readWhole(relative);
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& relative) const {
    std::optional<std::string> bytes = readWhole(relative);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

ValueMap FileUtils::getValueMapFromString(const std::string& xml, const std::string& source) {
    Value top = parsePlist(xml.data(), xml.size(), source);
    if (top.getType() == Value::Type::Map) return std::move(top.asValueMap());
    if (!top.isNull()) ENG_ERROR("property list %s does not hold a dict", source.c_str());
    return {};
}

ValueVector FileUtils::getValueVectorFromString(const std::string& xml, const std::string& source) {
    Value top = parsePlist(xml.data(), xml.size(), source);
    if (top.getType() == Value::Type::Vector) return std::move(top.asValueVector());
    if (!top.isNull()) ENG_ERROR("property list %s does not hold an array", source.c_str());
    return {};
}

ValueMap FileUtils::getValueMapFromFile(const std::string& relative) const {
    std::optional<std::string> xml = readWhole(relative);
    if (!xml) return {};
    return getValueMapFromString(*xml, relative);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& relative) const {
    std::optional<std::string> xml = readWhole(relative);
    if (!xml) return {};
    return getValueVectorFromString(*xml, relative);
}

}  // namespace eng
