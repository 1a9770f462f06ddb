// Index: the page's side (JavaScript, one object Module.pelmoraAudio) -- the backend (C++),
// which owns the caches by path and hands the page numbered buffers and voices.
#include "engine/audio/web_audio_backend.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/virtual_mixer_backend.h"
#include "engine/base/log.h"
#include "engine/services/file_utils.h"

// --- The page's side ---
// Buffers and voices are numbered by the backend. A buffer is undefined while it decodes, an
// AudioBuffer once decoded, and null when the browser could not decode it. A voice lives in
// `voices` from play() until it ends or is stopped; only an end by itself is queued in
// `finished`.

// clang-format off
EM_JS(int, pelmora_audio_open, (), {
    if (Module.pelmoraAudio) return 1;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    // The browser's audio context is made after the first frame is drawn (making it holds the
    // page a few milliseconds, and nothing sounds before a touch anyway), or at the first touch
    // if that comes sooner. Until then decodes wait in `later`, and the page counts as locked.
    var a = {
        ctx: null, buffers: new Map(), waiting: new Map(), voices: new Map(),
        finished: [], music: null, musicGain: null, musicVolume: 1, hiddenSuspend: false,
        later: [], refused: false
    };
    var flushLater = function() {
        var later = a.later;
        a.later = [];
        later.forEach(function(task) { task(); });
    };
    a.open = function() {
        if (a.ctx) return true;
        if (a.refused) return false;
        try { a.ctx = new Context(); } catch (e) { a.ctx = null; }
        if (!a.ctx) {
            a.refused = true;
            console.warn("[warn] audio: the browser gives no audio context; the game plays silent");
            flushLater();  // every waiting decode fails, so nothing waits on it
            return false;
        }
        a.musicGain = a.ctx.createGain();
        a.musicGain.gain.value = a.musicVolume;
        a.musicGain.connect(a.ctx.destination);
        a.ctx.onstatechange = function() { a.startMusic(); };
        flushLater();
        return true;
    };
    a.running = function() { return !!a.ctx && a.ctx.state === "running"; };
    a.startVoice = function(voice, rec) {
        var buffer = a.buffers.get(rec.buffer);
        if (!rec.gain) {
            rec.gain = a.ctx.createGain();
            rec.gain.gain.value = rec.volume;
            rec.gain.connect(a.ctx.destination);
        }
        var source = a.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = rec.loop;
        source.connect(rec.gain);
        source.onended = function() {
            if (a.voices.get(voice) !== rec) return;
            a.voices.delete(voice);
            rec.gain.disconnect();
            a.finished.push(voice);
        };
        rec.source = source;
        source.start();
    };
    a.stopVoice = function(voice) {
        var rec = a.voices.get(voice);
        if (!rec) return;
        a.voices.delete(voice);
        if (rec.source) {
            rec.source.onended = null;
            try { rec.source.stop(); } catch (e) {}
        }
        if (rec.gain) rec.gain.disconnect();
    };
    a.endVoice = function(voice, rec) {
        a.voices.delete(voice);
        if (rec.gain) rec.gain.disconnect();
        a.finished.push(voice);
    };
    a.startMusic = function() {
        var m = a.music;
        if (!m || m.source || !a.running() || !(a.buffers.get(m.buffer) instanceof AudioBuffer)) return;
        var source = a.ctx.createBufferSource();
        source.buffer = a.buffers.get(m.buffer);
        source.loop = m.loop;
        source.connect(a.musicGain);
        source.onended = function() { if (a.music === m) a.music = null; };
        m.source = source;
        source.start();
    };
    var unlock = function() {
        if (document.visibilityState === "hidden" || !a.open()) return;
        if (!a.running()) a.ctx.resume().catch(function() {});
    };
    ["touchstart", "touchend", "mousedown", "pointerup", "keydown"].forEach(function(type) {
        document.addEventListener(type, unlock, true);
    });
    document.addEventListener("visibilitychange", function() {
        if (!a.ctx) return;
        if (document.visibilityState === "hidden") {
            if (a.running()) { a.hiddenSuspend = true; a.ctx.suspend().catch(function() {}); }
        } else if (a.hiddenSuspend) {
            a.hiddenSuspend = false;
            a.ctx.resume().catch(function() {});
        }
    });
    // A task after the first frame's callbacks runs once that frame is on its way to the screen.
    requestAnimationFrame(function() { setTimeout(a.open, 0); });
    Module.pelmoraAudio = a;
    return 1;
});

