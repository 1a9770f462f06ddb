// libFuzzer: the preload list as the loading layer reads it: the property list, its "File_%d"
// entries, and the sheet and frame-list names made from each entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/services/file_utils.h"
#include "loading/CGameLoading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const eng::ValueMap list = eng::FileUtils::getValueMapFromString(xml, "fuzz-GameDate.xml");
    size_t sum = 0;
    for (const auto& entry : CGameLoading::EntriesOf(list, "fuzz-GameDate.xml")) {
        if (!entry) continue;
        if (CGameLoading::IsSheet(*entry)) {
            const std::string image = CGameLoading::SheetImage(*entry);
            sum += image.size() + CGameLoading::FrameList(image).size();
        } else {
            sum += CGameLoading::FrameList(*entry).size();
        }
    }
    return sum == size_t(-1) ? 1 : 0;
}
