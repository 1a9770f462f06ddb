// Renderer: the per-frame render queue.
//
// The visit of the running scene queues commands (textured quads, triangle lists, custom
// commands), each with a global z-order. render() sorts them by global z (stable, so equal z
// keeps visit order), merges neighbours that share texture and blend into one device call, and
// maps design points to device pixels.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/render_device.h"

namespace eng {

class Texture2D;

class Renderer {
public:
    Renderer();
    ~Renderer();

    void beginFrame();
    // What is queued from here to the end of the frame is drawn as usual but left out of the
    // figures below and of captures: an overlay (the frame-time readout) that must not count
    // its own vertices among the scene's.
    void beginUncounted();
    // Four corners in design points, in the order bottom-left, bottom-right, top-left, top-right.
    void addQuad(float globalZ, const Texture2D* texture, const Vertex quad[4],
                 BlendMode blend = BlendMode::Alpha);
    // Many quads at once (four corners each, same order as addQuad): particles, label glyphs.
    void addQuads(float globalZ, const Texture2D* texture, std::span<const Vertex> quads,
                  BlendMode blend = BlendMode::Alpha);
    // The same, written in place: room for `quadCount` quads in the queue, to be filled before
    // anything else is queued. Empty when nothing would be drawn (no quads, a texture made
    // without a device, queueing from a custom command).
    std::span<Vertex> queueQuads(float globalZ, const Texture2D* texture, size_t quadCount,
                                 BlendMode blend = BlendMode::Alpha);
    // A triangle list (every three vertices one triangle), design points; texture may be null.
    // Two triangles a b c, c b d in a row are drawn as the quad they make.
    void addTriangles(float globalZ, const Texture2D* texture, std::span<const Vertex> vertices,
                      BlendMode blend = BlendMode::Alpha);
    // Runs `command` at its place in the sorted queue; it may call drawTriangles() (queueing
    // from inside render() is ignored).
    void addCustom(float globalZ, std::function<void(Renderer&)> command);
    // For custom commands: draws right now, in design points.
    void drawTriangles(const Texture2D* texture, std::span<const Vertex> vertices,
                       BlendMode blend = BlendMode::Alpha);

    // designToDevice maps design points to device pixels (flipping y). Clears with clearColor.
    void render(RenderDevice& device, const AffineTransform& designToDevice,
                const Color4B& clearColor);

    // What the scene asked to draw, before any batching: one entry per queued quad list or
    // triangle list (and per drawTriangles() of a custom command), design points, in the order
    // they are drawn. For benchmarks that draw the same moment another way.
    struct CapturedDraw {
        std::string picture;  // the texture's file; empty for plain colour
        BlendMode blend = BlendMode::Alpha;
        bool quads = false;            // four corners per quad (as addQuad), else triangles
        std::vector<Vertex> vertices;  // design points
    };
    // While set, render() also appends to `out` (null to stop).
    void setCapture(std::vector<CapturedDraw>* out);

    // Figures of the last render() for benchmarks and the debug overlay.
    size_t lastCommandCount() const;
    size_t lastDeviceCalls() const;
    size_t lastVertexCount() const;  // vertices handed to the device

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