EM_JS(void, pelmora_audio_decode, (int id, const char* bytes, int length), {
    var a = Module.pelmoraAudio;
    var data = HEAPU8.slice(bytes, bytes + length).buffer;
    var done = function(buffer) {
        if (!a.buffers.has(id)) return;  // uncached meanwhile
        a.buffers.set(id, buffer);
        var waiting = a.waiting.get(id) || [];
        a.waiting.delete(id);
        waiting.forEach(function(voice) {
            var rec = a.voices.get(voice);
            if (!rec) return;
            if (buffer && a.running()) a.startVoice(voice, rec);
            else if (!buffer || !rec.loop) a.endVoice(voice, rec);
        });
        if (a.music && a.music.buffer === id) {
            if (buffer) a.startMusic(); else a.music = null;
        }
        _pelmora_audio_decoded(id, buffer ? 1 : 0, buffer ? buffer.duration : 0);
    };
    a.buffers.set(id, undefined);
    var decode = function() {
        if (!a.ctx) { done(null); return; }  // the browser gave no context after all
        try {
            var promise = a.ctx.decodeAudioData(data, done, function() { done(null); });
            if (promise && promise.catch) promise.catch(function() {});
        } catch (e) {
            setTimeout(function() { done(null); }, 0);
        }
    };
    if (a.ctx) decode(); else a.later.push(decode);
});

// Removing the key is what makes a decode still under way drop its result. Voices are not touched,
// so the backend stops them before it calls this.
EM_JS(void, pelmora_audio_forget, (int id), {
    var a = Module.pelmoraAudio;
    a.buffers.delete(id);
    a.waiting.delete(id);
});

// 1 when the voice sounds or will once its buffer is decoded; 0 when it ended at once.
EM_JS(int, pelmora_audio_play, (int voice, int id, int loop, double volume), {
    var a = Module.pelmoraAudio;
    var buffer = a.buffers.get(id);
    if (buffer === null) return 0;
    // Locked or suspended: no sound now, and none queued up for later.
    if (!a.running() && !loop) return 0;
    // Its gain is made when it starts (the context may not be there yet).
    var rec = { buffer: id, loop: !!loop, volume: volume, gain: null, source: null };
    a.voices.set(voice, rec);
    if (buffer === undefined) {
        if (!a.waiting.has(id)) a.waiting.set(id, []);
        a.waiting.get(id).push(voice);
    } else if (a.running()) {
        a.startVoice(voice, rec);
    }
    return 1;
});

EM_JS(void, pelmora_audio_stop, (int voice), {
    Module.pelmoraAudio.stopVoice(voice);
});

// The keys are copied first, since stopVoice deletes from the map being walked. Ends already
// queued are dropped as well, so none of them is reported afterwards.
EM_JS(void, pelmora_audio_stop_all, (), {
    var a = Module.pelmoraAudio;
    Array.from(a.voices.keys()).forEach(a.stopVoice);
    a.finished = [];
});

EM_JS(void, pelmora_audio_set_volume, (int voice, double volume), {
    var rec = Module.pelmoraAudio.voices.get(voice);
    if (!rec) return;
    rec.volume = volume;
    if (rec.gain) rec.gain.gain.value = volume;
});

// A voice waiting for its decode is in the map too, so it counts as sounding before it can be
// heard.
EM_JS(int, pelmora_audio_is_sounding, (int voice), {
    return Module.pelmoraAudio.voices.has(voice) ? 1 : 0;
});

// Moves up to `most` ended voices into `out`; returns how many.
EM_JS(int, pelmora_audio_take_finished, (int* out, int most), {
    var a = Module.pelmoraAudio;
    var count = Math.min(a.finished.length, most);
    for (var i = 0; i < count; ++i) HEAP32[(out >> 2) + i] = a.finished[i];
    a.finished.splice(0, count);
    return count;
});

// The old source loses its handler and is stopped, and the slot is refilled even for the same
// track, which thus starts over. If the buffer is not decoded or the context not running,
// startMusic returns and is called again when that changes.
EM_JS(void, pelmora_audio_play_music, (int id, int loop), {
    var a = Module.pelmoraAudio;
    if (a.music && a.music.source) {
        a.music.source.onended = null;
        try { a.music.source.stop(); } catch (e) {}
    }
    a.music = { buffer: id, loop: !!loop, source: null };
    a.startMusic();
});

