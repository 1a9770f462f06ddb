// XmlDocument: a small non-validating XML reader, enough for the game's property lists.
//
// It reads elements (with their attributes skipped), text, CDATA sections and the five named
// and the numeric character references; the XML declaration, processing instructions,
// comments and a DOCTYPE (with an internal subset) are passed over. The tree is kept in one
// flat array linked by index, so neither parsing nor freeing recurses: a file nested a hundred
// thousand deep costs memory, never the stack. Whitespace between elements is kept as text
// nodes; readers skip what they do not want.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class XmlDocument {
public:
    static constexpr int kNone = -1;

    struct Node {
        enum class Kind { Element, Text };
        Kind kind = Kind::Element;
        std::string name;   // element name; empty for text
        std::string text;   // decoded text; empty for elements
        size_t offset = 0;  // byte offset of the element's '<' or of the text's first byte
        int firstChild = kNone;
        int nextSibling = kNone;
    };

    // Reads the whole document; false, with error() and errorOffset() set, when it is not
    // well-formed (an unclosed or mismatched element, no root element, text outside it...).
    bool parse(std::string_view xml);

    // The document element, or kNone before a successful parse.
    int root() const { return m_root; }
    const Node& node(int index) const { return m_nodes[static_cast<size_t>(index)]; }
    // The first element among `index`'s children (or its next siblings), kNone when none.
    int firstChildElement(int index) const;
    int nextSiblingElement(int index) const;

    const std::string& error() const { return m_error; }
    size_t errorOffset() const { return m_errorOffset; }

private:
    bool fail(const char* what, size_t offset);
    int append(Node node, int parent);

    std::vector<Node> m_nodes;
    std::vector<int> m_lastChild;  // per node, its last child so far (appending is O(1))
    int m_root = kNone;
    std::string m_error;
    size_t m_errorOffset = 0;
};

}  // namespace eng
