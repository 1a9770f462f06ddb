#include "audio/CGameMusic.h"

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

}  // namespace

CGameMusic* CGameMusic::s_pMusic = nullptr;

CGameMusic* CGameMusic::getInstance() {
    if (!s_pMusic) s_pMusic = new CGameMusic();
    return s_pMusic;
}

void CGameMusic::PlayEff(int id) {
    if (m_bStopEff) return;
    if (id < 2 || id > 10) return;
    const int k = id - 2;
    if (m_bEffPlay[k]) return;
    m_bEffPlay[k] = true;
    m_iEffId[k] = eng::AudioEngine::play2d(kEffSounds[k].file, false, kEffSounds[k].volume);
    if (m_iEffId[k] == eng::AudioEngine::INVALID_AUDIO_ID) {
        // A sound that never started sends no finish callback: leave the effect free to try
        // again rather than silent for the rest of the run.
        m_bEffPlay[k] = false;
        return;
    }
    eng::AudioEngine::setFinishCallback(m_iEffId[k], [this, k](int audioId, const std::string&) {
        if (m_iEffId[k] == audioId) m_bEffPlay[k] = false;
    });
}

void CGameMusic::PlayMusic(int id) {
    if (m_bStopMusic) return;
    if (id == 0) {
        eng::BackgroundMusic::playBackgroundMusic("GameMusic/MenuSound.mp3", true);
        eng::BackgroundMusic::setBackgroundMusicVolume(0.5f);
        m_iCurMusic = 0;
    } else if (id == 1) {
        eng::BackgroundMusic::playBackgroundMusic("GameMusic/MainSound.mp3", true);
        m_iCurMusic = 1;
    }
}
