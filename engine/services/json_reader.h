// parseJson: JSON text into a RapidJSON document, safe for any input.
//
// RapidJSON's own Document::Parse keeps its build stack in a buffer that starts out null and
// adds to that null pointer on its first push, which is undefined behaviour (clang's sanitizer
// stops on it with any array or object), and its recursive parse can be driven into the stack's
// end by deep nesting. This reader drives RapidJSON's reader in place on a copy of the text and
// builds the tree itself: the same values as Document::Parse, nesting bounded by kMaxDepth.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace eng {

struct JsonError {
    size_t offset = 0;   // byte offset in the text where the reader stopped
    std::string reason;  // a few words for a log line
};

// Replaces `document` with the value of `text`. False with *error filled when the text is not
// one whole JSON value, holds a NUL byte, or nests arrays and objects deeper than kMaxDepth;
// `document` is then null.
inline constexpr size_t kMaxJsonDepth = 64;
bool parseJson(const std::string& text, rapidjson::Document& document, JsonError* error = nullptr);

}  // namespace eng
