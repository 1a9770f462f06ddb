// libFuzzer: the JSON table readers, on the text their files would hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "levels/CLevelTask.h"
#include "rewards/GiftManage.h"
#include "rewards/SignDayManage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    const std::string json(reinterpret_cast<const char*>(data), size);
    long sum = 0;

    SignDayManage* sign = SignDayManage::getInstance();
    sign->loadFromText(json, "fuzz-sign.json");
    // Walk every day the way the daily reward does.
    for (int day = 0; day <= 8; ++day)
        if (SignGift* gift = sign->toSignGetProp(day))
            for (const auto& line : gift->getProp()) sum += line->m_iPropId + line->m_iPropNum;

    // Every field of every level record, as the play field, the clock and the end screen read
    // them.
    for (const eng::RefPtr<CurTask>& task : CLevelTask::TasksFromText(json, "fuzz-task.json"))
        sum += task->m_iLevel + task->m_iOneStar + task->m_iTwoStar + task->m_iThreeStar +
               task->m_iBombNum + long(task->m_fTime) + long(task->m_fSpeed * 1000.f);

    for (const eng::RefPtr<GiftDate>& gift : GiftManage::GiftsFromText(json, "fuzz-gift.json")) {
        sum += gift->m_iGiftId + long(gift->m_sName.size());
        for (const eng::RefPtr<PropDate>& line : gift->getProp())
            sum += line->m_iPropId + line->m_iPropNum;
    }
    return sum == -1 ? 1 : 0;
}
