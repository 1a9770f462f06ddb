/*
 * Builds a fixed scene by hand, with constant positions, angles and pictures, so that runs can be
 * compared. The sheets are loaded first, then the layers are filled from the background up to the
 * blade, with addSprite counting the sprites as it goes. The sprays are stepped last, and only
 * then are their particles counted. The trail is the one node here with its own draw(), which
 * queues a command instead of a sprite.
 */
#include "bench/busy_play_field.h"

#include <string>

#include "app/AppDelegate.h"
#include "engine/render/renderer.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/layer.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "play/CPlayer.h"

namespace bench {

namespace {

// Part 1 is used for the whole fruit, parts 2 and 3 for its halves: (6, 2) gives
// fruit/fruit6_2.png.
std::string fruitImage(int kind, int part) {
    return "fruit/fruit" + std::to_string(kind) + "_" + std::to_string(part) + ".png";
}

// Adds one to count for each sprite made. The field ends with 35: 1 background, 6 stains, 12
// halves, 3 lives, 1 title and 12 fruit. The score digits, the sprays and the trail do not pass
// through here and are not counted.
eng::Sprite* addSprite(eng::Node* parent, const std::string& file, eng::Vec2 at, float scale,
                       float rotation, int z, int& count) {
    // As the game asks for its pictures: a frame of the play field's sheets, else the file.
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(file);
    sprite->setPosition(at);
    sprite->setScale(scale);
    sprite->setRotation(rotation);
    parent->addChild(sprite, z);
    ++count;
    return sprite;
}

}  // namespace

TrailNode* TrailNode::create() {
    return eng::createWith<TrailNode>();
}

// The points are passed on as they stand: moving or fading this node would not change the trail.
void TrailNode::draw(eng::Renderer& renderer, const eng::AffineTransform& transform,
                     uint8_t opacity) {
    (void)transform;
    (void)opacity;
    // The queued command runs after draw() has returned, so it holds its own copy of the points
    // and does not depend on this node.
    const std::array<eng::Vec2, 5> copy = points;
    renderer.addCustom(getGlobalZOrder() + 5.f, [copy](eng::Renderer& r) {
        CPlayer::drawLine(r, copy.data(), static_cast<int>(copy.size()));
    });
}

BusyPlayField buildBusyPlayField() {
    LoadPlayFieldSheets();
    BusyPlayField field;
    field.scene = eng::Scene::create();
    eng::Scene* scene = field.scene.get();
    // Refers to the counter inside the result, so nothing has to be copied back before the return.
    int& sprites = field.spriteCount;

    // Effects layer: background, then stains, halves and sprays in the order they were cut.
    eng::Layer* effects = eng::Layer::create();
    scene->addChild(effects, 2);
    addSprite(effects, "GameMain/MainBg.png", {480.f, 320.f}, 1.f, 0.f, 0, sprites);
    struct Cut {
        int kind;
        eng::Vec2 at;
    };
    // The order matters: stains and halves take all six cuts by turn, and the three sprays take
    // entries 2, 3 and 4.
    const Cut cuts[] = {{1, {250, 380}}, {3, {420, 450}}, {6, {600, 400}},
                        {8, {700, 300}}, {2, {330, 250}}, {5, {520, 220}}};
    // A loop of its own, so that the layers of all the stains come before those of any halves
    // among the children of effects.
    for (const Cut& cut : cuts) {
        eng::Layer* effect = eng::Layer::create();
        effects->addChild(effect);
        eng::Sprite* stain =
            addSprite(effect, "GameEffect/juice_" + std::to_string(cut.kind) + ".png", cut.at, 1.5f,
                      0.f, 1, sprites);
        stain->setOpacity(200);
    }
    for (int i = 0; i < 6; ++i) {
        const Cut& cut = cuts[i];
        eng::Layer* effect = eng::Layer::create();
        effects->addChild(effect);
        // Later cuts have fallen further and turned more. For i = 5 the fall is 100, so the halves
        // of the cut at (520, 220) lie at (490, 120) and (550, 120), turned by 210 and -150
        // degrees.
        const float fall = 20.f * float(i);
        addSprite(effect, fruitImage(cut.kind, 2), {cut.at.x - 30.f, cut.at.y - fall}, 1.5f,
                  35.f * float(i + 1), 0, sprites);
        addSprite(effect, fruitImage(cut.kind, 3), {cut.at.x + 30.f, cut.at.y - fall}, 1.5f,
                  -25.f * float(i + 1), 0, sprites);
    }
    const char* sprays[] = {"GameEffect/Green.plist", "GameEffect/Yellow.plist",
                            "GameEffect/Red.plist"};
    eng::ParticleSystem* systems[3] = {};
    for (int i = 0; i < 3; ++i) {
        eng::Layer* effect = eng::Layer::create();
        effects->addChild(effect);
        systems[i] = eng::ParticleSystem::create(sprays[i]);
        systems[i]->setPosition(cuts[i + 2].at);
        effect->addChild(systems[i], 2);
    }

    // Lives and score.
    eng::Layer* lives = eng::Layer::create();
    scene->addChild(lives, 3);
    for (int i = 0; i < 3; ++i)
        addSprite(lives, "Player/PlayerHp/PlayerHp.png", {760.f + 60.f * float(i), 605.f}, 1.f, 0.f,
                  4, sprites);
    eng::Layer* score = eng::Layer::create();
    scene->addChild(score, 4);
    addSprite(score, "GameMain/SceneTitle.png", {50.f, 590.f}, 1.f, 0.f, 1, sprites);
    eng::LabelAtlas* digits = eng::LabelAtlas::create("1284", "fonts/GameScore.png", 17, 29, '0');
    digits->setPosition(80.f, 570.f);
    score->addChild(digits, 2);

    // Fruit layer: a dozen fruit spinning in the air, each in its own layer as the game has it.
    eng::Layer* fruitLayer = eng::Layer::create();
    scene->addChild(fruitLayer, 6);
    for (int i = 0; i < 12; ++i) {
        eng::Layer* fruit = eng::Layer::create();
        fruitLayer->addChild(fruit);
        // x runs from 120 to 835 in steps of 65, while (i * 7) % 8 gives 0, 7, 6, 5 and so on,
        // which scatters the heights between 180 and 460. Neighbours also differ in kind, so no
        // two fruit in a row use the same picture.
        const eng::Vec2 at{120.f + 65.f * float(i), 180.f + 40.f * float((i * 7) % 8)};
        addSprite(fruit, fruitImage(i % 8 + 1, 1), at, 1.5f, 29.f * float(i), 0, sprites);
    }

    // The blade and its five-point trail, a swipe across the middle.
    eng::Layer* blade = eng::Layer::create();
    scene->addChild(blade, 10);
    TrailNode* trail = TrailNode::create();
    trail->points = {
        eng::Vec2{300.f, 260.f}, {360.f, 300.f}, {430.f, 330.f}, {500.f, 350.f}, {570.f, 360.f}};
    blade->addChild(trail);

    // A tenth of a second into the spray: the burst has emitted and every droplet is alive.
    for (int step = 0; step < 6; ++step)
        for (eng::ParticleSystem* system : systems) system->update(1.f / 60.f);
    // The number alive changes with the updates, so it is taken after the last one.
    for (eng::ParticleSystem* system : systems) field.particleCount += system->getParticleCount();
    return field;
}

}  // namespace bench
