/*
 * Turns XML text into the flat node array in one left-to-right pass. parse() looks at the markup
 * under its cursor, consumes it and moves on; elements and text go through append(), which links
 * them under the innermost open element. Plain text passes through decodeText() first, CDATA does
 * not. Each error in parse() returns through fail(), which records message and offset and drops
 * the tree, so a caller sees a whole tree or none. Afterwards firstChildElement() and
 * nextSiblingElement() walk the links and step over text nodes.
 */
#include "engine/services/xml_document.h"

#include <cstdint>
#include <cstdlib>

namespace eng {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Names end at whitespace or markup; anything else (letters of any script too) belongs to them.
bool isNameChar(char c) {
    return !isSpace(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' &&
           c != '&' && c != '\0';
}

// The code's size picks one to four bytes: the lead byte carries the top bits, each later byte six
// more. U+20AC takes the third branch and gives E2 82 AC. The caller has already refused
// surrogates and anything above 0x10FFFF, so four bytes are enough.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Text with its character references replaced. A reference we do not know stays as it is
// written; a numeric one that names no character is refused (false).
bool decodeText(std::string_view raw, std::string& out) {
    out.clear();
    // A replaced reference is always shorter than its spelling (&lt; is four bytes for one), so
    // the raw size is enough room.
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const size_t end = raw.find(';', i);
        // With no ';' within 12 bytes the '&' counts as plain text. Only the '&' is consumed, so
        // the scan goes on right behind it and still finds a real reference further along.
        if (end == std::string_view::npos || end - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            // strtoul needs a terminating NUL, which a string_view into the middle of the text
            // does not have, hence the copy.
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // Zero, surrogate halves and values above 0x10FFFF are refused, as is "&#x;", which
            // leaves no digits. False here makes parse() reject the whole document.
            if (digits.empty() || *stop != '\0' || code == 0 || code > 0x10FFFF ||
                (code >= 0xD800 && code <= 0xDFFF))
                return false;
            appendUtf8(out, static_cast<uint32_t>(code));
        } else {
            out.append(raw.substr(i, end - i + 1));
        }
        i = end;
    }
    return true;
}

}  // namespace

// Returns false so that parse() can report and leave in one statement. The offset comes by value,
// so it may be read from a node that is cleared here.
bool XmlDocument::fail(const char* what, size_t offset) {
    m_error = what;
    m_errorOffset = offset;
    m_root = kNone;
    m_nodes.clear();
    m_lastChild.clear();
    return false;
}

// The parent must be kNone or an existing index. m_nodes and m_lastChild grow together, one entry
// per node. Indices stay valid as the array grows, but a Node reference held across a call may
// dangle.
int XmlDocument::append(Node node, int parent) {
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back(std::move(node));
    m_lastChild.push_back(kNone);
    if (parent != kNone) {
        int& last = m_lastChild[static_cast<size_t>(parent)];
        // The first child is hooked to the parent, later ones to the previous child. If nodes 1
        // and 4 are added under 0, then 0.firstChild is 1 and 1.nextSibling is 4, which keeps
        // document order.
        if (last == kNone)
            m_nodes[static_cast<size_t>(parent)].firstChild = index;
        else
            m_nodes[static_cast<size_t>(last)].nextSibling = index;
        last = index;
    }
    return index;
}

