// SignGift: the reward of one day of the seven-day sign-in cycle, its prop lines in file order.
#pragma once

#include <vector>

#include "engine/base/ref.h"
#include "rewards/SignProp.h"

class SignGift : public eng::Ref {
public:
    using PropArray = std::vector<eng::RefPtr<SignProp>>;

    SignGift() = default;
    explicit SignGift(int day) : m_iDay(day) {}

    // Appends a prop line; the record keeps it.
    void addSignProp(SignProp* line);
    // A new array holding the same lines (not copies of them), in file order.
    PropArray getProp() const { return m_pSignPropArr; }

    int m_iDay = 0;  // day number in the cycle, 1 to 7

private:
    PropArray m_pSignPropArr;  // the prop lines, in file order
};
