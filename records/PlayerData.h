// PlayerData: the player's long-lived progress, loaded from the settings store at start-up.
#pragma once

#include "engine/base/ref.h"

class PlayerData : public eng::Ref {
public:
    // The one progress store of the process, made on first use and never destroyed.
    static PlayerData* getInstance();

    // Loads the stored progress into memory; start-up calls it once.
    void init();
    // The best score of the classic mode.
    int getScore() const { return m_iMaxScore; }

private:
    PlayerData() = default;

    static PlayerData* s_pPlayerdata;

    int m_iMaxScore = 0;  // best classic score, settings key "Max_Score"; read by init
};
