// The XML reader under the property lists: what it keeps of a document, and that malformed text
// fails with the place where it goes wrong.
#include <gtest/gtest.h>

#include <string>

#include "engine/services/xml_document.h"

namespace {

using eng::XmlDocument;

// The element tree as compact text: <name>text...</name>, whitespace-only text left out.
std::string shape(const XmlDocument& doc, int node) {
    const XmlDocument::Node& n = doc.node(node);
    // Indentation between tags gives an empty string here, while text with any other character is
    // quoted whole, so the space at the end of '<raw> & ' still shows.
    if (n.kind == XmlDocument::Node::Kind::Text)
        return n.text.find_first_not_of(" \t\r\n") == std::string::npos ? "" : "'" + n.text + "'";
    std::string out = "<" + n.name + ">";
    // An element without children skips the loop and still gets both tags, so <true/> reads as
    // <true></true>.
    for (int child = n.firstChild; child != XmlDocument::kNone; child = doc.node(child).nextSibling)
        out += shape(doc, child);
    return out + "</" + n.name + ">";
}

TEST(XmlDocument, KeepsElementsAndDecodedTextAndSkipsTheRest) {
    // The quoted '>' in the entity must not end the DOCTYPE early, nor the <dict> inside the
    // comment open an element. &#65; and &#x42; decode to A and B, while &unknown; stays as
    // written.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\" [ <!ENTITY a 'b>'> ]>\n"
        "<!-- a comment before -->\n"
        "<plist version='1.0' empty=\"\">\n"
        "  <dict><key>a &amp; b</key><string>&lt;&#65;&#x42;&gt;&quot;&apos;&unknown;</string>\n"
        "  <!-- inside <dict> -->"
        "  <key>c</key><string><![CDATA[<raw> & ]]></string><true/><x  />\n"
        "  </dict >\n"
        "</plist>\n<?after it?>\n";
    XmlDocument doc;
    ASSERT_TRUE(doc.parse(xml)) << doc.error() << " at " << doc.errorOffset();
    EXPECT_EQ(shape(doc, doc.root()),
              "<plist><dict><key>'a & b'</key><string>'<AB>\"'&unknown;'</string>"
              "<key>'c'</key><string>'<raw> & '</string><true></true><x></x></dict></plist>");
    const int dict = doc.firstChildElement(doc.root());
    EXPECT_EQ(doc.node(dict).name, "dict");
    // The offset counts bytes of the text as passed in, byte order mark included, so it can index
    // xml directly.
    EXPECT_EQ(xml.substr(doc.node(dict).offset, 6), "<dict>");
    EXPECT_EQ(doc.node(doc.nextSiblingElement(doc.firstChildElement(dict))).name, "string");
}

struct Malformed {
    const char* what;
    const char* xml;
    // For a bad construct this is its first byte: in <a><b></a></b> the wrong end tag starts at 6.
    // An element left open is reported at its own start, and a missing root at the end of the
    // text, 8 for the lone comment.
    size_t offset;  // where the reader says it went wrong
};

TEST(XmlDocument, MalformedTextFailsWithItsOffset) {
    const Malformed cases[] = {
        {"nothing", "", 0},
        {"only a comment", "<!-- -->", 8},
        {"text before the root", "hi <a/>", 0},
        {"text after the root", "<a/> hi", 4},
        {"two roots", "<a/><b/>", 4},
        {"unclosed", "<a><b></b>", 0},
        {"mismatched", "<a><b></a></b>", 6},
        {"stray end tag", "<a/></a>", 4},
        {"unterminated comment", "<a><!-- </a>", 3},
        {"unterminated CDATA", "<a><![CDATA[x</a>", 3},
        {"unquoted attribute", "<a b=c/>", 5},
        {"attribute without value", "<a b/>", 3},
        {"unterminated tag", "<a b='1'", 0},
        {"bad character reference", "<a>&#xD800;</a>", 3},
        {"empty name", "< a/>", 0},
    };
    for (const Malformed& c : cases) {
        XmlDocument doc;
        EXPECT_FALSE(doc.parse(c.xml)) << c.what;
        EXPECT_EQ(doc.errorOffset(), c.offset) << c.what << ": " << doc.error();
        EXPECT_FALSE(doc.error().empty()) << c.what;
        // A failed parse leaves no root, even when elements were read before the error, so half a
        // tree cannot be walked.
        EXPECT_EQ(doc.root(), XmlDocument::kNone) << c.what;
    }
}

}  // namespace
