// What the fruit, spawner and hit tests share: the play field's layers in a running scene (as the
// play scene stacks them), 40 x 40 pictures for every kind, short sounds for the throws and the
// combo call-outs and a long fuse, a fresh virtual mixer, and a finger that slices a point.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/rand48.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game_test_fixture.h"
#include "items/CEffectMgr.h"
#include "play/CFruit.h"
#include "play/CFruitManage.h"
#include "play/CPlayer.h"
#include "status/CPlayerLife.h"
#include "status/CPlayerScore.h"
#include "test_game_music_files.h"

namespace fruit_test {

inline constexpr int kPicture = 40;  // every kind's picture is kPicture x kPicture; shown at 1.5

class FieldTest : public game_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The other layers' pictures and sounds are not written here: keep their misses quiet.
        m_logLevel = eng::getLogLevel();
        eng::setLogLevel(eng::LogLevel::None);
        for (int kind = 1; kind <= 10; ++kind)
            image("fruit/fruit" + std::to_string(kind) + "_1.png", kPicture, kPicture);
        const std::string root = m_resources.path() + "/GameMusic/";
        sound_test::WriteWav(root + "ThrowFruit.mp3", 0.1);
        sound_test::WriteWav(root + "Bombsound.mp3", 10.0);  // a fuse that outlasts every test
        for (const char* file : {"Hit_great.ogg", "Hit_perfect.ogg", "Hit_unbelievable.ogg"})
            sound_test::WriteWav(root + file, 0.5);
        sound_test::FreshMixer();
        m_music = sound_test::ResetSoundManager();

        m_scene = eng::Scene::create();
        m_play = eng::Layer::create();
        m_scene->addChild(m_play);
        run(m_scene);
    }
    void TearDown() override {
        GameTest::TearDown();
        eng::AudioEngine::end();
        eng::setLogLevel(m_logLevel);
    }

    // The play field of a game of `level` (0 or less: classic), stacked as the play scene does,
    // from a reseeded generator, in place of the previous one. Its first frame update comes
    // with the next frame().
    CFruitManage* startField(int level, long seed = 0) {
        if (m_field) {  // a new game: the last one's layers go and are forgotten
            lift();
            m_play->removeAllChildren();
            newGame();
        }
        g_iLevel = level;
        eng::srand48Game(seed);
        m_play->addChild(CEffectMgr::getInstance(), 2);
        m_play->addChild(CPlayerScore::getInstance(), 4);
        m_play->addChild(CFruitManage::getInstance(), 6);
        m_play->addChild(CPlayer::getInstance(), 10);
        m_play->addChild(
            level <= 0 ? static_cast<eng::Node*>(CPlayerLife::getInstance()) : eng::Layer::create(),
            3);
        m_field = CFruitManage::getInstance();
        return m_field;
    }

    // A listed object of `kind` held still at pos: no steps, no spin, a fixed rotation.
    CFruit* still(int kind, eng::Vec2 pos, float rotation = 0.f) {
        CFruit* fruit = m_field->PutFruit(pos, kind);
        fruit->ControlSch(1e6f);
        fruit->getFruit()->stopAllActions();
        fruit->getFruit()->setRotation(rotation);
        return fruit;
    }

    // The finger (put down 30 points to the left if it is up) moves from 30 points left of p
    // onto p: the blade moves, and its current point is p for the next frame's scan.
    void slice(eng::Vec2 p) {
        if (!m_fingerDown) down(p.x - 30.f, p.y);
        m_fingerDown = true;
        move(p.x - 30.f, p.y);
        move(p.x, p.y);
    }
    // The finger lifts (the blade closes an open combo window at once).
    void lift() {
        if (m_fingerDown) up(0.f, 0.f);
        m_fingerDown = false;
    }
    // The finger comes down on p and rests there.
    void rest(eng::Vec2 p) {
        lift();
        down(p.x, p.y);
        m_fingerDown = true;
    }

    // Effect kinds on the effects layer, oldest first.
    std::vector<int> effectKinds() const {
        std::vector<int> kinds;
        CEffectMgr* effects = CEffectMgr::getInstance();
        effects->sortAllChildren();
        for (eng::Node* child : effects->getChildren())
            if (child->getTag() >= 1) kinds.push_back(child->getTag());
        return kinds;
    }
    int score() const { return CPlayerScore::getInstance()->getCurScore(); }
    size_t listed() const { return m_field->getFruitArr().size(); }
    // The CFruit children of the fruit layer.
    size_t fruitChildren() const {
        size_t n = 0;
        for (eng::Node* child : m_field->getChildren())
            if (dynamic_cast<CFruit*>(child)) ++n;
        return n;
    }

    eng::Scene* m_scene = nullptr;
    eng::Layer* m_play = nullptr;  // the play scene's layer
    CFruitManage* m_field = nullptr;
    CGameMusic* m_music = nullptr;
    bool m_fingerDown = false;
    eng::LogLevel m_logLevel = eng::LogLevel::Info;
};

}  // namespace fruit_test
