// A running scene and fingers fed straight into the dispatcher, in design points.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/test_world.h"

namespace pelmora_test {

// Runs a scene in the director and turns plain coordinates into touch events, so a test can press,
// slide and lift fingers by calling one-line helpers. SceneTest resets the world on both sides of
// a test and starts the scene; its helpers then go straight to the director's dispatcher. TouchLog
// hangs listeners on nodes through that same dispatcher and turns what they receive into strings a
// test can compare. The listeners keep the log's address, so the log must stay in place while
// touches can still reach them.
inline constexpr float kFrame = 1.f / 60.f;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that the director and scene pointers kept below are taken after the
        // reset, not before it.
        test_support::ResetWorld();
        m_director = eng::Director::getInstance();
        m_scene = eng::Scene::create();
        m_director->runWithScene(m_scene);
        frame();  // enters the scene
    }
    void TearDown() override { test_support::ResetWorld(); }

    eng::EventDispatcher* dispatcher() const { return m_director->getEventDispatcher(); }
    // Each pass advances the clock by kFrame, so frame(60) plays about one second. A count of zero
    // does nothing.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) m_director->mainLoop(kFrame);
    }
    // Sends a list holding a single touch. Two fingers put down with two calls therefore arrive as
    // two began events, and the finger id is what tells them apart in later moves and ends.
    void down(float x, float y, int finger = 0) { dispatcher()->touchesBegan({{finger, {x, y}}}); }
    void move(float x, float y, int finger = 0) { dispatcher()->touchesMoved({{finger, {x, y}}}); }
    void up(float x, float y, int finger = 0) { dispatcher()->touchesEnded({{finger, {x, y}}}); }
    void cancel(float x, float y, int finger = 0) {
        dispatcher()->touchesCancelled({{finger, {x, y}}});
    }
    // No move is sent and no frame runs between the two events.
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    // A plain full-screen layer added to `parent` (the scene by default).
    eng::Layer* addLayer(int z, eng::Node* parent = nullptr) {
        eng::Layer* layer = eng::Layer::create();
        (parent ? parent : m_scene)->addChild(layer, z);
        return layer;
    }

    eng::Director* m_director = nullptr;
    eng::Scene* m_scene = nullptr;  // held by the director
};

// Records what touch listeners saw as "name:phase:finger" lines.
struct TouchLog {
    std::vector<std::string> lines;

    void add(const std::string& name, const char* phase, const eng::Touch* touch) {
        lines.push_back(name + ":" + phase + ":" + std::to_string(touch->getId()));
    }
    // Writes one line for the whole batch: fingers 0 and 2 beginning together give
    // "name:began:0,2". The number of lines thus counts events, not fingers.
    void add(const std::string& name, const char* phase, const std::vector<eng::Touch*>& touches) {
        std::string line = name + ":" + phase + ":";
        for (size_t i = 0; i < touches.size(); ++i) {
            if (i > 0) line += ',';
            line += std::to_string(touches[i]->getId());
        }
        lines.push_back(line);
    }
    void clear() { lines.clear(); }

    // A one-by-one listener on node that claims touches when `claim` says so.
    eng::EventListenerTouchOneByOne* oneByOne(eng::Node* node, const std::string& name, bool claim,
                                              bool swallow) {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The answer is fixed when the listener is made. The line is written before answering, so
        // a touch that is refused still leaves its "began" entry.
        listener->onTouchBegan = [this, name, claim](eng::Touch* t, eng::Event*) {
            add(name, "began", t);
            return claim;
        };
        listener->onTouchMoved = [this, name](eng::Touch* t, eng::Event*) {
            add(name, "moved", t);
        };
        listener->onTouchEnded = [this, name](eng::Touch* t, eng::Event*) {
            add(name, "ended", t);
        };
        listener->onTouchCancelled = [this, name](eng::Touch* t, eng::Event*) {
            add(name, "cancelled", t);
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, node);
        return listener;
    }

    // A multi-touch listener on node, like the blade's.
    eng::EventListenerTouchAllAtOnce* allAtOnce(eng::Node* node, const std::string& name) {
        auto* listener = eng::EventListenerTouchAllAtOnce::create();
        using Touches = const std::vector<eng::Touch*>&;
        // The name is captured by value and the log by address, so the caller's string may go away
        // but the log may not.
        listener->onTouchesBegan = [this, name](Touches t, eng::Event*) { add(name, "began", t); };
        listener->onTouchesMoved = [this, name](Touches t, eng::Event*) { add(name, "moved", t); };
        listener->onTouchesEnded = [this, name](Touches t, eng::Event*) { add(name, "ended", t); };
        listener->onTouchesCancelled = [this, name](Touches t, eng::Event*) {
            add(name, "cancelled", t);
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, node);
        return listener;
    }
};

}  // namespace pelmora_test
