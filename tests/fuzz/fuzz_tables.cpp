// libFuzzer: the JSON table readers, on the text their files would hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "rewards/SignDayManage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    const std::string json(reinterpret_cast<const char*>(data), size);

    SignDayManage* sign = SignDayManage::getInstance();
    sign->loadFromText(json, "fuzz-sign.json");
    // Walk every day the way the daily reward does.
    long sum = 0;
    for (int day = 0; day <= 8; ++day)
        if (SignGift* gift = sign->toSignGetProp(day))
            for (const auto& line : gift->getProp()) sum += line->m_iPropId + line->m_iPropNum;
    return sum == -1 ? 1 : 0;
}
