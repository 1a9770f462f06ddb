// Index: the backend / opening and closing / effects / music.
//
// Effects preloaded in the background decode on one worker thread, in the order they were asked
// for. Mix_LoadWAV_RW only reads what Mix_OpenAudio and Mix_Init set up (the output format, the
// decoders they loaded) and builds a chunk of its own, so it runs beside the main thread's mixer
// calls; the device is never closed while a decode is under way.
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/virtual_mixer_backend.h"
#include "engine/base/log.h"
#include "engine/base/worker_pool.h"
#include "engine/platform/audio_output_probe.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannelsAtFirst = 32;
constexpr int kMostChannels = 256;

int mixerVolume(float volume) {
    if (!(volume > 0.f)) return 0;  // also NaN
    return int(std::lround(std::min(volume, 1.f) * MIX_MAX_VOLUME));
}

// An effect file decoded for the mixer, or why it could not be.
struct DecodedEffect {
    Mix_Chunk* data = nullptr;
    std::string error;  // set when data is null
};

// Any thread, with the device open. Decoded from memory after the guarded read; a chunk keeps its
// own samples, so the bytes can go at once. (The RWops is closed here, not by SDL_mixer: 2.6.2
// leaks it on failure.)
DecodedEffect decodeEffect(const std::string& path) {
    DecodedEffect decoded;
    std::optional<std::string> bytes = FileUtils::readFile(path, FileKind::Sound, &decoded.error);
    SDL_RWops* rw = bytes && bytes->size() <= size_t(INT_MAX)
                        ? SDL_RWFromConstMem(bytes->data(), int(bytes->size()))
                        : nullptr;
    if (rw) {
        decoded.data = Mix_LoadWAV_RW(rw, 0);
        if (!decoded.data) decoded.error = Mix_GetError();
        SDL_RWclose(rw);
    } else if (bytes) {
        decoded.error = SDL_GetError();
    }
    return decoded;
}

// One thread for the whole process: the effects come out in the order they were asked for, the
// first one the menu plays (the button) first.
WorkerPool& effectDecoder() {
    static WorkerPool* pool = new WorkerPool(1);
    return *pool;
}

// --- The backend ---

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend() = default;
    ~SdlMixerBackend() override;
    // Opens the device; false (logged) when it cannot, with everything undone again.
    bool open();

    const char* name() const override { return "sdl_mixer"; }

    bool preload(const std::string& path) override { return chunk(path) != nullptr; }
    void preloadInBackground(const std::string& path) override;
    double getLength(const std::string& path) override;
    VoiceHandle play(const std::string& path, bool loop, float volume) override;
    void stop(VoiceHandle voice) override;
    void setVolume(VoiceHandle voice, float volume) override;
    bool isSounding(VoiceHandle voice) const override;
    void advance(float) override {}
    void takeFinished(std::vector<VoiceHandle>& out) override;
    void uncacheAll() override;

    bool preloadMusic(const std::string& path) override { return music(path) != nullptr; }
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override { Mix_HaltMusic(); }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixerVolume(volume)); }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0; }
    void leaveDeviceToProcessExit() override { m_closeDevice = false; }

private:
    struct Channel {
        VoiceHandle voice = kNoVoice;  // the sound on it, until its end is taken
        bool stopped = false;          // stopped by us: its end is not reported
    };

    static void onChannelFinished(int channel);  // SDL_mixer's audio thread
    Mix_Chunk* chunk(const std::string& path);
    // Caches a decoded effect; a failure is logged here, on the main thread.
    Mix_Chunk* keep(const std::string& path, DecodedEffect decoded);
    // Caches the background decodes that are done.
    void collectDecoded();
    // Gives up the background decodes: those not started are skipped, the one under way is
    // waited for, and whatever they made is freed.
    void dropDecodes();
    Mix_Music* music(const std::string& path);
    // Takes the channels SDL_mixer has reported as ended, frees them and queues the voices that
    // ended by themselves.
    void collectEnded();
    int freeChannel();

    bool m_open = false;
    bool m_closeDevice = true;  // false once the process is ending: the system closes it
    int m_bytesPerSecond = 0;   // of the opened device format
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;  // null: the file cannot be read
    // Effects being decoded on the worker, not yet in m_chunks.
    std::unordered_map<std::string, std::future<DecodedEffect>> m_decoding;
    // Cleared when they are given up; shared with the jobs in the worker's queue.
    std::shared_ptr<std::atomic<bool>> m_decodesWanted = std::make_shared<std::atomic<bool>>(true);
    std::unordered_map<std::string, Mix_Music*> m_tracks;  // null: the file cannot be read
    // The bytes each track streams from, alive as long as the track.
    std::unordered_map<std::string, std::unique_ptr<std::string>> m_trackBytes;
    std::vector<Channel> m_channels;
    std::unordered_map<VoiceHandle, int> m_voiceChannel;
    std::vector<VoiceHandle> m_finished;  // ended by themselves, not yet taken
    VoiceHandle m_nextHandle = 0;

    std::mutex m_endedMutex;
    std::vector<int> m_endedChannels;  // filled on the audio thread, under m_endedMutex

    static std::atomic<SdlMixerBackend*> s_open;  // the one backend with the device open
    static std::atomic<bool> s_leftOpen;  // a backend left the device open for the process's exit
};

