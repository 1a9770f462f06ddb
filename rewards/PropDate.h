// PropDate: one prop line of a gift (which item, how many), kept by its GiftDate.
#pragma once

#include "engine/base/ref.h"

class PropDate : public eng::Ref {
public:
    PropDate() = default;

    int m_iPropId = 0;   // item number, 1 to 6
    int m_iPropNum = 0;  // how many of that item the gift gives
};
