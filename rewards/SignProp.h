// SignProp: one prop line of a day's sign-in reward (item number and count).
#pragma once

#include "engine/base/ref.h"

class SignProp : public eng::Ref {
public:
    SignProp() = default;
    SignProp(int id, int num) : m_iPropId(id), m_iPropNum(num) {}

    int m_iPropId = 0;   // item number, 1 to 6
    int m_iPropNum = 0;  // how many of that item the reward gives
};