std::atomic<SdlMixerBackend*> SdlMixerBackend::s_open{nullptr};
std::atomic<bool> SdlMixerBackend::s_leftOpen{false};

// --- Opening and closing ---

bool SdlMixerBackend::open() {
    if (s_open.load() || s_leftOpen.load()) {
        ENG_ERROR("audio: the audio device is already open by another backend");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_WARN("audio: no audio device (%s); sounds run on the silent virtual mixer",
                 SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        ENG_WARN("audio: cannot open the audio device (%s); sounds run on the silent virtual mixer",
                 Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Without these flags the decoders load on first use; asking now puts a missing one in the
    // log at start-up instead of at the first sound.
    const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
    if ((Mix_Init(wanted) & wanted) != wanted) {
        ENG_WARN("audio: Ogg or MP3 decoding is unavailable (%s)", Mix_GetError());
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    m_bytesPerSecond = frequency * channels * int(SDL_AUDIO_BITSIZE(format) / 8);
    m_channels.resize(size_t(Mix_AllocateChannels(kChannelsAtFirst)));
    s_open = this;
    Mix_ChannelFinished(&SdlMixerBackend::onChannelFinished);
    m_open = true;
    ENG_DEBUG("audio: device open at %d Hz, %d channels, %zu mixer channels", frequency, channels,
              m_channels.size());
    return true;
}

SdlMixerBackend::~SdlMixerBackend() {
    if (!m_open) return;
    // Once this returns SDL_mixer calls us no more: it swaps the hook under the audio lock.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    dropDecodes();
    for (auto& [path, data] : m_chunks) {
        if (data) Mix_FreeChunk(data);
    }
    for (auto& [path, data] : m_tracks) {
        if (data) Mix_FreeMusic(data);
    }
    s_open = nullptr;
    if (!m_closeDevice) {
        // Nothing is left to play: the audio thread mixes silence until the process ends.
        s_leftOpen = true;
        return;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::onChannelFinished(int channel) {
    SdlMixerBackend* backend = s_open.load();
    if (!backend) return;
    std::lock_guard<std::mutex> lock(backend->m_endedMutex);
    backend->m_endedChannels.push_back(channel);
}

// --- Effects ---

Mix_Chunk* SdlMixerBackend::chunk(const std::string& path) {
    auto found = m_chunks.find(path);
    if (found != m_chunks.end()) return found->second;
    auto decoding = m_decoding.find(path);
    if (decoding == m_decoding.end()) return keep(path, decodeEffect(path));
    // Asked for before the worker is done with it (a click in the first frames): wait.
    DecodedEffect decoded = decoding->second.get();
    m_decoding.erase(decoding);
    return keep(path, std::move(decoded));
}

Mix_Chunk* SdlMixerBackend::keep(const std::string& path, DecodedEffect decoded) {
    if (!decoded.data)
        ENG_WARN("audio: cannot read sound \"%s\": %s", printable(path).c_str(),
                 decoded.error.c_str());
    m_chunks.emplace(path, decoded.data);
    return decoded.data;
}

void SdlMixerBackend::preloadInBackground(const std::string& path) {
    if (m_chunks.count(path) || m_decoding.count(path)) return;
    auto task =
        std::make_shared<std::packaged_task<DecodedEffect()>>([path, wanted = m_decodesWanted] {
            return *wanted ? decodeEffect(path) : DecodedEffect{};
        });
    m_decoding.emplace(path, task->get_future());
    effectDecoder().run([task] { (*task)(); });
}

void SdlMixerBackend::collectDecoded() {
    for (auto it = m_decoding.begin(); it != m_decoding.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        keep(it->first, it->second.get());
        it = m_decoding.erase(it);
    }
}

void SdlMixerBackend::dropDecodes() {
    if (m_decoding.empty()) return;
    *m_decodesWanted = false;
    for (auto& [path, decoding] : m_decoding) {
        if (Mix_Chunk* data = decoding.get().data) Mix_FreeChunk(data);
    }
    m_decoding.clear();
    m_decodesWanted = std::make_shared<std::atomic<bool>>(true);
}

double SdlMixerBackend::getLength(const std::string& path) {
    Mix_Chunk* data = chunk(path);
    if (!data || m_bytesPerSecond <= 0) return 0.0;
    return double(data->alen) / double(m_bytesPerSecond);
}

void SdlMixerBackend::collectEnded() {
    std::vector<int> ended;
    {
        std::lock_guard<std::mutex> lock(m_endedMutex);
        ended.swap(m_endedChannels);
    }
    for (int index : ended) {
        if (index < 0 || size_t(index) >= m_channels.size()) continue;
        Channel& channel = m_channels[size_t(index)];
        if (channel.voice == kNoVoice) continue;
        if (!channel.stopped) m_finished.push_back(channel.voice);
        m_voiceChannel.erase(channel.voice);
        channel = Channel{};
    }
}

int SdlMixerBackend::freeChannel() {
    collectEnded();
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].voice == kNoVoice) return int(i);
    }
    if (m_channels.size() >= size_t(kMostChannels)) return -1;
    const size_t first = m_channels.size();
    m_channels.resize(size_t(Mix_AllocateChannels(int(first * 2))));
    return m_channels.size() > first ? int(first) : -1;
}

VoiceHandle SdlMixerBackend::play(const std::string& path, bool loop, float volume) {
    Mix_Chunk* data = chunk(path);
    const VoiceHandle voice = m_nextHandle++;
    if (!data) {
        m_finished.push_back(voice);  // unreadable: ends at once, as on the virtual mixer
        return voice;
    }
    const int index = freeChannel();
    if (index < 0) {
        ENG_WARN("audio: all %zu mixer channels are busy; \"%s\" is not played", m_channels.size(),
                 path.c_str());
        return kNoVoice;
    }
    // Claim the channel before it starts: a very short sound may end (on the audio thread)
    // before Mix_PlayChannel returns, and its report must find its voice.
    m_channels[size_t(index)] = Channel{voice, false};
    Mix_Volume(index, mixerVolume(volume));
    if (Mix_PlayChannel(index, data, loop ? -1 : 0) < 0) {
        ENG_WARN("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        m_channels[size_t(index)] = Channel{};
        return kNoVoice;
    }
    m_voiceChannel.emplace(voice, index);
    return voice;
}

void SdlMixerBackend::stop(VoiceHandle voice) {
    auto found = m_voiceChannel.find(voice);
    if (found == m_voiceChannel.end()) return;
    const int index = found->second;
    Channel& channel = m_channels[size_t(index)];
    if (channel.stopped) return;
    channel.stopped = true;
    // The halt reports the channel as ended (once, if it still played); collectEnded() then
    // frees it without reporting the voice.
    Mix_HaltChannel(index);
}

void SdlMixerBackend::setVolume(VoiceHandle voice, float volume) {
    auto found = m_voiceChannel.find(voice);
    if (found != m_voiceChannel.end()) Mix_Volume(found->second, mixerVolume(volume));
}

bool SdlMixerBackend::isSounding(VoiceHandle voice) const {
    auto found = m_voiceChannel.find(voice);
    if (found == m_voiceChannel.end()) return false;
    return !m_channels[size_t(found->second)].stopped && Mix_Playing(found->second) != 0;
}

void SdlMixerBackend::takeFinished(std::vector<VoiceHandle>& out) {
    collectDecoded();
    collectEnded();
    out.insert(out.end(), m_finished.begin(), m_finished.end());
    m_finished.clear();
}

void SdlMixerBackend::uncacheAll() {
    for (auto& [voice, index] : m_voiceChannel) {
        m_channels[size_t(index)].stopped = true;
    }
    Mix_HaltChannel(-1);
    collectEnded();
    m_finished.clear();
    dropDecodes();
    for (auto& [path, data] : m_chunks) {
        if (data) Mix_FreeChunk(data);
    }
    m_chunks.clear();
}

// --- Music ---

Mix_Music* SdlMixerBackend::music(const std::string& path) {
    auto found = m_tracks.find(path);
    if (found != m_tracks.end()) return found->second;
    // Music streams from its bytes while it plays: they stay in m_trackBytes with the track.
    Mix_Music* data = nullptr;
    std::string error;
    std::optional<std::string> bytes = FileUtils::readFile(path, FileKind::Music, &error);
    if (bytes) {
        auto kept = std::make_unique<std::string>(std::move(*bytes));
        SDL_RWops* rw = kept->size() <= size_t(INT_MAX)
                            ? SDL_RWFromConstMem(kept->data(), int(kept->size()))
                            : nullptr;
        data = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!data)
            error = Mix_GetError();
        else
            m_trackBytes.emplace(path, std::move(kept));
    }
    if (!data)
        ENG_WARN("audio: cannot read music \"%s\": %s", printable(path).c_str(), error.c_str());
    m_tracks.emplace(path, data);
    return data;
}

bool SdlMixerBackend::playMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    Mix_Music* data = music(path);
    if (!data) return false;
    if (Mix_PlayMusic(data, loop ? -1 : 1) != 0) {
        ENG_WARN("audio: cannot play music \"%s\": %s", path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<AudioBackend> createSdlMixerBackend() {
    // Asking SDL on a machine without sound costs a long wait at start-up: look first.
    std::string why;
    if (!AudioOutputProbe::mayHaveOutput(&why)) {
        ENG_WARN("audio: no sound output here (%s); sounds run on the silent virtual mixer",
                 why.c_str());
        return std::make_unique<VirtualMixerBackend>();
    }
    auto backend = std::make_unique<SdlMixerBackend>();
    if (backend->open()) return backend;
    return std::make_unique<VirtualMixerBackend>();
}

}  // namespace eng