// Emptying the slot also cancels a track that has not started yet: its decode or the unlock then
// finds nothing to start.
EM_JS(void, pelmora_audio_stop_music, (), {
    var a = Module.pelmoraAudio;
    if (a.music && a.music.source) {
        a.music.source.onended = null;
        try { a.music.source.stop(); } catch (e) {}
    }
    a.music = null;
});

EM_JS(void, pelmora_audio_set_music_volume, (double volume), {
    var a = Module.pelmoraAudio;
    a.musicVolume = volume;
    if (a.musicGain) a.musicGain.gain.value = volume;
});

// The slot is filled from the request on, so a track waiting for its decode or for the unlock
// counts as playing.
EM_JS(int, pelmora_audio_music_playing, (), {
    return Module.pelmoraAudio.music ? 1 : 0;
});
// clang-format on

namespace eng {

namespace {

// Cannot clash with a real buffer, as their numbers start at 1 and go up.
constexpr int kUnreadable = -1;  // a cached path whose file could not be read

double clampVolume(float volume) {
    if (!(volume > 0.f)) return 0.0;  // also NaN
    return std::min(volume, 1.f);
}

class WebAudioBackend final : public AudioBackend {
public:
    WebAudioBackend() { s_live = this; }
    // The page's object and its audio context outlive the backend, so what still sounds must be
    // stopped here. A decode that finishes later finds s_live null and is ignored.
    ~WebAudioBackend() override {
        stopMusic();
        pelmora_audio_stop_all();
        s_live = nullptr;
    }

    const char* name() const override { return "web_audio"; }

    bool preload(const std::string& path) override {
        return buffer(m_effects, path, FileKind::Sound) != kUnreadable;
    }
    // Asking for a length is enough to read the file and start its decode. An unreadable path
    // gives kUnreadable, which has no entry in m_seconds and so yields 0.
    double getLength(const std::string& path) override {
        const int id = buffer(m_effects, path, FileKind::Sound);
        auto found = m_seconds.find(id);
        return found == m_seconds.end() ? 0.0 : found->second;
    }
    // The caller gets a valid handle in every case. When nothing will sound, the handle goes to
    // m_endedAtOnce, so the end arrives through takeFinished() as for any other voice.
    VoiceHandle play(const std::string& path, bool loop, float volume) override {
        const VoiceHandle voice = m_nextVoice++;
        const int id = buffer(m_effects, path, FileKind::Sound);
        if (id == kUnreadable || !pelmora_audio_play(voice, id, loop, clampVolume(volume)))
            m_endedAtOnce.push_back(voice);
        return voice;
    }
    // The voice may have ended at once without being taken yet. Removing it from that list too
    // keeps a stopped voice from being reported from there.
    void stop(VoiceHandle voice) override {
        pelmora_audio_stop(voice);
        m_endedAtOnce.erase(std::remove(m_endedAtOnce.begin(), m_endedAtOnce.end(), voice),
                            m_endedAtOnce.end());
    }
    void setVolume(VoiceHandle voice, float volume) override {
        pelmora_audio_set_volume(voice, clampVolume(volume));
    }
    bool isSounding(VoiceHandle voice) const override { return pelmora_audio_is_sounding(voice); }
    // Nothing to do: the browser plays on its own clock, and ends come from the sources' onended
    // events.
    void advance(float) override {}
    void takeFinished(std::vector<VoiceHandle>& out) override {
        // Those that ended at once were started before any the page reports now.
        out.insert(out.end(), m_endedAtOnce.begin(), m_endedAtOnce.end());
        m_endedAtOnce.clear();
        int ended[64];
        int count = 0;
        // Fetches in batches of 64 until a call returns 0: 150 ended voices come as 64, 64 and 22,
        // and a fourth call finds none.
        while ((count = pelmora_audio_take_finished(ended, 64)) > 0)
            out.insert(out.end(), ended, ended + count);
    }
    // Voices are stopped before their buffers are forgotten. Music tracks stay cached, and
    // clearing the unreadable entries means those files are tried again at their next use.
    void uncacheAll() override {
        pelmora_audio_stop_all();
        m_endedAtOnce.clear();
        for (const auto& [path, id] : m_effects) {
            if (id == kUnreadable) continue;
            pelmora_audio_forget(id);
            m_pathOf.erase(id);
            m_seconds.erase(id);
        }
        m_effects.clear();
    }

