// GiftDate: one gift of the catalogue, a numbered bundle of prop lines.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "rewards/PropDate.h"

class GiftDate : public eng::Ref {
public:
    GiftDate() = default;

    // Appends a prop line (used while loading).
    void addProp(PropDate* line) { m_pGiftPropArr.emplace_back(line); }
    // A new array holding the same lines, in file order.
    std::vector<eng::RefPtr<PropDate>> getProp() const { return m_pGiftPropArr; }

    std::string m_sName;  // the gift's name from the file; the game never shows it
    int m_iGiftId = 0;    // gift number, the lookup key
    std::vector<eng::RefPtr<PropDate>> m_pGiftPropArr;  // the prop lines in file order
};
