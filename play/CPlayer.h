// CPlayer: the blade, a full-screen layer of the play scene that follows the player's finger.
//
// It keeps the finger's current point (hit resolution tests it against every object), a moving
// flag without which nothing is cut, and up to five recent finger points from which the trail
// is drawn. The points decay by themselves: one is dropped every second drawn frame, so the
// trail shrinks away shortly after the finger stops or lifts.
//
// Index: instance / touch handlers / drawing step and decay / trail geometry.
#pragma once

#include <array>
#include <vector>

#include "app/PlayComponent.h"
#include "engine/render/render_device.h"
#include "engine/scene/layer.h"

namespace eng {
class Event;
class Renderer;
class Touch;
}  // namespace eng

class CPlayer : public eng::LayerColor, public PlayComponent<CPlayer> {
public:
    static constexpr int kMaxPoints = 5;
    // A move no longer than this (squared, in whole points) is a wiggle, not a swipe.
    static constexpr int kMoveThresholdSq = 24;
    // 6 vertices for the tip plus 12 per further segment.
    static constexpr int kMaxTrailVertices = 6 + 12 * (kMaxPoints - 2);

    // getInstance() and peek() come from PlayComponent; DelPlayer forgets the instance.
    static void DelPlayer() { forget(); }
    static CPlayer* create();

    // Transparent and full-screen; registers the multi-touch listener of the blade.
    bool init() override;

    // The finger's current point, in play-scene design points.
    eng::Vec2 getPlayerPos() const { return m_tCurPos; }
    // The blade is moving: only then does it cut.
    bool getMove() const { return m_bMove; }
    // Stored trail points, oldest first (the state dump and the autoplayer read them).
    int getPointNum() const { return m_iPointNum; }
    eng::Vec2 getPoint(int index) const { return m_tPoint[static_cast<size_t>(index)]; }

    // --- Touch handlers (only the first touch of each list counts) ---
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);

    // Called by the engine every frame the blade is visited, paused or not: the decay, then the
    // trail's draw command. The colour layer's own quad is never drawn.
    void draw(eng::Renderer& renderer, const eng::AffineTransform& transform,
              uint8_t opacity) override;

    // --- Trail geometry ---
    // Fills `out` with the trail's coloured triangles for points[0 .. n-1] (oldest first) and
    // returns the vertex count: 0 for n <= 2, else 6 + 12 * (n - 2). `out` holds at least
    // kMaxTrailVertices; n is clamped to kMaxPoints.
    static int BuildTrail(const eng::Vec2* points, int n, eng::Vertex* out);
    // Draws the trail of points[0 .. n-1] now; the renderer's custom command calls it.
    static void drawLine(eng::Renderer& renderer, const eng::Vec2* points, int n);

    const char* getDescription() const override { return "CPlayer"; }

private:
    // Drops the oldest stored point.
    void DropOldest();

    std::array<eng::Vec2, kMaxPoints> m_tPoint{};  // trail points, oldest first; slots past
                                                   // m_iPointNum keep their old values
    eng::Vec2 m_tCurPos;   // the finger's current point; set by every touch began and moved
    int m_iPointNum = 0;   // points in use, 0 to 5
    int m_iDrawPhase = 0;  // decay toggle: 0 draws and flips, 1 drops a point and flips back
    bool m_bMove = false;  // the finger has moved more than sqrt(24) points since it went down
};
