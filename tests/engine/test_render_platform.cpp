// The two platforms: the headless one (injected events, simulated clock, offscreen target of the
// window's size) and the SDL window, driven here through SDL's dummy video driver with pushed
// events: the mouse is finger 0, touch fingers get small ids from 1, SDL's mouse copies of
// touches are ignored, minimising hides (cancelling what is held), quitting quits. And the look
// for a sound output that spares a machine without one SDL's slow audio start.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/audio_output_probe.h"
#include "engine/platform/headless_platform.h"
#include "engine/platform/sdl_platform.h"
#include "engine/render/image.h"
#include "engine/render/render_device.h"
#include "engine/services/file_utils.h"

namespace {

using eng::PlatformEvent;
using Type = PlatformEvent::Type;

// One wanted event, compared on all four fields whatever its type, so rows for cancel, hide, show
// and quit must also spell out a finger and a position, which are 0 in this file's lists.
struct Expected {
    Type type;
    int finger;
    float x, y;
};

// Compares the whole list in order, so an extra event fails as surely as a missing one. The size
// assertion stops the loop from indexing past the shorter list, but it only leaves this helper:
// the calling test runs on after the failure.
void expectEvents(const std::vector<PlatformEvent>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i);
        EXPECT_EQ(got[i].type, want[i].type);
        EXPECT_EQ(got[i].finger, want[i].finger);
        EXPECT_NEAR(got[i].x, want[i].x, 0.01f);
        EXPECT_NEAR(got[i].y, want[i].y, 0.01f);
    }
}

// Both events wait in the platform until the first poll, which hands them out in the order they
// were injected; the second poll finds nothing left.
TEST(HeadlessPlatform, HandsOutInjectedEventsOnceOnASimulatedClock) {
    eng::HeadlessPlatform platform;
    eng::WindowConfig config;
    config.width = 320;
    config.height = 200;
    ASSERT_TRUE(platform.open(config));
    EXPECT_TRUE(platform.isHeadless());
    EXPECT_EQ(platform.getWindowSize(), eng::Size(320, 200));
    ASSERT_NE(platform.getRenderDevice(), nullptr);
    EXPECT_EQ(platform.getRenderDevice()->getOutputSize(), eng::Size(320, 200));

    platform.injectEvent({Type::FingerDown, 0, 10, 20});
    platform.injectEvent({Type::FingerMove, 0, 15, 25});
    std::vector<PlatformEvent> events;
    platform.pollEvents(events);
    expectEvents(events, {{Type::FingerDown, 0, 10, 20}, {Type::FingerMove, 0, 15, 25}});
    // Emptied here so that whatever the vector holds after the next poll can only have come from
    // that poll.
    events.clear();
    platform.pollEvents(events);
    EXPECT_TRUE(events.empty());

    // The clock starts at 0 and moves only when told to: waiting for a frame adds the full
    // interval at once, and advanceTime adds to that, giving 1/60 + 0.5, about 0.5167 seconds,
    // with no real time involved.
    EXPECT_DOUBLE_EQ(platform.getTime(), 0.0);
    platform.waitForNextFrame(1.0 / 60.0);
    platform.advanceTime(0.5);
    EXPECT_DOUBLE_EQ(platform.getTime(), 1.0 / 60.0 + 0.5);
}

TEST(HeadlessPlatform, RefusesAnEmptyWindow) {
    eng::HeadlessPlatform platform;
    eng::WindowConfig config;
    // Only the width is zeroed and the height keeps its default, so one empty side is enough for a
    // refusal. A refused open leaves no render device behind.
    config.width = 0;
    EXPECT_FALSE(platform.open(config));
    EXPECT_EQ(platform.getRenderDevice(), nullptr);
}

