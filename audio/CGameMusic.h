// CGameMusic: the one place where the game makes sound. Effects by number (2 to 10), at most one
// of each sounding at a time; looping background music by number (0 menu, 1 play).
#pragma once

#include "engine/base/ref.h"

class CGameMusic : public eng::Ref {
public:
    // The one sound manager of the process, made on first use and never destroyed.
    static CGameMusic* getInstance();

    // Starts effect id once; dropped while the same effect is still sounding.
    void PlayEff(int id);
    // Starts music id looping, replacing the music that plays.
    void PlayMusic(int id);
    // The last music actually started (0 or 1).
    int GetCurMusic() const { return m_iCurMusic; }

private:
    static constexpr int kEffCount = 9;  // effects 2 to 10, kept at index id - 2

    CGameMusic() = default;

    static CGameMusic* s_pMusic;

    bool m_bStopMusic = false;        // music is switched off
    bool m_bStopEff = false;          // effects are switched off
    int m_iEffId[kEffCount] = {};     // audio id of the last start of each effect
    bool m_bEffPlay[kEffCount] = {};  // the effect is sounding; cleared when it has ended
    int m_iCurMusic = 0;              // id of the last music started
};
