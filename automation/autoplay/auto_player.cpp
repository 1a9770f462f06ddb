// Index: the play field as its nodes show it / the player: look, decide, step, forget / the
// `autoplay` command: sight of the running scene, buttons to keep off, fingers injected.
#include "automation/autoplay/auto_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <typeinfo>

#include "app/GlobalState.h"
#include "automation/play_state_fields.h"
#include "automation/script_runner.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/platform.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/ui/button.h"
#include "play/CFruit.h"
#include "play/CFruitManage.h"
#include "play/CGameMain.h"
#include "play/ObjectKind.h"

namespace pelmora {

namespace autoplay {

namespace {

constexpr size_t kMaxSamples = 16;    // sightings kept per object
constexpr float kSteadyRise = 3.f;    // points per frame, up or down: far from the top
constexpr float kSameObject = 90.f;   // a picture further than this from where it should be
                                      // is a new object in a reused place
constexpr double kLostPenalty = 20.;  // a fruit let fall costs a life: worth a lot of score
constexpr double kWaitCost = 0.004;   // per frame waited, so that equal swipes go now
constexpr std::array<int, 14> kWaits = {2, 4, 6, 9, 12, 16, 20, 25, 30, 40, 50, 60, 75, 90};
// Frame times believed as they come, between these bounds (seconds), with this weight each.
constexpr float kShortestFrame = 1.f / 1000.f;
constexpr float kLongestFrame = 0.25f;
constexpr float kFrameTimeWeight = 0.1f;

// The node's box in world (design) points.
eng::Rect worldBox(const eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    const eng::Node* parent = node->getParent();
    if (!parent) return box;
    const eng::Vec2 corners[] = {{box.getMinX(), box.getMinY()},
                                 {box.getMaxX(), box.getMinY()},
                                 {box.getMinX(), box.getMaxY()},
                                 {box.getMaxX(), box.getMaxY()}};
    eng::Vec2 lo = parent->convertToWorldSpace(corners[0]), hi = lo;
    for (const eng::Vec2& corner : corners) {
        const eng::Vec2 p = parent->convertToWorldSpace(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Whether a node is a menu item or a button depends on its class alone: the answer is found
// once per class (a failing dynamic_cast walks the whole class tree, and the scene is walked
// often) and kept, for the few classes a play scene has.
bool isAButton(const eng::Node* node) {
    // Keyed by the class's type_info object: comparing those by name would cost more than the
    // walk saves, and a class met under two such objects just gets two (equal) entries.
    static std::vector<std::pair<const std::type_info*, bool>> s_known;
    const std::type_info* type = &typeid(*node);
    for (const auto& [known, button] : s_known)
        if (known == type) return button;
    const bool button = dynamic_cast<const eng::MenuItem*>(node) != nullptr ||
                        dynamic_cast<const eng::ui::Button*>(node) != nullptr;
    s_known.emplace_back(type, button);
    return button;
}

// Every menu item and button shown under `node` (the node itself included), depth first. The
// layers in `skip` are passed over: the flying objects and the blade hold no buttons, and they
// are most of the play scene's nodes.
void collectButtons(const eng::Node* node, std::span<const eng::Node* const> skip,
                    std::vector<eng::Rect>& out) {
    if (!node->isVisible() || std::find(skip.begin(), skip.end(), node) != skip.end()) return;
    if (isAButton(node)) out.push_back(worldBox(node));
    for (const eng::Node* child : node->getChildren()) collectButtons(child, skip, out);
}

}  // namespace

// --- The player ---

std::vector<Thing> AutoPlayer::look(const Sight& sight) {
    // Objects that vanished since the last sighting were cut or dropped: each one waits in the
    // game's list for a frame of its own before it leaves.
    m_pendingRemovals = std::max(0, m_pendingRemovals - 1);
    // A handful of objects is on screen at a time: the tracks live in a short list, in the order
    // of the last sighting, and this frame's list is built beside it and swapped in.
    m_nextTracks.clear();
    std::vector<Thing> things;
    things.reserve(sight.objects.size());
    for (const SeenObject& object : sight.objects) {
        Track track;
        auto it = std::find_if(m_tracks.begin(), m_tracks.end(),
                               [&](const Track& old) { return old.id == object.id; });
        if (it != m_tracks.end()) {
            it->seenAgain = true;
            if (it->kind == object.kind) {
                // Where it should be now: the fit made at its last sighting, unless the fall
                // believed has changed since and that fit depended on it.
                const Motion expected =
                    it->fitGravity == m_gravity || it->fitOwnFall
                        ? it->fit
                        : fitMotion(it->samples, it->samples.back().frame, m_gravity);
                const float ahead = float(sight.frame - it->samples.back().frame);
                if ((expected.at(ahead) - object.position).length() < kSameObject)
                    track = std::move(*it);
            }
        }
        track.id = object.id;
        track.kind = object.kind;
        track.seenAgain = false;
        track.samples.push_back({sight.frame, object.position});
        if (track.samples.size() > kMaxSamples) track.samples.erase(track.samples.begin());

        Thing thing;
        thing.motion = fitMotion(track.samples, sight.frame, m_gravity, &track.fitOwnFall);
        track.fit = thing.motion;
        track.fitGravity = m_gravity;
        thing.size = object.size;
        thing.bomb = isBomb(object.kind);
        thing.known = track.samples.size() >= 2;
        // A long look at a fruit tells how hard things fall at the game's present speed; not
        // near the top of its arc, where the game slows the turn.
        if (!thing.bomb && track.samples.size() == kMaxSamples &&
            std::fabs(thing.motion.v.y) > kSteadyRise)
            m_gravity = std::clamp(0.8f * m_gravity + 0.2f * thing.motion.a.y, float(kMinGravity),
                                   float(kMaxGravity));
        things.push_back(thing);
        m_nextTracks.push_back(std::move(track));
    }
    for (const Track& old : m_tracks)
        if (!old.seenAgain) ++m_pendingRemovals;
    std::swap(m_tracks, m_nextTracks);
    return things;
}

void AutoPlayer::forget() {
    m_tracks.clear();
    m_pendingRemovals = 0;
    m_gravity = kFirstGravity;
    m_lastBetterWait = size_t(-1);
}

std::vector<FingerAction> AutoPlayer::release() {
    if (!fingerDown()) return {};
    const eng::Vec2 at = m_plan.points[std::min(m_next, m_plan.points.size()) - 1];
    m_next = 0;
    m_plan = Plan();
    return {{FingerAction::Type::Up, at}};
}

bool AutoPlayer::mayPlan(const Sight& sight) const {
    if (!sight.playing || fingerDown()) return false;
    return std::any_of(sight.objects.begin(), sight.objects.end(),
                       [](const SeenObject& object) { return !isBomb(object.kind); });
}

void AutoPlayer::followFrameTime(float frameTime) {
    // A first frame (no time yet) or a stall (a dragged window) says nothing of the frame rate.
    if (!(frameTime > kShortestFrame && frameTime < kLongestFrame)) return;
    // A frame as long as the belief leaves it exactly as it is (headless, 1/60 s for ever).
    const float smoothed = frameTime == m_frameTime ? frameTime
                                                    : (1.f - kFrameTimeWeight) * m_frameTime +
                                                          kFrameTimeWeight * frameTime;
    if (smoothed == m_frameTime) return;
    m_frameTime = smoothed;
    m_planner.setFrameTime(m_frameTime);
}

std::vector<FingerAction> AutoPlayer::step(const Sight& sight) {
    followFrameTime(sight.frameTime);
    if (!sight.playing) {
        forget();
        return release();
    }
    const std::vector<Thing> things = look(sight);
    return decide(sight, things);
}

std::vector<FingerAction> AutoPlayer::decide(const Sight& sight, const std::vector<Thing>& things) {
    using Type = FingerAction::Type;
    if (fingerDown()) {
        // Frames of the plan count from the sighting it was made at.
        const int shift = int(m_planFrame - sight.frame);
        if (m_next < m_plan.points.size() &&
            !pathIsSafe(m_plan, things, sight.visible, m_next, shift)) {
            ++m_abandoned;
            ENG_DEBUG("autoplay: frame %lld: a bomb is in the way, the finger lifts", sight.frame);
            return release();
        }
        if (m_next < m_plan.points.size()) return {{Type::Move, m_plan.points[m_next++]}};
        return release();
    }

    const int blockedUntil = m_pendingRemovals + 1;
    // When each fruit leaves reach does not depend on the swipe: found once for all the plans
    // weighed below (0 for what is never counted as lost).
    m_lastInReach.assign(things.size(), 0);
    for (size_t i = 0; i < things.size(); ++i)
        if (!things[i].bomb && things[i].known)
            m_lastInReach[i] = lastInReach(things[i], sight.visible);
    auto lost = [&](const Plan& plan) {
        int count = 0;
        for (size_t i = 0; i < things.size(); ++i) {
            if (plan.cutFrame[i] >= 0) continue;
            const int last = m_lastInReach[i];
            if (last > 0 && last < plan.end() + 6) ++count;
        }
        return count;
    };
    m_planner.look(things, sight.visible, blockedUntil, sight.buttons);
    const Plan& first = m_planner.plan(1);
    if (first.empty()) return {};
    m_now = first;  // the planner's next plan takes the place of this one
    const double nowScore = m_now.value - kLostPenalty * lost(m_now);
    auto worthWaiting = [&](size_t k) {
        const Plan& later = m_planner.plan(1 + kWaits[k]);
        if (later.empty()) return false;
        const double score = later.value - kLostPenalty * lost(later) - kWaitCost * kWaits[k];
        return score > nowScore + 1e-6;
    };
    // Whether any later swipe beats this one decides, not which: the wait that did at the last
    // sighting is weighed first, as it most often does again, and the others only if it fails.
    if (m_lastBetterWait < kWaits.size() && worthWaiting(m_lastBetterWait)) return {};
    for (size_t k = 0; k < kWaits.size(); ++k) {
        if (k == m_lastBetterWait || !worthWaiting(k)) continue;
        m_lastBetterWait = k;
        return {};
    }
    m_lastBetterWait = kWaits.size();

    ++m_swipes;
    m_expectedCuts += m_now.cuts;
    ENG_DEBUG("autoplay: frame %lld: swipe %d, %zu points, %d cuts expected, combo +%d",
              sight.frame, m_swipes, m_now.points.size(), m_now.cuts, m_now.bonus);
    std::swap(m_plan, m_now);
    m_planFrame = sight.frame;
    m_next = 1;
    return {{Type::Down, m_plan.points[0]}};
}

Sight lookAtPlayField() {
    Sight sight;
    eng::Director* director = eng::Director::getInstance();
    sight.frame = static_cast<long long>(director->getTotalFrames());
    sight.frameTime = director->getDeltaTime();
    sight.visible = eng::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    const PlayView view = PlayView::find();
    sight.playing = view.running() && !g_nPause && !g_bGameEnd;
    if (!sight.playing) return sight;
    for (const eng::RefPtr<CFruit>& fruit : view.fruit->getFruitArr()) {
        const eng::Sprite* sprite = fruit->getFruit();
        if (!sprite || !sprite->isVisible()) continue;
        if (!sprite->getBoundingBox().intersectsRect(sight.visible)) continue;
        SeenObject object;
        object.id = sprite;
        object.kind = fruit->getType();
        object.position = sprite->getPosition();
        object.size = {sprite->getContentSize().width * std::fabs(sprite->getScaleX()),
                       sprite->getContentSize().height * std::fabs(sprite->getScaleY())};
        sight.objects.push_back(object);
    }
    return sight;
}

std::vector<eng::Rect> buttonsOverPlayField() {
    std::vector<eng::Rect> buttons;
    const PlayView view = PlayView::find();
    if (!view.running()) return buttons;
    const eng::Node* skip[] = {view.fruit, view.blade};
    collectButtons(view.game, skip, buttons);
    return buttons;
}

eng::PlatformEvent fingerEvent(const FingerAction& action, eng::Vec2 windowPoint) {
    eng::PlatformEvent event;
    switch (action.type) {
        case FingerAction::Type::Down:
            event.type = eng::PlatformEvent::Type::FingerDown;
            break;
        case FingerAction::Type::Move:
            event.type = eng::PlatformEvent::Type::FingerMove;
            break;
        case FingerAction::Type::Up:
            event.type = eng::PlatformEvent::Type::FingerUp;
            break;
    }
    event.finger = 0;
    event.x = windowPoint.x;
    event.y = windowPoint.y;
    return event;
}

}  // namespace autoplay

namespace {

void inject(ScriptRunner& runner, const std::vector<autoplay::FingerAction>& actions) {
    for (const autoplay::FingerAction& action : actions)
        runner.host().injectEvent(
            autoplay::fingerEvent(action, runner.host().designToWindow(action.at)));
}

}  // namespace

void registerAutoplayCommand(ScriptRunner& runner) {
    auto player = std::make_shared<autoplay::AutoPlayer>();
    ScriptRunner::CommandSyntax syntax;
    syntax.usage = "autoplay on|off";
    syntax.minArgs = 1;
    syntax.maxArgs = 1;
    syntax.check = [](const ScriptRunner::Args& args) -> std::string {
        if (args[0] != "on" && args[0] != "off") return "'" + args[0] + "' is neither on nor off";
        return "";
    };
    syntax.run = [player](ScriptRunner& r, const ScriptRunner::Args& args) {
        if (args[0] == "on") {
            r.setBeforeFrame([player](ScriptRunner& runner) {
                autoplay::Sight sight = autoplay::lookAtPlayField();
                // The scene is walked for its buttons only when they can matter: a swipe may be
                // planned.
                if (player->mayPlan(sight)) sight.buttons = autoplay::buttonsOverPlayField();
                inject(runner, player->step(sight));
            });
            return;
        }
        r.setBeforeFrame(nullptr);
        inject(r, player->release());
        ENG_LOG("autoplay: %d swipes (%d abandoned for a bomb), %d cuts expected", player->swipes(),
                player->abandoned(), player->expectedCuts());
    };
    runner.registerCommand("autoplay", std::move(syntax));
}

}  // namespace pelmora
