#include "automation/scene_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/GameStart.h"
#include "automation/script_runner.h"
#include "automation/state_dump.h"
#include "engine/base/log.h"
#include "engine/base/state_fields.h"
#include "engine/core/director.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/ui/pressables.h"

namespace pelmora {

namespace {

using Args = ScriptRunner::Args;

constexpr long long kMaxIndex = 1000;

struct KeyName {
    const char* name;
    eng::PlatformEvent::Type event;
};
constexpr KeyName kKeys[] = {
    {"escape", eng::PlatformEvent::Type::Back},
    {"f11", eng::PlatformEvent::Type::ToggleFullscreen},
    {"f3", eng::PlatformEvent::Type::ToggleStats},
};

const KeyName* findKey(const std::string& name) {
    for (const KeyName& key : kKeys)
        if (name == key.name) return &key;
    return nullptr;
}

std::string describeImage(const std::string& image) {
    return image.empty() ? "(a picture without a name)" : image;
}

// "GameEnd/ReStare.png (2nd)": what press was asked for.
std::string ordinal(long long n) {
    const long long tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

// The `wanted`-th pressable on screen showing `image`, topmost first; `seen` counts those on
// screen that show it.
const eng::Pressable* findPressable(const std::vector<eng::Pressable>& pressables,
                                    const std::string& image, long long wanted, long long* seen) {
    *seen = 0;
    for (const eng::Pressable& pressable : pressables)
        if (pressable.image == image && SceneCommands::isOnScreen(pressable) && ++*seen == wanted)
            return &pressable;
    return nullptr;
}

// The first pressable showing `image` whose touch area lies wholly off screen, or null.
const eng::Pressable* findOffScreen(const std::vector<eng::Pressable>& pressables,
                                    const std::string& image) {
    for (const eng::Pressable& pressable : pressables)
        if (pressable.image == image && !SceneCommands::isOnScreen(pressable)) return &pressable;
    return nullptr;
}

// A button still moving (a popup growing in, a button flying in) is where the finger lands only
// if the tap follows it: the touch is delivered at the next frame, when the button has moved on.
// So press lets the frames run until the button it found stays put from one frame to the next
// (at most a second), and taps where it rests. A button at rest is tapped at once.
constexpr int kMaxSettleFrames = 60;

// True when an action runs on the node or on one of its ancestors: it may be moving.
bool mayBeMoving(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (node->getNumberOfRunningActions() > 0) return true;
    return false;
}

// A button off screen may be on its way in (a popup flying in): while one showing `image` moves,
// press waits for it as for a button on screen that moves.
bool anyMoving(const std::vector<eng::Pressable>& pressables, const std::string& image) {
    for (const eng::Pressable& pressable : pressables)
        if (pressable.image == image && mayBeMoving(pressable.node)) return true;
    return false;
}

std::string describeRect(eng::Vec2 centre, eng::Size size) {
    char text[96];
    std::snprintf(text, sizeof text, "x %.0f to %.0f, y %.0f to %.0f", centre.x - size.width / 2.f,
                  centre.x + size.width / 2.f, centre.y - size.height / 2.f,
                  centre.y + size.height / 2.f);
    return text;
}

void press(ScriptRunner& runner, const Args& args) {
    long long wanted = 1;
    if (args.size() > 1) ScriptRunner::parseCount(args[1], &wanted);
    std::vector<eng::Pressable> pressables = eng::Pressables::now();
    long long seen = 0;
    const eng::Pressable* target = findPressable(pressables, args[0], wanted, &seen);
    for (int frame = 0; frame < kMaxSettleFrames; ++frame) {
        if (target ? !mayBeMoving(target->node) : !anyMoving(pressables, args[0])) break;
        const bool found = target != nullptr;
        const eng::Vec2 before = found ? target->centre : eng::Vec2{};
        runner.runFrames(1);
        pressables = eng::Pressables::now();
        target = findPressable(pressables, args[0], wanted, &seen);
        if (found && target && target->centre.x == before.x && target->centre.y == before.y) break;
    }
    if (target) {
        runner.tap(target->centre.x, target->centre.y);
        return;
    }
    std::string list;
    for (const eng::Pressable& pressable : pressables)
        if (SceneCommands::isOnScreen(pressable))
            list += (list.empty() ? "" : ", ") + describeImage(pressable.image);
    std::string reason;
    if (const eng::Pressable* outside = findOffScreen(pressables, args[0])) {
        // A finger cannot reach it: tapping there would land on nothing the player sees.
        const eng::Director* director = eng::Director::getInstance();
        const eng::Size visible = director->getVisibleSize();
        const eng::Vec2 origin = director->getVisibleOrigin();
        reason = "press: '" + args[0] + "' lies wholly outside the visible area (its touch area " +
                 describeRect(outside->centre, outside->size) + ", the visible area " +
                 describeRect({origin.x + visible.width / 2.f, origin.y + visible.height / 2.f},
                              visible) +
                 ")";
        if (seen > 0) reason += "; " + std::to_string(seen) + " on screen";
    } else {
        reason = "press: no " + (wanted > 1 ? ordinal(wanted) + " " : std::string()) + "'" +
                 args[0] + "' can be pressed now";
        if (wanted > 1 && seen > 0) reason += " (" + std::to_string(seen) + " can)";
    }
    reason += "; pressable now: " + (list.empty() ? std::string("nothing") : list);
    runner.fail(ScriptRunner::kNotFound, reason);
}

void writeButtons(eng::JsonWriter& w) {
    w.StartArray();
    for (const eng::Pressable& pressable : SceneCommands::onScreenPressables()) {
        w.StartObject();
        w.Key("image");
        if (pressable.image.empty()) {
            w.Null();
        } else {
            // Frame names come from sheet files: JSON strings must be UTF-8.
            const std::string image = eng::utf8Escaped(pressable.image);
            w.String(image.c_str(), static_cast<rapidjson::SizeType>(image.size()));
        }
        StateDump::writeRect(w, pressable.centre.x, pressable.centre.y, pressable.size.width,
                             pressable.size.height);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

bool SceneCommands::isOnScreen(const eng::Pressable& pressable) {
    const eng::Director* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float halfW = pressable.size.width / 2.f, halfH = pressable.size.height / 2.f;
    // Strictly: an area that only meets the edge has no part a finger could touch.
    return pressable.centre.x + halfW > origin.x &&
           pressable.centre.x - halfW < origin.x + visible.width &&
           pressable.centre.y + halfH > origin.y &&
           pressable.centre.y - halfH < origin.y + visible.height;
}

std::vector<eng::Pressable> SceneCommands::onScreenPressables() {
    std::vector<eng::Pressable> pressables = eng::Pressables::now();
    std::erase_if(pressables, [](const eng::Pressable& p) { return !isOnScreen(p); });
    return pressables;
}

void SceneCommands::install(ScriptRunner& runner) {
    runner.registerCommand("press", {"press IMAGE [N]", 1, 2,
                                     [](const Args& a) -> std::string {
                                         long long n = 0;
                                         if (a.size() > 1 && (!ScriptRunner::parseCount(a[1], &n) ||
                                                              n < 1 || n > kMaxIndex))
                                             return "'" + a[1] +
                                                    "' is not a whole number from 1 to " +
                                                    std::to_string(kMaxIndex);
                                         return "";
                                     },
                                     press});
    runner.registerCommand("key", {"key escape|f11|f3", 1, 1,
                                   [](const Args& a) -> std::string {
                                       if (findKey(a[0])) return "";
                                       return "unknown key '" + a[0] + "'";
                                   },
                                   [](ScriptRunner& r, const Args& a) {
                                       eng::PlatformEvent event;
                                       event.type = findKey(a[0])->event;
                                       r.host().injectEvent(event);
                                   }});
    runner.registerCommand("start", {"start classic|level:N", 1, 1,
                                     [](const Args& a) -> std::string {
                                         StartMode mode;
                                         int level = 0;
                                         if (GameStart::parse(a[0], &mode, &level)) return "";
                                         return "'" + a[0] +
                                                "' is neither classic nor level:N with N >= 1";
                                     },
                                     [](ScriptRunner&, const Args& a) {
                                         StartMode mode = StartMode::Menu;
                                         int level = 0;
                                         GameStart::parse(a[0], &mode, &level);
                                         GameStart::begin(mode, level);
                                     }});
}

void SceneCommands::installStateFields() {
    eng::StateFields::add("buttons", writeButtons);
}

}  // namespace pelmora
