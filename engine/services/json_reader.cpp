#include "engine/services/json_reader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <vector>

namespace eng {

namespace {

using rapidjson::SizeType;
using rapidjson::Value;

// Receives the reader's events and builds the tree in the document's allocator. Its stack of
// open arrays and objects is a std::vector; each frame keeps the key under which the container
// goes into its parent.
class TreeBuilder {
public:
    explicit TreeBuilder(rapidjson::Document::AllocatorType& allocator) : m_allocator(allocator) {}

    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    bool Int(int i) { return add(Value(i)); }
    bool Uint(unsigned u) { return add(Value(u)); }
    bool Int64(int64_t i) { return add(Value(i)); }
    bool Uint64(uint64_t u) { return add(Value(u)); }
    bool Double(double d) { return add(Value(d)); }
    bool RawNumber(const char*, SizeType, bool) { return false; }  // not asked for
    bool String(const char* s, SizeType length, bool) { return add(Value(s, length, m_allocator)); }
    bool Key(const char* s, SizeType length, bool) {
        m_frames.back().key.SetString(s, length, m_allocator);
        return true;
    }
    bool StartObject() { return open(rapidjson::kObjectType); }
    bool EndObject(SizeType) { return close(); }
    bool StartArray() { return open(rapidjson::kArrayType); }
    bool EndArray(SizeType) { return close(); }

    bool tooDeep() const { return m_tooDeep; }
    Value& root() { return m_root; }

private:
    struct Frame {
        Value container;
        Value keyInParent;  // the key this container goes under when its parent is an object
        Value key;          // the key of the next member, while this is an object
    };

    bool add(Value&& value) {
        if (m_frames.empty()) {
            m_root = std::move(value);
            return true;
        }
        Frame& top = m_frames.back();
        if (top.container.IsArray())
            top.container.PushBack(value, m_allocator);
        else
            top.container.AddMember(top.key, value, m_allocator);
        return true;
    }
    bool open(rapidjson::Type type) {
        if (m_frames.size() >= kMaxJsonDepth) {
            m_tooDeep = true;
            return false;  // the reader stops here, before it recurses any deeper
        }
        Frame frame;
        frame.container = Value(type);
        if (!m_frames.empty() && m_frames.back().container.IsObject())
            frame.keyInParent = m_frames.back().key;  // moves the pending key
        m_frames.push_back(std::move(frame));
        return true;
    }
    bool close() {
        Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        if (m_frames.empty()) {
            m_root = frame.container;
            return true;
        }
        Frame& top = m_frames.back();
        if (top.container.IsArray())
            top.container.PushBack(frame.container, m_allocator);
        else
            top.container.AddMember(frame.keyInParent, frame.container, m_allocator);
        return true;
    }

    rapidjson::Document::AllocatorType& m_allocator;
    std::vector<Frame> m_frames;
    Value m_root;
    bool m_tooDeep = false;
};

bool fail(rapidjson::Document& document, JsonError* error, size_t offset, std::string reason) {
    document.SetNull();
    if (error) *error = JsonError{offset, std::move(reason)};
    return false;
}

}  // namespace

bool parseJson(const std::string& text, rapidjson::Document& document, JsonError* error) {
    document.SetNull();
    // In place, the reader needs no buffer of its own for strings (the other place the null
    // pointer is added to); it stops at a NUL, so a text holding one is refused whole.
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        return fail(document, error, static_cast<const char*>(nul) - text.data(),
                    "a NUL byte in the text");
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidjson::InsituStringStream stream(buffer.data());
    TreeBuilder builder(document.GetAllocator());
    rapidjson::Reader reader;
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseInsituFlag>(stream, builder);
    if (builder.tooDeep())
        return fail(document, error, result.Offset(),
                    "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (result.IsError())
        return fail(document, error, result.Offset(), rapidjson::GetParseError_En(result.Code()));
    static_cast<Value&>(document) = builder.root();  // moves the tree in
    return true;
}

}  // namespace eng