class SdlPlatformTest : public ::testing::Test {
protected:
    // A skip raised in here also keeps the test body from running, so the tests may rely on an
    // open window. The start-up events are drained because expectEvents compares complete lists
    // and would count them as extra.
    void SetUp() override {
        // Tests run with SDL_VIDEODRIVER=dummy: a window without a display.
        if (!m_platform.open(eng::WindowConfig{})) GTEST_SKIP() << "no SDL video driver here";
        std::vector<PlatformEvent> startup;
        m_platform.pollEvents(startup);  // whatever the window itself announced
    }
    // SDL copies the event into its queue, so passing a local is fine. It returns 1 when the event
    // was queued, 0 when a filter dropped it and a negative number on error, hence the exact
    // comparison.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The `which` field names the mouse: 0 stands for an ordinary one here, while
    // SDL_TOUCH_MOUSEID marks the mouse events SDL makes up from touches.
    void mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void mouseMove(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    // Touch positions are fractions of the window, unlike the mouse's pixels: in the default
    // 640x360 window, 0.25 across arrives as x = 160 and 1.0 down as y = 360.
    void finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        push(e);
    }
    void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        push(e);
    }
    std::vector<PlatformEvent> poll() {
        std::vector<PlatformEvent> events;
        m_platform.pollEvents(events);
        return events;
    }

    eng::SdlPlatform m_platform;
};

TEST_F(SdlPlatformTest, OpensTheDefaultWindowWithARenderer) {
    EXPECT_FALSE(m_platform.isHeadless());
    EXPECT_EQ(m_platform.getWindowSize(), eng::Size(640, 360));
    ASSERT_NE(m_platform.getRenderDevice(), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(m_platform.getWindow()), "Pelmora");
}

// Everything is queued first and polled once, so seven pushed events must shrink to three. The
// right button's press must not count as holding, or a later move could be reported without its
// down.
TEST_F(SdlPlatformTest, LeftMouseButtonIsFingerZero) {
    mouseMove(5, 5);                                             // not held: nothing
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);  // not the left button
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouseMove(30, 40);
    mouseMove(31, 41, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch
    mouseButton(SDL_MOUSEBUTTONUP, 50, 60);
    mouseMove(70, 80);  // released: nothing
    expectEvents(poll(), {{Type::FingerDown, 0, 10, 20},
                          {Type::FingerMove, 0, 30, 40},
                          {Type::FingerUp, 0, 50, 60}});
}

// SDL's ids can be any number, so each finger going down takes the lowest free small id: 9001
// becomes 1 and 42 becomes 2. Lifting 9001 frees 1 while 2 is still held, so the next finger, 7,
// becomes 1 and not 3.
TEST_F(SdlPlatformTest, TouchFingersGetSmallIdsWhileDown) {
    finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 42, 0.25f, 0.f);
    mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // ignored
    finger(SDL_FINGERMOTION, 42, 0.5f, 1.f);
    finger(SDL_FINGERUP, 9001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 7, 1.f, 1.f);        // takes the freed id 1
    finger(SDL_FINGERMOTION, 12345, 0.f, 0.f);  // never went down: nothing
    expectEvents(poll(), {{Type::FingerDown, 1, 320, 180},
                          {Type::FingerDown, 2, 160, 0},
                          {Type::FingerMove, 2, 320, 360},
                          {Type::FingerUp, 1, 320, 180},
                          {Type::FingerDown, 1, 640, 360}});
}

// The cancels must come before Hidden, finger 0 first, and carry no position. Cancelling also
// forgets that the button is held, which is why its later release yields nothing between Hidden
// and Shown.
TEST_F(SdlPlatformTest, HidingCancelsHeldFingersAndQuitQuits) {
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    finger(SDL_FINGERDOWN, 5, 0.f, 0.f);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_HIDDEN);          // already hidden: once is enough
    mouseButton(SDL_MOUSEBUTTONUP, 10, 10);  // its down was cancelled
    window(SDL_WINDOWEVENT_RESTORED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    expectEvents(poll(), {{Type::FingerDown, 0, 10, 10},
                          {Type::FingerDown, 1, 0, 0},
                          {Type::FingerCancel, 0, 0, 0},
                          {Type::FingerCancel, 1, 0, 0},
                          {Type::Hidden, 0, 0, 0},
                          {Type::Shown, 0, 0, 0},
                          {Type::Quit, 0, 0, 0}});
}

