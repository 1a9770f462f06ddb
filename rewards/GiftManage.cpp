/*
 * Turns the gift table's JSON into a list of gifts and adds a chosen gift's props to the player's
 * inventory. initialize() has to run before a grant can find anything: it reads the file and keeps
 * what GiftsFromText makes of it. GrantGift looks the number up in that list, raises the counts in
 * memory and in the settings, and then posts its notifications, which go out even when no gift was
 * found.
 */
#include "rewards/GiftManage.h"

#include "engine/base/log.h"
#include "engine/services/file_utils.h"
#include "engine/services/json_table.h"
#include "engine/services/notification_center.h"
#include "engine/services/settings_store.h"
#include "records/PlayerProp.h"

namespace {
const char* const kGiftFile = "Date/gift.json";
constexpr int kFirstGift = 1;
constexpr int kLastOfferGift = 4;  // gifts 1 to 4 are the gift offers' bundles
constexpr int kLastGift = 10;      // gifts 5 to 10 stand for items 1 to 6
}  // namespace

GiftManage* GiftManage::s_pGiftMgr = nullptr;

GiftManage* GiftManage::getInstance() {
    if (!s_pGiftMgr) s_pGiftMgr = new GiftManage();
    return s_pGiftMgr;
}

void GiftManage::ResetInstance() {
    if (s_pGiftMgr) s_pGiftMgr->release();
    s_pGiftMgr = nullptr;
}

// --- Loading ---

void GiftManage::initialize() {
    m_pGiftArr.clear();
    // The guarded read logs why a file cannot be read; the catalogue's own line follows.
    std::optional<std::string> text =
        eng::FileUtils::getInstance()->readResource(kGiftFile, eng::FileKind::Table);
    if (!text) {
        ENG_ERROR("this json data error!");
        return;
    }
    m_pGiftArr = GiftsFromText(*text, kGiftFile);
}

std::vector<eng::RefPtr<GiftDate>> GiftManage::GiftsFromText(const std::string& text,
                                                             const std::string& source) {
    std::vector<eng::RefPtr<GiftDate>> gifts;
    rapidjson::Document document;
    if (!eng::parseJsonTable(document, text, source, "this json data error!")) return gifts;

    for (rapidjson::SizeType i = 0; i < document.Size(); ++i) {
        eng::JsonRecordReader element(document[i], source, "gift", i);
        eng::RefPtr<GiftDate> gift = eng::makeRef<GiftDate>();
        gift->m_iGiftId = element.readInt("id");
        gift->m_sName = element.readString("name");
        if (!element.ok()) continue;
        ENG_DEBUG("ID:%d", gift->m_iGiftId);
        // has() comes first because rapidjson's operator[] asserts on a member that is not there.
        if (element.has("prop")) {
            const rapidjson::Value& lines = document[i]["prop"];
            if (!lines.IsArray()) {
                ENG_WARN("%s: gift %u: \"prop\" is not an array; the gift gives nothing",
                         eng::printable(source).c_str(), i);
            } else {
                for (rapidjson::SizeType j = 0; j < lines.Size(); ++j) {
                    const std::string where = source + ", gift " + std::to_string(i);
                    eng::JsonRecordReader line(lines[j], where, "prop line", j);
                    eng::RefPtr<PropDate> prop = eng::makeRef<PropDate>();
                    prop->m_iPropId = line.readInt("id");
                    prop->m_iPropNum = line.readInt("num");
                    if (line.ok()) gift->addProp(prop.get());
                }
            }
        }
        // A gift whose "prop" is missing or no array gets here too, so its number is still found
        // and a grant of it adds nothing. Numbers are not checked for duplicates; the lookup takes
        // the first.
        gifts.push_back(gift);
    }
    return gifts;
}

GiftDate* GiftManage::getGiftToId(int id) const {
    for (const eng::RefPtr<GiftDate>& gift : m_pGiftArr)
        if (gift->m_iGiftId == id) return gift.get();
    ENG_LOG("no this gift");
    return nullptr;
}

// --- Granting ---

void GiftManage::GrantGift(int giftId) {
    if (giftId >= kFirstGift && giftId <= kLastGift) {
        if (const GiftDate* gift = getInstance()->getGiftToId(giftId)) {
            // One transaction for the whole gift: a crash leaves all its counts or none.
            eng::SettingsBatch batch;
            eng::SettingsStore* store = eng::SettingsStore::getInstance();
            // The vector is a copy but its elements are references, so the loop below changes the
            // Prop objects themselves.
            const std::vector<eng::RefPtr<Prop>> stock = PlayerProp::getInstance()->getPlayerProp();
            for (const eng::RefPtr<PropDate>& line : gift->m_pGiftPropArr) {
                for (const eng::RefPtr<Prop>& entry : stock) {
                    // Two lines for one item add up, since the second starts from the count the
                    // first left. A line for an item that is not in the stock gives nothing.
                    if (entry->m_iPropId != line->m_iPropId) continue;
                    entry->m_iPropNum = AddPropCount(entry->m_iPropNum, line->m_iPropNum);
                    ENG_LOG("get prop%d:%d", entry->m_iPropId, line->m_iPropNum);
                    store->setIntegerForKey(PlayerProp::PropKey(entry->m_iPropId),
                                            entry->m_iPropNum);
                }
            }
        }
    }
    // The batch ended with the block above, so observers run after it. Gift 7, the store's item 3,
    // posts only "GameMain"; gift 4 posts both.
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    if (giftId >= kFirstGift && giftId <= kLastOfferGift) center->postNotification("AdvLayer");
    center->postNotification("GameMain");
}
