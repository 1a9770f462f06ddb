#include "automation/autoplay/autoplay_platform.h"

#include <algorithm>

#include "automation/scene_commands.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/ui/pressables.h"

namespace pelmora {

namespace {

bool isFinger(eng::PlatformEvent::Type type) {
    using Type = eng::PlatformEvent::Type;
    return type == Type::FingerDown || type == Type::FingerMove || type == Type::FingerUp ||
           type == Type::FingerCancel;
}

}  // namespace

const std::vector<std::string>& AutoplayPlatform::buttonsBetweenGames() {
    static const std::vector<std::string> s_buttons = {
        "BuyScene/Cancel.png",  // the gift offer, at a game's start and end: declined
        "GameMain/Hint.png",    // the level's task, before a level game starts: read
        "GameEnd/ReStare.png",  // either end screen: the same game again
    };
    return s_buttons;
}

AutoplayPlatform::AutoplayPlatform(eng::Platform& inner) : ForwardingPlatform(inner) {
    ENG_LOG("autoplay: the computer plays; clicks and touches are ignored (keys still work)");
}

AutoplayPlatform::~AutoplayPlatform() {
    ENG_LOG(
        "autoplay: %d swipes (%d abandoned for a bomb), %d cuts expected, %d buttons pressed "
        "between games, %d touches of a person ignored",
        m_player.swipes(), m_player.abandoned(), m_player.expectedCuts(), m_presses,
        m_ignoredTouches);
}

void AutoplayPlatform::pollEvents(std::vector<eng::PlatformEvent>& out) {
    m_events.clear();
    m_inner.pollEvents(m_events);
    for (const eng::PlatformEvent& event : m_events) {
        if (!isFinger(event.type)) {
            out.push_back(event);
            continue;
        }
        if (event.type == eng::PlatformEvent::Type::FingerDown && m_ignoredTouches++ == 0)
            ENG_LOG("autoplay: a click or touch ignored: the computer is playing");
    }

    // A tap between games lifts first: its press comes with the lift, so no game can have started
    // since its finger went down.
    if (m_tapDown) {
        inject(pressBetweenGames(), out);
        return;
    }
    autoplay::Sight sight = autoplay::lookAtPlayField();
    if (m_player.mayPlan(sight)) sight.buttons = autoplay::buttonsOverPlayField();
    const bool wasDown = m_player.fingerDown();
    std::vector<autoplay::FingerAction> actions = m_player.step(sight);
    if (sight.playing || wasDown || m_player.fingerDown()) {
        // In play nothing is pressed: a button watched before the game starts over afterwards.
        m_restingImage.clear();
        m_rested = 0.f;
    } else if (actions.empty()) {
        actions = pressBetweenGames();
    }
    inject(actions, out);
}

std::vector<autoplay::FingerAction> AutoplayPlatform::pressBetweenGames() {
    using Type = autoplay::FingerAction::Type;
    if (m_tapDown) {
        m_tapDown = false;
        m_restingImage.clear();
        m_rested = 0.f;
        return {{Type::Up, m_restingAt}};
    }
    const std::vector<std::string>& wanted = buttonsBetweenGames();
    const std::vector<eng::Pressable> pressables = SceneCommands::onScreenPressables();
    const auto target = std::find_if(pressables.begin(), pressables.end(), [&](const auto& p) {
        return std::find(wanted.begin(), wanted.end(), p.image) != wanted.end();
    });
    if (target == pressables.end()) {
        m_restingImage.clear();
        m_rested = 0.f;
        return {};
    }
    // A popup grows in and a board slides in: a button is pressed where it comes to rest.
    if (target->image == m_restingImage && target->centre.x == m_restingAt.x &&
        target->centre.y == m_restingAt.y) {
        m_rested += eng::Director::getInstance()->getDeltaTime();
    } else {
        m_restingImage = target->image;
        m_restingAt = target->centre;
        m_rested = 0.f;
    }
    if (m_rested < kRestBeforePress) return {};
    ++m_presses;
    ENG_DEBUG("autoplay: presses %s", m_restingImage.c_str());
    m_tapDown = true;
    return {{Type::Down, m_restingAt}};
}

void AutoplayPlatform::inject(const std::vector<autoplay::FingerAction>& actions,
                              std::vector<eng::PlatformEvent>& out) const {
    const eng::Director* director = eng::Director::getInstance();
    for (const autoplay::FingerAction& action : actions)
        out.push_back(autoplay::fingerEvent(action, director->convertToUI(action.at)));
}

}  // namespace pelmora
