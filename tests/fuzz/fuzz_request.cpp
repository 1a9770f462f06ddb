// libFuzzer: the time service's request reader. Whatever the bytes, the outcome is one of the
// statuses it may answer, a whole request never reaches past the bytes, and the bytes arriving
// in two parts (cut where the first byte says) reach the outcome they reach in one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/timed/request_parser.h"

using pelmora::RequestParser;

namespace {

void checkAlone(const RequestParser::Outcome& outcome, size_t size) {
    switch (outcome.state) {
        case RequestParser::State::Complete:
            if (outcome.consumed == 0 || outcome.consumed > size) std::abort();
            break;
        case RequestParser::State::Incomplete:
            if (size > RequestParser::kMaxRequestBytes) std::abort();
            break;
        case RequestParser::State::Refused:
            switch (outcome.status) {
                case 400:
                case 413:
                case 431:
                case 501:
                case 505:
                    break;
                default:
                    std::abort();
            }
            break;
    }
}

bool same(const RequestParser::Outcome& a, const RequestParser::Outcome& b) {
    return a.state == b.state && a.consumed == b.consumed && a.status == b.status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RequestParser whole;
    const RequestParser::Outcome all = whole.parse(bytes);
    checkAlone(all, size);
    if (size < 2) return 0;
    const size_t cut = 1 + data[0] % (size - 1);
    RequestParser split;
    const RequestParser::Outcome first = split.parse(bytes.substr(0, cut));
    checkAlone(first, cut);
    // A request complete or refused in the first part is the same request in the whole.
    if (first.state != RequestParser::State::Incomplete) {
        if (!same(first, all)) std::abort();
        return 0;
    }
    if (!same(split.parse(bytes), all)) std::abort();
    return 0;
}
