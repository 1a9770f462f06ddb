// Page-turn transition: the outgoing scene is a page that curls up from its lower-right corner and
// rolls away across the screen, uncovering the incoming scene beneath it. Backwards, the incoming
// scene is the page and rolls down over the outgoing one.
//
// The page scene is rendered into a render-target texture every frame and drawn as a textured
// grid of kColumns x kRows cells, each vertex moved by PageCurl: the page wraps round a
// cylinder lying on it whose axis sweeps from the lower-right corner past the upper-left one. The
// part that has gone over the top lies back down on the page upside down, drawn darker (the back
// of the page); a soft shadow falls on the scene beneath next to the roll.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/transition.h"
#include "engine/render/render_device.h"

namespace eng {

class Renderer;
class Texture2D;

// The curl of a flat page [0, width] x [0, height] (design points) at a progress from 0 (flat)
// to 1 (rolled away entirely: every point has left the page rectangle).
class PageCurl {
public:
    struct Point {
        Vec2 position;       // seen from above, design points
        float height = 0.f;  // above the flat page; draws higher parts over lower ones
        float shade = 1.f;   // light on the paper: 1 flat, darker on the roll and the back
        bool back = false;   // the page's back faces the viewer
    };

    PageCurl(float width, float height, float progress);
    Point deform(const Vec2& p) const;

    const Vec2& getAxisNormal() const { return m_normal; }  // unit, toward the curling corner
    float getAxisOffset() const { return m_axis; }          // the axis line: p . normal = offset
    float getRadius() const { return m_radius; }

private:
    Vec2 m_normal;
    float m_axis = 0.f;
    float m_radius = 0.f;
};

class TransitionPageTurn : public TransitionScene {
public:
    static constexpr int kColumns = 24;
    static constexpr int kRows = 16;

    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards = false);
    bool initWithDuration(float duration, Scene* scene, bool backwards);
    TransitionPageTurn();
    ~TransitionPageTurn() override;
    const char* getDescription() const override { return "TransitionPageTurn"; }
    void cleanup() override;

    // The curled page as a triangle list, back to front: first the part still lying flat (one
    // polygon), then the grid cells that have left it, lowest first. Texture coordinates are
    // those of the flat page (v = 0 at its top). Progress 0..1 is the curl's own (already
    // reversed when backwards).
    static void buildPageMesh(float width, float height, float progress, const Color4B& tint,
                              std::vector<Vertex>& out);

protected:
    void drawTransition(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                        float progress) override;

private:
    // Renders the page scene into m_pageTexture; false without a render device.
    bool renderPage(Scene* page);

    bool m_backwards = false;
    RefPtr<Texture2D> m_pageTexture;           // render target of the device's output size
    std::unique_ptr<Renderer> m_pageRenderer;  // queue of the page scene's own visit
    std::vector<Vertex> m_mesh;                // reused every frame
    bool m_loggedNoTarget = false;
};

}  // namespace eng
