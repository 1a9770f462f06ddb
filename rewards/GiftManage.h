// GiftManage: the gift catalogue, read once at start-up from "Date/gift.json", and the
// operation that grants a gift to the player.
//
// The file is an array of gifts {"id": int, "name": string, "prop": [{"id": int, "num": int}]};
// "prop" may be left out (the gift gives nothing). A gift without a valid "id" or "name", or a
// prop line without a valid "id" or "num", is skipped with a log line naming its index and the
// member. A file that is missing or not JSON leaves the catalogue empty ("this json data
// error!"); a root that is not an array too, quietly.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "rewards/GiftDate.h"

class GiftManage : public eng::Ref {
public:
    // The one catalogue of the process, made on first use and never destroyed.
    static GiftManage* getInstance();
    // Forgets the instance, so that the next getInstance() starts from nothing (tests start
    // each case fresh; the game never calls it).
    static void ResetInstance();

    // Empties the catalogue and loads it from "Date/gift.json"; start-up calls it once.
    void initialize();
    // The gifts of a catalogue's text, in file order; `source` names it in log lines. Empty
    // when the text is not JSON ("this json data error!") or its root is not an array.
    static std::vector<eng::RefPtr<GiftDate>> GiftsFromText(const std::string& text,
                                                            const std::string& source);

    // The first gift in file order numbered `id`; null, with "no this gift" in the log, when
    // there is none. The catalogue keeps it.
    GiftDate* getGiftToId(int id) const;

    // Gives gift giftId to the player: for gifts 1 to 10, its props are added to the inventory
    // and the new counts stored together, in one settings batch. Then it tells the open
    // screens: "AdvLayer" for the gifts of the gift offers (1 to 4) so that they close, and
    // always "GameMain", last, so that a paused game goes on and the item bar refreshes.
    static void GrantGift(int giftId);

private:
    GiftManage() = default;

    static GiftManage* s_pGiftMgr;

    std::vector<eng::RefPtr<GiftDate>> m_pGiftArr;  // the gifts in file order
};
