// SignDayManage: the table of daily sign-in rewards, read once at start-up from
// "Date/sign.json" (the first table the game loads) and looked up by day number.
//
// The file's root is an array of days: {"day": N, "prop": [{"id": ITEM, "num": COUNT}, ...]}.
// A day without "day", or a prop line without an integer "id" or "num" (or with an item number
// outside 1 to 6 or a count outside 0 to kMaxPropNum), is skipped with a log line; the rest of
// the table still loads. A missing or malformed file leaves the table empty.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "rewards/SignGift.h"

class SignDayManage : public eng::Ref {
public:
    static constexpr const char* kFile = "Date/sign.json";
    // Keeps a hand-edited table from handing out counts that would overflow the inventory.
    static constexpr int kMaxPropNum = 999;

    // The one table of the process, made on first use and never destroyed.
    static SignDayManage* getInstance();

    // Empties the table and loads it from kFile through the guarded resource read.
    void init();
    // Empties the table and loads it from JSON text; `source` names it in log lines.
    void loadFromText(const std::string& text, const std::string& source);

    // The first record in file order for `day`, or null (the table keeps it). Logs
    // "success find!" when there is one.
    SignGift* toSignGetProp(int day) const;
    size_t getDayCount() const { return m_pSignGiftArr.size(); }

private:
    SignDayManage() = default;

    static SignDayManage* s_pSignManage;

    std::vector<eng::RefPtr<SignGift>> m_pSignGiftArr;  // the days, in file order
};
