/*
 * Adds prop lines to the reward in call order, skipping null.
 */
#include "rewards/SignGift.h"

void SignGift::addSignProp(SignProp* line) {
    if (line) m_pSignPropArr.emplace_back(line);
}
