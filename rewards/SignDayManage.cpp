/*
 * Turns a JSON table of daily rewards into a list in memory and finds a day's record by linear
 * search. init reads the resource text and passes it to loadFromText, which empties the list and
 * then appends one record for each usable element, so a lookup before a successful load returns
 * null. Bad input is dropped at the smallest level that holds it: a prop line, a day or the whole
 * table. The list owns its records, so a caller that keeps a found pointer across a reload needs
 * its own reference.
 */
#include "rewards/SignDayManage.h"

#include <rapidjson/document.h>

#include "engine/base/log.h"
#include "engine/services/file_utils.h"
#include "engine/services/json_reader.h"

SignDayManage* SignDayManage::s_pSignManage = nullptr;

namespace {

constexpr int kFirstItem = 1;
constexpr int kLastItem = 6;

// The integer member `name` of `object` when it is there and fits an int.
bool readInt(const rapidjson::Value& object, const char* name, int* out) {
    // Callers must have checked IsObject, which FindMember requires. IsInt turns away 2.0, "2" and
    // numbers beyond 32 bits, and *out then keeps its old value.
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsInt()) return false;
    *out = member->value.GetInt();
    return true;
}

}  // namespace

SignDayManage* SignDayManage::getInstance() {
    if (!s_pSignManage) s_pSignManage = new SignDayManage();
    return s_pSignManage;
}

void SignDayManage::init() {
    // Cleared here too, because loadFromText is not reached when the read yields no text and a
    // failed reload would otherwise keep the old days.
    m_pSignGiftArr.clear();
    // A missing or unreadable file is logged by the read itself.
    std::optional<std::string> text =
        eng::FileUtils::getInstance()->readResource(kFile, eng::FileKind::Table);
    if (text) loadFromText(*text, kFile);
}

void SignDayManage::loadFromText(const std::string& text, const std::string& source) {
    m_pSignGiftArr.clear();
    rapidjson::Document doc;
    eng::JsonError error;
    if (!eng::parseJson(text, doc, &error)) {
        ENG_WARN("%s: not JSON (offset %zu: %s); no sign-in rewards", source.c_str(), error.offset,
                 error.reason.c_str());
        return;
    }
    if (!doc.IsArray()) {
        ENG_WARN("%s: the root is not an array; no sign-in rewards", source.c_str());
        return;
    }
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const rapidjson::Value& element = doc[i];
        int day = 0;
        if (!element.IsObject() || !readInt(element, "day", &day)) {
            ENG_WARN("%s: element %u has no integer \"day\"; skipped", source.c_str(), i);
            continue;
        }
        eng::RefPtr<SignGift> gift(new SignGift(day));
        gift->release();  // the RefPtr holds the only reference
        ENG_LOG("day:%d", day);
        auto props = element.FindMember("prop");
        // A day without "prop" passes silently and one with a wrong type is logged, but both are
        // still appended below with no lines, so a lookup finds them.
        if (props != element.MemberEnd() && props->value.IsArray()) {
            const rapidjson::Value& lines = props->value;
            for (rapidjson::SizeType j = 0; j < lines.Size(); ++j) {
                int id = 0, num = 0;
                if (!lines[j].IsObject() || !readInt(lines[j], "id", &id) ||
                    !readInt(lines[j], "num", &num)) {
                    ENG_WARN(
                        "%s: day %d: prop line %u lacks an integer \"id\" or \"num\"; "
                        "skipped",
                        source.c_str(), day, j);
                    continue;
                }
                // Item 6 x 999 passes, while item 7 or a count of 1000 is dropped; a count of 0 is
                // kept.
                if (id < kFirstItem || id > kLastItem || num < 0 || num > kMaxPropNum) {
                    ENG_WARN("%s: day %d: prop line %u (item %d x %d) is out of range; skipped",
                             source.c_str(), day, j, id, num);
                    continue;
                }
                // The release must follow addSignProp: by then the gift holds the line, and
                // releasing earlier would destroy it.
                auto* line = new SignProp(id, num);
                gift->addSignProp(line);
                line->release();
            }
        } else if (props != element.MemberEnd()) {
            ENG_WARN("%s: day %d: \"prop\" is not an array; the day gives nothing", source.c_str(),
                     day);
        }
        m_pSignGiftArr.push_back(std::move(gift));
    }
}

SignGift* SignDayManage::toSignGetProp(int day) const {
    for (const eng::RefPtr<SignGift>& gift : m_pSignGiftArr) {
        // For days 1, 2, 2 in the file, a search for 2 returns the second record and never reaches
        // the third.
        if (gift->m_iDay == day) {
            ENG_LOG("success find!");
            return gift.get();
        }
    }
    return nullptr;
}
