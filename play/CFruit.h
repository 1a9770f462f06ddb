// CFruit: one thrown object of the play field, a fruit (kinds 1 to 8) or a bomb (9 classic,
// 10 level). It shows one spinning sprite and moves it by its own step physics: a sideways speed
// that never changes and a vertical speed that loses a little at every step, so the object rises
// from below the screen, slows, turns and falls. A bomb knocked away by the blade while bombs are
// harmless flies off in a straight line and hides itself when it leaves the screen.
//
// A CFruit never removes itself; it only hides its sprite. The fruit layer (CFruitManage) lists
// it, reads it through the getters, and removes it once it is hidden.
#pragma once

#include "engine/actions/action.h"
#include "engine/base/geometry.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"

class CFruit : public eng::Layer {
public:
    static constexpr float kBounceStepTime = 0.025f;  // seconds between knock-away steps

    static CFruit* create();

    // Creation step: the base layer, then initialize(). The layer stays at the origin, so the
    // sprite's position is in play-scene coordinates.
    bool init() override;
    // Start values of every field (a kind-0 object that does not move yet).
    void initialize();

    // Makes this a fruit or bomb of `kind` at pos and starts it moving. Called once, right after
    // create(). Draws two random numbers: the sideways speed, then the vertical speed.
    void CreateFruit(const eng::Vec2& pos, int kind);
    // Sets the step interval (seconds per step, also each step's move duration).
    void ControlSch(float interval) { m_fMoveTime = interval; }
    // Knocks the object away. angle is the knock-away value of CFruitManage::getRotating: the
    // bearing, in degrees clockwise from straight up, from the object back towards the finger.
    // A value that is not finite (no finger direction) sends the object straight up.
    void BounceBomb(float angle);

    // Unit vector of the knock-away flight for a getRotating value: the opposite of the bearing,
    // so the object flies from the finger point through itself and on. Not finite: straight up.
    static eng::Vec2 BounceDirection(float angle);

    eng::Sprite* getFruit() const { return m_pFruit; }
    int getType() const { return m_iType; }
    float getSpeedY() const { return m_fSpeedY; }
    bool getBounch() const { return m_bBounch; }

    // Called every frame once CreateFruit has run: one step and one knock-away step at most.
    void update(float dt) override;
    // One step: the vertical speed changes first, then a move of (speedX, speedY) starts.
    void FruitMove();
    // One knock-away step: 20 points along the knock-away line, then the off-screen test.
    void BounceMove();
    // Hides the sprite (and stops the fuse sound) once it has crossed an edge of the screen.
    void SetVisible();

    const char* getDescription() const override { return "CFruit"; }

private:
    eng::Sprite* m_pFruit;  // the object's sprite, a child of this layer (weak)
    // The move started by the latest step; stopped when the object is knocked away. Held here
    // (not weak) so that stopping a move that has already finished is harmless.
    eng::RefPtr<eng::Action> m_pMoveAction;
    bool m_bBounch;        // knocked away by the blade; set by BounceBomb
    int m_iType;           // kind: 1-8 fruit, 9 classic bomb, 10 level bomb; set by CreateFruit
    float m_fMoveTime;     // seconds between steps and length of each step's move; ControlSch
    float m_fMoveTick;     // seconds gathered towards the next step
    float m_fBounceTick;   // seconds gathered towards the next knock-away step
    float m_fBounceAngle;  // knock-away value handed over by BounceBomb (see BounceDirection)
    float m_fBounceSpeed;  // points per knock-away step
    float m_fSpeedX;       // points per step, sideways; fixed by CreateFruit
    float m_fSpeedY;       // points per step, upwards positive; loses a little at every step
};