// The icon comes from the resource root through the guarded read; whatever is wrong with the
// file, the window goes on without it.
TEST_F(SdlPlatformTest, WindowIconIsReadFromTheResourcesAndMayBeMissing) {
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / "pelmora-window-icon";
    std::filesystem::create_directories(root);
    eng::Image icon;
    icon.width = icon.height = 16;
    icon.pixels.assign(16 * 16 * 4, 0xc0);
    ASSERT_TRUE(eng::saveImagePng(icon, (root / "icon.png").string()));
    std::ofstream(root / "text.png") << "not a picture";
    std::filesystem::create_directories(root / "folder.png");
    // The resource root belongs to a shared singleton, so the old one is put back at the end.
    // Nothing between the change and the restoration can leave the test early, as the loop uses
    // EXPECT and not ASSERT.
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string oldRoot = files->getResourceRoot();
    files->setResourceRoot(root.string());
    // One good icon, then a missing file, a file that is no image, a folder named like an image,
    // and a path that climbs out of the root.
    const struct {
        const char* resource;
        bool shown;
    } cases[] = {
        {"icon.png", true},    {"missing.png", false}, {"text.png", false},
        {"folder.png", false}, {"../icon.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        EXPECT_EQ(m_platform.setWindowIcon(c.resource), c.shown);
    }
    files->setResourceRoot(oldRoot);
    // The headless platform accepts even a name that the SDL window has just refused.
    EXPECT_TRUE(eng::HeadlessPlatform().setWindowIcon("missing.png"));
}

}  // namespace

// --- The look for a sound output before SDL is asked ---

namespace {

// Sets (or, with null, unsets) an environment variable for the test's length.
class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, because setenv and
    // unsetenv may invalidate the pointer getenv returned. m_had tells a variable that was set but
    // empty from one that was not set at all, so the destructor can restore either state.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// Looks for ALSA's playback nodes, named like pcmC0D0p; a capture node ends in c instead. Without
// a /dev/snd folder the iterator sets the error code, the loop never starts and the answer is
// false.
bool hasAlsaPlaybackDevice() {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/dev/snd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.rfind("pcmC", 0) == 0 && n.back() == 'p') return true;
    }
    return false;
}

TEST(AudioOutputProbe, FindsADriverChoiceOrASoundServerSocket) {
    const std::filesystem::path runtime =
        std::filesystem::path(::testing::TempDir()) / "pelmora-probe-runtime";
    // Files left by an interrupted run would look like a sound server, so the folder starts out
    // empty.
    std::filesystem::remove_all(runtime);
    std::filesystem::create_directories(runtime);
    // These hold until the test ends and clear away the machine's own settings, so that each later
    // step adds one sign of sound output by itself.
    ScopedEnv noDriver("SDL_AUDIODRIVER", nullptr), noServer("PULSE_SERVER", nullptr),
        runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
    std::string why;
    // With nothing in the runtime folder only a sound card of this machine can say yes.
    EXPECT_EQ(eng::AudioOutputProbe::mayHaveOutput(&why), hasAlsaPlaybackDevice());
    // A reason is only expected with a negative answer, and it must name the device folder that
    // was searched.
    if (!hasAlsaPlaybackDevice()) {
        EXPECT_NE(why.find("/dev/snd"), std::string::npos) << why;
    }

    // A plain empty file at the socket's path is enough for a yes, so the probe goes by the path
    // and needs no server listening there.
    std::filesystem::create_directories(runtime / "pulse");
    std::ofstream(runtime / "pulse" / "native") << "";
    EXPECT_TRUE(eng::AudioOutputProbe::mayHaveOutput());
    // Removed before the next marker appears, so that pipewire-0 has to earn its yes without the
    // pulse one.
    std::filesystem::remove_all(runtime / "pulse");
    std::ofstream(runtime / "pipewire-0") << "";
    EXPECT_TRUE(eng::AudioOutputProbe::mayHaveOutput());
    std::filesystem::remove_all(runtime);
    {
        // The inner block unsets the driver again on leaving, so the server variable below is
        // tested without it.
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        EXPECT_TRUE(eng::AudioOutputProbe::mayHaveOutput());
    }
    ScopedEnv server("PULSE_SERVER", "tcp:127.0.0.1");
    EXPECT_TRUE(eng::AudioOutputProbe::mayHaveOutput());
}

}  // namespace