bool XmlDocument::parse(std::string_view xml) {
    m_nodes.clear();
    m_lastChild.clear();
    m_root = kNone;
    m_error.clear();
    m_errorOffset = 0;

    std::vector<int> open;  // elements whose end tag is still to come, innermost last
    const size_t n = xml.size();
    // A UTF-8 byte order mark is skipped, yet offsets still count from the start of the input,
    // mark included.
    size_t at = xml.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (at < n) {
        if (xml[at] != '<') {
            // With no further '<', find() gives npos, the largest size_t, and min() turns it into
            // the end of the input.
            const size_t end = std::min(xml.find('<', at), n);
            const std::string_view raw = xml.substr(at, end - at);
            if (open.empty()) {
                for (char c : raw)
                    if (!isSpace(c)) return fail("text outside the root element", at);
            } else {
                // Each run of text makes its own node, so "a<!--x-->b" leaves two text siblings,
                // "a" and "b". A reader that wants the whole text has to join them.
                Node text;
                text.kind = Node::Kind::Text;
                text.offset = at;
                if (!decodeText(raw, text.text)) return fail("bad character reference", at);
                append(std::move(text), open.back());
            }
            at = end;
            continue;
        }
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<?")) {
            // Searching from behind "<?" keeps the '?' of "<?>" from serving as part of the
            // closing "?>" too. The comment branch skips its four opening characters for the same
            // reason.
            const size_t end = xml.find("?>", at + 2);
            if (end == std::string_view::npos)
                return fail("unterminated processing instruction", at);
            at = end + 2;
        } else if (rest.starts_with("<!--")) {
            const size_t end = xml.find("-->", at + 4);
            if (end == std::string_view::npos) return fail("unterminated comment", at);
            at = end + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            if (open.empty()) return fail("CDATA outside the root element", at);
            const size_t end = xml.find("]]>", at + 9);
            if (end == std::string_view::npos) return fail("unterminated CDATA section", at);
            Node text;
            text.kind = Node::Kind::Text;
            text.offset = at;
            // CDATA is copied undecoded: "&amp;" inside it stays five characters.
            text.text = std::string(xml.substr(at + 9, end - at - 9));
            append(std::move(text), open.back());
            at = end + 3;
        } else if (rest.starts_with("<!")) {
            // A DOCTYPE: skip to its closing '>', over quoted strings and an internal subset.
            if (m_root != kNone) return fail("declaration after the root element", at);
            // In <!DOCTYPE a [<!ENTITY b "]>">]> the quotes hide the first "]>", the next '>' is
            // passed because brackets is still 1, and the last ']' brings it to 0 so that the
            // final '>' ends the scan. Entities declared there are not stored, so &b; later stays
            // as written.
            size_t i = at + 2;
            int brackets = 0;
            char quote = 0;
            for (; i < n; ++i) {
                const char c = xml[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++brackets;
                } else if (c == ']') {
                    --brackets;
                } else if (c == '>' && brackets <= 0) {
                    break;
                }
            }
            if (i >= n) return fail("unterminated declaration", at);
            at = i + 1;
        } else if (rest.starts_with("</")) {
            size_t i = at + 2;
            while (i < n && isNameChar(xml[i])) ++i;
            const std::string_view name = xml.substr(at + 2, i - at - 2);
            while (i < n && isSpace(xml[i])) ++i;
            if (i >= n || xml[i] != '>') return fail("malformed end tag", at);
            if (open.empty()) return fail("end tag without a start tag", at);
            // Only the innermost open element may be closed, so <a><b></a> fails at </a>. The
            // check for an empty stack must come first, since back() needs an entry.
            if (name != m_nodes[static_cast<size_t>(open.back())].name)
                return fail("end tag does not match the open element", at);
            open.pop_back();
            at = i + 1;
        } else {
            size_t i = at + 1;
            while (i < n && isNameChar(xml[i])) ++i;
            if (i == at + 1) return fail("malformed start tag", at);
            if (open.empty() && m_root != kNone) return fail("a second root element", at);
            Node element;
            element.offset = at;
            element.name = std::string(xml.substr(at + 1, i - at - 1));
            // Attributes are checked for form and dropped: no reader of ours needs them.
            bool closed = false;
            for (;;) {
                while (i < n && isSpace(xml[i])) ++i;
                if (i >= n) return fail("unterminated start tag", at);
                if (xml[i] == '>') {
                    ++i;
                    break;
                }
                if (xml[i] == '/') {
                    if (i + 1 >= n || xml[i + 1] != '>') return fail("malformed start tag", at);
                    i += 2;
                    closed = true;
                    break;
                }
                const size_t nameStart = i;
                while (i < n && isNameChar(xml[i])) ++i;
                if (i == nameStart) return fail("malformed attribute", i);
                while (i < n && isSpace(xml[i])) ++i;
                if (i >= n || xml[i] != '=') return fail("attribute without a value", nameStart);
                ++i;
                while (i < n && isSpace(xml[i])) ++i;
                if (i >= n || (xml[i] != '"' && xml[i] != '\''))
                    return fail("unquoted attribute value", i);
                // The value ends at the same quote character that opened it, so "it's" in double
                // quotes is one value.
                const size_t close = xml.find(xml[i], i + 1);
                if (close == std::string_view::npos) return fail("unterminated attribute value", i);
                if (xml.substr(i + 1, close - i - 1).find('<') != std::string_view::npos)
                    return fail("'<' in an attribute value", i);
                i = close + 1;
            }
            // The parent is read before the element itself goes on the stack. A self-closed
            // element never goes on it, so what follows becomes its sibling, not its child.
            const int index = append(std::move(element), open.empty() ? kNone : open.back());
            if (open.empty()) m_root = index;
            if (!closed) open.push_back(index);
            at = i;
        }
    }
    // Names the innermost unclosed element: <a><b> reports offset 3, where <b> starts.
    if (!open.empty())
        return fail("element is not closed", m_nodes[static_cast<size_t>(open.back())].offset);
    if (m_root == kNone) return fail("no root element", n);
    return true;
}

// The index must belong to a node of the current tree; node() does not check it, so kNone must not
// be passed in.
int XmlDocument::firstChildElement(int index) const {
    int child = node(index).firstChild;
    while (child != kNone && node(child).kind != Node::Kind::Element)
        child = node(child).nextSibling;
    return child;
}

int XmlDocument::nextSiblingElement(int index) const {
    int next = node(index).nextSibling;
    while (next != kNone && node(next).kind != Node::Kind::Element) next = node(next).nextSibling;
    return next;
}

}  // namespace eng