    bool preloadMusic(const std::string& path) override {
        return buffer(m_tracks, path, FileKind::Music) != kUnreadable;
    }
    // An unreadable track still stops the one before it, as in the virtual mixer. True means the
    // file was read, not that it can be decoded, which is known only later.
    bool playMusic(const std::string& path, bool loop) override {
        const int id = buffer(m_tracks, path, FileKind::Music);
        if (id == kUnreadable) {
            stopMusic();
            return false;
        }
        pelmora_audio_play_music(id, loop);
        return true;
    }
    void stopMusic() override { pelmora_audio_stop_music(); }
    void setMusicVolume(float volume) override {
        pelmora_audio_set_music_volume(clampVolume(volume));
    }
    bool isMusicPlaying() const override { return pelmora_audio_music_playing(); }

    // The page has decoded buffer `id`, or found it cannot.
    static void decoded(int id, bool ok, double seconds) {
        WebAudioBackend* self = s_live;
        if (!self) return;
        // The entry is gone if uncacheAll() dropped the buffer; storing its length then would
        // leave a value nobody removes.
        auto path = self->m_pathOf.find(id);
        if (path == self->m_pathOf.end()) return;
        if (ok) {
            self->m_seconds[id] = seconds;
        } else {
            ENG_WARN("audio: the browser cannot decode \"%s\"", printable(path->second).c_str());
        }
    }

private:
    // The buffer of `path` in `cache`: read through the guarded read and handed to the page to
    // decode on first use; kUnreadable (logged once) when the file cannot be read.
    int buffer(std::unordered_map<std::string, int>& cache, const std::string& path,
               FileKind kind) {
        auto found = cache.find(path);
        if (found != cache.end()) return found->second;
        std::string error;
        std::optional<std::string> bytes = FileUtils::readFile(path, kind, &error);
        if (!bytes || bytes->empty() || bytes->size() > size_t(INT32_MAX)) {
            if (bytes) error = "empty file";
            ENG_WARN("audio: cannot read sound \"%s\": %s", printable(path).c_str(), error.c_str());
            cache.emplace(path, kUnreadable);
            return kUnreadable;
        }
        const int id = m_nextBuffer++;
        cache.emplace(path, id);
        m_pathOf.emplace(id, path);
        pelmora_audio_decode(id, bytes->data(), int(bytes->size()));
        return id;
    }

    static WebAudioBackend* s_live;  // the one backend the page's callbacks reach

    std::unordered_map<std::string, int> m_effects;  // path -> buffer id, or kUnreadable
    std::unordered_map<std::string, int> m_tracks;   // the same for music, cached apart
    std::unordered_map<int, std::string> m_pathOf;   // buffer id -> its file, for log lines
    std::unordered_map<int, double> m_seconds;       // decoded lengths, once known
    std::vector<VoiceHandle> m_endedAtOnce;          // not yet taken by takeFinished()
    VoiceHandle m_nextVoice = 0;
    int m_nextBuffer = 1;
};

WebAudioBackend* WebAudioBackend::s_live = nullptr;

}  // namespace

// The page's object must exist before a WebAudioBackend is made, since its methods use it without
// testing for it. Opening twice is harmless: a second call finds the object and keeps it.
std::unique_ptr<AudioBackend> createWebAudioBackend() {
    if (!pelmora_audio_open()) {
        ENG_WARN("audio: this browser has no Web Audio; sounds run on the silent virtual mixer");
        return std::make_unique<VirtualMixerBackend>();
    }
    return std::make_unique<WebAudioBackend>();
}

}  // namespace eng

// --- Called by the page ---

extern "C" {

// Only JavaScript calls this, so KEEPALIVE is needed to stop the linker from dropping it, and C
// linkage gives it the plain name the page uses, with an underscore in front.
EMSCRIPTEN_KEEPALIVE void pelmora_audio_decoded(int id, int ok, double seconds) {
    eng::WebAudioBackend::decoded(id, ok != 0, seconds);
}

}  // extern "C"
