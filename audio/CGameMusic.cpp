#include "audio/CGameMusic.h"

#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/audio/background_music.h"

namespace {

struct EffSound {
    const char* file;
    float volume;
};

// Effects 2 to 10, in id order.
constexpr EffSound kEffSounds[] = {
    {"GameMusic/ThrowFruit.mp3", 0.5f},  {"GameMusic/Bombsound.mp3", 0.5f},
    {"GameMusic/FruitBoom.mp3", 0.5f},   {"GameMusic/Hit_great.ogg", 1.0f},
    {"GameMusic/Hit_perfect.ogg", 1.0f}, {"GameMusic/Hit_unbelievable.ogg", 1.0f},
    {"GameMusic/BombBoom.ogg", 1.0f},    {"GameMusic/Button.ogg", 1.0f},
    {"GameMusic/Special.ogg", 1.0f},
};

// Preload order of the effects.
constexpr const char* kPreloadEffects[] = {
    "GameMusic/Button.ogg",      "GameMusic/ThrowFruit.mp3",       "GameMusic/FruitBoom.mp3",
    "GameMusic/Bombsound.mp3",   "GameMusic/BombBoom.ogg",         "GameMusic/Hit_great.ogg",
    "GameMusic/Hit_perfect.ogg", "GameMusic/Hit_unbelievable.ogg", "GameMusic/Special.ogg",
};

const char* const kMenuMusic = "GameMusic/MenuSound.mp3";
const char* const kPlayMusic = "GameMusic/MainSound.mp3";

using EffCallback = void (CGameMusic::*)();
// Entry k must be the callback that clears flag k. A swapped pair would free the wrong effect and
// leave the finished one refused until FindEffStop is called for it.
constexpr EffCallback kEffCallbacks[] = {
    &CGameMusic::EffCallback_0, &CGameMusic::EffCallback_1, &CGameMusic::EffCallback_2,
    &CGameMusic::EffCallback_3, &CGameMusic::EffCallback_4, &CGameMusic::EffCallback_5,
    &CGameMusic::EffCallback_6, &CGameMusic::EffCallback_7, &CGameMusic::EffCallback_8,
};

}  // namespace

CGameMusic* CGameMusic::s_pMusic = nullptr;

CGameMusic* CGameMusic::getInstance() {
    if (!s_pMusic) {
        s_pMusic = new CGameMusic();
        s_pMusic->ProloadEff();
        s_pMusic->ProloadMusic();
    }
    return s_pMusic;
}

void CGameMusic::ProloadEff() {
    // In the background: the first menu appears without waiting for nine decodes, and the
    // first click's sound, decoded first, waits for its own decode at most.
    for (const char* file : kPreloadEffects) eng::AudioEngine::preloadInBackground(file);
}

void CGameMusic::ProloadMusic() {
    eng::BackgroundMusic::preloadBackgroundMusic(kPlayMusic);
    eng::BackgroundMusic::preloadBackgroundMusic(kMenuMusic);
}

// --- Effects ---

void CGameMusic::PlayEff(int id) {
    if (m_bStopEff) return;
    // Keeps k within the nine slots: id 4 gives k = 2, the fruit burst, while id 11 would give 9,
    // one past the end.
    if (id < 2 || id > 10) return;
    const int k = id - 2;
    if (m_bEffPlay[k]) return;
    m_bEffPlay[k] = true;
    m_iEffId[k] = eng::AudioEngine::play2d(kEffSounds[k].file, false, kEffSounds[k].volume);
    if (m_iEffId[k] == eng::AudioEngine::INVALID_AUDIO_ID) {
        // A sound that never started sends no finish callback: leave the effect free to try
        // again rather than silent for the rest of the run. The audio engine has logged why.
        m_bEffPlay[k] = false;
        return;
    }
    // The manager lives as long as the process, so the callback can never outlive it.
    const EffCallback callback = kEffCallbacks[k];
    // The lambda ignores the audio id and path it is handed; the captured member pointer alone
    // decides which slot is freed.
    eng::AudioEngine::setFinishCallback(
        m_iEffId[k], [this, callback](int, const std::string&) { (this->*callback)(); });
}

void CGameMusic::FindEffStop(int id) {
    if (id < 2 || id > 10) return;
    const int k = id - 2;
    // Only a sounding effect is stopped: the audio id kept for a silent one may be 0 (none
    // started yet), which must not reach some other sound.
    if (m_bEffPlay[k]) eng::AudioEngine::stop(m_iEffId[k]);
    // Cleared here without waiting for a finish callback, so a PlayEff straight after the stop is
    // accepted.
    m_bEffPlay[k] = false;
}

void CGameMusic::EffCallback_0() {
    m_bEffPlay[0] = false;
}
void CGameMusic::EffCallback_1() {
    m_bEffPlay[1] = false;
}
void CGameMusic::EffCallback_2() {
    m_bEffPlay[2] = false;
}
void CGameMusic::EffCallback_3() {
    m_bEffPlay[3] = false;
}
void CGameMusic::EffCallback_4() {
    m_bEffPlay[4] = false;
}
void CGameMusic::EffCallback_5() {
    m_bEffPlay[5] = false;
}
void CGameMusic::EffCallback_6() {
    m_bEffPlay[6] = false;
}
void CGameMusic::EffCallback_7() {
    m_bEffPlay[7] = false;
}
void CGameMusic::EffCallback_8() {
    m_bEffPlay[8] = false;
}

const char* CGameMusic::getEffFile(int id) {
    return id >= 2 && id <= 10 ? kEffSounds[id - 2].file : nullptr;
}

float CGameMusic::getEffVolume(int id) {
    return id >= 2 && id <= 10 ? kEffSounds[id - 2].volume : 0.f;
}

const char* CGameMusic::getMusicFile(int id) {
    return id == 0 ? kMenuMusic : id == 1 ? kPlayMusic : nullptr;
}

std::vector<int> CGameMusic::getSoundingEffects() const {
    std::vector<int> ids;
    // Walking the slots upwards is what makes the ids ascend; flags 0 and 7 give {2, 9}.
    for (int k = 0; k < kEffCount; ++k)
        if (m_bEffPlay[k]) ids.push_back(k + 2);
    return ids;
}

// --- Music ---

void CGameMusic::PlayMusic(int id) {
    // A refused start leaves m_iCurMusic untouched, so GetCurMusic still names the track that last
    // played, not the one asked for.
    if (m_bStopMusic) return;
    if (id == 0) {
        eng::BackgroundMusic::playBackgroundMusic(kMenuMusic, true);
        eng::BackgroundMusic::setBackgroundMusicVolume(kMusicVolume);
    } else if (id == 1) {
        // Sets no volume: if this track is the first to start, this class has not yet chosen one.
        eng::BackgroundMusic::playBackgroundMusic(kPlayMusic, true);
    } else {
        // Leaves before the bookkeeping below, so an unknown id is never recorded as the current
        // music.
        return;
    }
    m_iCurMusic = id;
    m_bMusicStarted = true;
}

// --- Switches ---

void CGameMusic::StopMusic(bool off) {
    m_bStopMusic = off;
    // Only the playback ends. m_iCurMusic and m_bMusicStarted stay, which lets the caller restart
    // the same track later.
    if (off) eng::BackgroundMusic::stopBackgroundMusic();
}

void CGameMusic::StopEff(bool off) {
    // The flags of effects still sounding are left alone; their finish callbacks clear them as
    // usual.
    m_bStopEff = off;
}
