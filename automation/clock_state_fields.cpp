/*
 * Adds the game clock to the state dump and a scenario command that pins the device clock. The
 * dump only peeks at the clock object, while the command sets the device clock and leaves that
 * object alone. Both command callbacks share one parser, so they agree on the accepted range.
 */
#include "automation/clock_state_fields.h"

#include <climits>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "automation/script_runner.h"
#include "engine/base/device_clock.h"
#include "engine/base/log.h"
#include "engine/base/state_fields.h"
#include "rewards/CGameTime.h"

namespace pelmora {

namespace {

void writeClock(eng::JsonWriter& w) {
    const CGameTime* clock = CGameTime::peekInstance();
    w.StartObject();
    w.Key("now");
    w.Int(clock ? clock->getNowTime() : 0);
    w.Key("sign");
    w.Bool(clock && clock->getSign());
    w.Key("requests");
    w.Int(clock ? clock->getRequestCount() : 0);
    w.EndObject();
}

// The game's clock is a 32-bit count of seconds; 0 stands for "no time known".
bool parseSeconds(const std::string& text, long long* out) {
    // The range is tested only once parsing has succeeded; 2147483648 fits a long long but exceeds
    // INT_MAX, so it is refused.
    return ScriptRunner::parseCount(text, out) && *out >= 1 && *out <= INT_MAX;
}

}  // namespace

void ClockStateFields::install() {
    eng::StateFields::add("clock", writeClock);
}

void ClockStateFields::registerTimeCommand(ScriptRunner& runner) {
    ScriptRunner::CommandSyntax syntax;
    syntax.usage = "time SECONDS";
    syntax.minArgs = 1;
    syntax.maxArgs = 1;
    syntax.check = [](const ScriptRunner::Args& a) -> std::string {
        long long seconds = 0;
        if (!parseSeconds(a[0], &seconds))
            return "'" + a[0] + "' is not a whole number of seconds from 1 to 2147483647";
        return "";
    };
    syntax.run = [](ScriptRunner&, const ScriptRunner::Args& a) {
        long long seconds = 0;
        // The check returns just a message, so the number is parsed again here.
        parseSeconds(a[0], &seconds);
        eng::DeviceClock::pin(seconds);
        ENG_DEBUG("time: the device clock reads %lld", seconds);
    };
    runner.registerCommand("time", std::move(syntax));
}

}  // namespace pelmora
