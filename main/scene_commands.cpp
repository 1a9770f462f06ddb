/*
 * Gives scenario scripts the commands `press`, `key` and `start`, and adds the pressable pictures
 * to the state fields as `buttons`. Each command is registered with its usage text, its least and
 * greatest argument count, a check that returns an empty string or a message, and an action. The
 * actions parse the same text again without testing the result, so they rely on the check having
 * accepted it. `press` and `buttons` both read eng::Pressables::now(), so a name seen in the field
 * is one that `press` can match.
 */
#include "main/scene_commands.h"

#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/state_fields.h"
#include "engine/platform/platform.h"
#include "engine/ui/pressables.h"
#include "main/command_line.h"
#include "main/game_start.h"
#include "main/script_runner.h"
#include "main/state_dump.h"

namespace pelmora {

namespace {

using Args = ScriptRunner::Args;

constexpr long long kMaxIndex = 1000;

struct KeyName {
    const char* name;
    eng::PlatformEvent::Type event;
};
// The check and the action of `key` both look names up here, but the usage text in install()
// spells them out by hand and has to be kept in step.
constexpr KeyName kKeys[] = {
    {"escape", eng::PlatformEvent::Type::Back},
    {"f11", eng::PlatformEvent::Type::ToggleFullscreen},
    {"f3", eng::PlatformEvent::Type::ToggleStats},
};

// The match is exact, case included. The result points into the constant table, so it stays valid;
// null means an unknown name.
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
    // 11 to 13 take "th" whatever their last digit, so they are tested first: 112 leaves 12 and
    // gives "112th", while 21 falls through to "21st".
    const long long tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

void press(ScriptRunner& runner, const Args& args) {
    long long wanted = 1;
    // Without N, `wanted` stays 1 and the first match is tapped.
    if (args.size() > 1) ScriptRunner::parseCount(args[1], &wanted);
    const std::vector<eng::Pressable> pressables = eng::Pressables::now();
    long long seen = 0;
    for (const eng::Pressable& pressable : pressables) {
        // The order of the two tests matters: `seen` goes up only for a matching image. With N = 2
        // the first match makes it 1 and is passed over, the second makes it 2 and is tapped.
        if (pressable.image != args[0] || ++seen < wanted) continue;
        runner.tap(pressable.centre.x, pressable.centre.y);
        return;
    }
    std::string list;
    for (const eng::Pressable& pressable : pressables)
        list += (list.empty() ? "" : ", ") + describeImage(pressable.image);
    std::string reason = "press: no " + (wanted > 1 ? ordinal(wanted) + " " : std::string()) + "'" +
                         args[0] + "' can be pressed now";
    // The loop ran to its end, so `seen` is the number of all matches: asking for the 3rd of two
    // adds "(2 can)".
    if (wanted > 1 && seen > 0) reason += " (" + std::to_string(seen) + " can)";
    reason += "; pressable now: " + (list.empty() ? std::string("nothing") : list);
    runner.fail(ScriptRunner::kNotFound, reason);
}

void writeButtons(eng::JsonWriter& w) {
    w.StartArray();
    for (const eng::Pressable& pressable : eng::Pressables::now()) {
        w.StartObject();
        w.Key("image");
        // A picture without a name keeps its entry, with null as its image, so its place and size
        // are still reported.
        if (pressable.image.empty())
            w.Null();
        else
            w.String(pressable.image.c_str(),
                     static_cast<rapidjson::SizeType>(pressable.image.size()));
        w.Key("x");
        StateDump::writeFloat(w, pressable.centre.x);
        w.Key("y");
        StateDump::writeFloat(w, pressable.centre.y);
        w.Key("w");
        StateDump::writeFloat(w, pressable.size.width);
        w.Key("h");
        StateDump::writeFloat(w, pressable.size.height);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

void SceneCommands::install(ScriptRunner& runner) {
    runner.registerCommand("press", {"press IMAGE [N]", 1, 2,
                                     [](const Args& a) -> std::string {
                                         long long n = 0;
                                         // parseCount goes first because `n` means nothing until
                                         // it succeeds. 0 and 1001 are refused, 1 and 1000 pass.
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
                                       // findKey cannot return null here, as the check refused
                                       // unknown names by the same lookup.
                                       event.type = findKey(a[0])->event;
                                       r.host().injectEvent(event);
                                   }});
    runner.registerCommand("start", {"start classic|level:N", 1, 1,
                                     [](const Args& a) -> std::string {
                                         StartMode mode;
                                         int level = 0;
                                         if (CommandLine::parseStart(a[0], &mode, &level))
                                             return "";
                                         return "'" + a[0] +
                                                "' is neither classic nor level:N with N >= 1";
                                     },
                                     [](ScriptRunner&, const Args& a) {
                                         // Menu is the harmless starting value: GameStart::begin
                                         // does nothing for it.
                                         StartMode mode = StartMode::Menu;
                                         int level = 0;
                                         CommandLine::parseStart(a[0], &mode, &level);
                                         GameStart::begin(mode, level);
                                     }});
}

void SceneCommands::installStateFields() {
    eng::StateFields::add("buttons", writeButtons);
}

}  // namespace pelmora
