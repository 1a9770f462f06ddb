// Prop: one entry of the prop inventory, kept by PlayerProp.
#pragma once

#include <climits>

#include "engine/base/ref.h"

class Prop : public eng::Ref {
public:
    Prop() = default;

    int m_iPropId = 0;   // item number, 1 to 6
    int m_iPropNum = 0;  // how many the player owns, settings key "Item_%d"
};

// count + num, held at the ends of the int range: a gift line or a stored count near the limit
// must not wrap a stock round to a negative number.
inline int AddPropCount(int count, long long num) {
    const long long sum = static_cast<long long>(count) + num;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}
