// CGameMusic: the one place where the game makes sound. Effects by number (2 to 10), at most one
// of each sounding at a time; looping background music by number (0 menu, 1 play); the two
// switches of the sound settings (music off, effects off), which start on at every launch.
//
// Effect ids:  2 throw  3 bomb fuse  4 fruit burst  5-7 combo call-outs  8 bomb blast
//              9 button  10 combo banner
// Music ids:   0 menu (sets the music volume to 0.5)  1 play
#pragma once

#include <vector>

#include "engine/base/ref.h"

// Effect numbers of PlayEff, named for the code that plays them.
enum SoundEffect {
    kSoundThrowFruit = 2,
    kSoundBombFuse = 3,
    kSoundFruitBurst = 4,
    kSoundComboGreat = 5,
    kSoundComboPerfect = 6,
    kSoundComboUnbelievable = 7,
    kSoundBombBlast = 8,
    kSoundButton = 9,
    kSoundComboBanner = 10,
};

class CGameMusic : public eng::Ref {
public:
    // The one sound manager of the process: made on first use, which also preloads every sound
    // (effects, then music), and never destroyed.
    static CGameMusic* getInstance();

    // Starts preloading the nine effect files through the audio engine, in the background.
    void ProloadEff();
    // Preloads the two music tracks, play first, then menu.
    void ProloadMusic();

    // Starts effect id (2 to 10) once; dropped, not queued, while the same effect still sounds.
    void PlayEff(int id);
    // Stops effect id at once and lets the next PlayEff of it sound; harmless when it is silent.
    void FindEffStop(int id);
    // Finish callbacks of effects 2 to 10 (EffCallback_<id - 2>): the effect is free again.
    void EffCallback_0();
    void EffCallback_1();
    void EffCallback_2();
    void EffCallback_3();
    void EffCallback_4();
    void EffCallback_5();
    void EffCallback_6();
    void EffCallback_7();
    void EffCallback_8();

    // Starts music id (0 or 1) looping, replacing the music that plays; other ids do nothing.
    void PlayMusic(int id);
    // The last music actually started (0 or 1; 0 before any).
    int GetCurMusic() const { return m_iCurMusic; }

    // Music off stops the track at once; music on does not restart it (the caller does, with
    // PlayMusic(GetCurMusic())).
    void StopMusic(bool off);
    // Effects off silences later PlayEff calls; a sound already sounding plays to its end.
    void StopEff(bool off);
    bool getStopMusic() const { return m_bStopMusic; }
    bool getStopEff() const { return m_bStopEff; }

    // --- For the automation state dump ---
    // The sound manager if it has been made, else null; never makes it (nor preloads).
    static CGameMusic* peekInstance() { return s_pMusic; }
    // The last music started, or -1 while none has been.
    int getLastMusic() const { return m_bMusicStarted ? m_iCurMusic : -1; }
    // Effect ids sounding now, in ascending order.
    std::vector<int> getSoundingEffects() const;

    // --- For the tests that judge the mix as it is heard ---
    // The file of effect id (2 to 10) and the volume it plays at; null and 0 for other ids.
    static const char* getEffFile(int id);
    static float getEffVolume(int id);
    // The file of music id (0 or 1), else null.
    static const char* getMusicFile(int id);
    // The music volume the menu music sets; the play music keeps it.
    static constexpr float kMusicVolume = 0.5f;

private:
    static constexpr int kEffCount = 9;  // effects 2 to 10, kept at index id - 2

    CGameMusic() = default;

    static CGameMusic* s_pMusic;

    bool m_bStopMusic = false;        // music is switched off; set by StopMusic
    bool m_bStopEff = false;          // effects are switched off; set by StopEff
    int m_iEffId[kEffCount] = {};     // audio id of the last start of each effect
    bool m_bEffPlay[kEffCount] = {};  // the effect is sounding; cleared when it ends or stops
    int m_iCurMusic = 0;              // id of the last music started
    bool m_bMusicStarted = false;     // some music has been started (the dump tells "none")
};
