// Index: commands and vertices / batching / queueing / drawing.
// Renderer: queue, sort, batch.
//
// Commands are small records pointing into one vertex arena (design points). render() walks
// them in global-z order and appends each one's vertices, already mapped to device pixels, to a
// reused output buffer with an index buffer; the buffer goes to the device whenever the texture
// or blend changes, before a custom command, and at the end. In steady state nothing is
// allocated: every buffer keeps its capacity from frame to frame.
//
// On a device that only keeps its draws (headless, where most frames are never looked at) the
// batching waits: render() sorts the queue and runs the custom commands, recording what they
// draw, and hands the frame to the device as it stands. The device batches it through drawNow()
// only if its pixels are read. The frame moves to a second set of buffers so the next frame can
// be queued meanwhile; the two sets swap, so nothing is allocated there either.
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/texture.h"

namespace eng {

// --- Commands and vertices ---

namespace {

enum class Kind : uint8_t { Quads, Triangles, Custom };

struct Command {
    float z;
    Kind kind;
    BlendMode blend;
    TextureId texture;
    const Texture2D* picture;  // for captures only: alive while its node is queued
    uint32_t first;            // first vertex in the arena, or index of the custom command
    uint32_t count;            // vertices
    bool counted = true;       // in lastDeviceCalls and lastVertexCount (not an overlay)
};

inline bool sameVertex(const Vertex& a, const Vertex& b) {
    return std::memcmp(&a, &b, sizeof(Vertex)) == 0;
}

// The vertices one frame queues. It grows and never shrinks, and a new frame only sets the
// count back: queueing hands out room that the caller fills at once, so clearing or
// default-filling it first (what a vector's resize does) would write every vertex twice.
class VertexArena {
public:
    size_t size() const { return m_used; }
    void clear() { m_used = 0; }
    void swap(VertexArena& other) {
        m_storage.swap(other.m_storage);
        std::swap(m_used, other.m_used);
    }
    // Room for `count` more vertices, to be written by the caller.
    Vertex* grow(size_t count) {
        if (m_storage.size() < m_used + count)
            m_storage.resize(std::max(m_used + count, m_storage.size() * 2));
        Vertex* room = m_storage.data() + m_used;
        m_used += count;
        return room;
    }
    Vertex& operator[](size_t i) { return m_storage[i]; }
    const Vertex& operator[](size_t i) const { return m_storage[i]; }

private:
    std::vector<Vertex> m_storage;
    size_t m_used = 0;  // vertices of the present frame, from the start of m_storage
};

}  // namespace

// --- Batching ---

// One frame's commands and what they draw. In a frame handed over unbatched, a custom
// command's first/count name the draws it made, in `recorded`.
struct Frame {
    std::vector<Command> commands;
    VertexArena vertices;           // design points, as queued
    std::vector<Command> recorded;  // triangle lists drawn by custom commands, in their order

    void clear() {
        commands.clear();
        vertices.clear();
        recorded.clear();
    }
    void swap(Frame& other) {
        commands.swap(other.commands);
        vertices.swap(other.vertices);
        recorded.swap(other.recorded);
    }
};

struct Renderer::Impl final : DeferredFrame {
    Frame queue;
    std::vector<std::function<void(Renderer&)>> customs;
    bool needsSort = false;          // some command came with a lower z than the one before it
    bool recording = false;          // running custom commands for a frame handed over unbatched
    bool queueingUncounted = false;  // since beginUncounted() in this frame

    // The frame last handed to a device unbatched, and how it maps to device pixels.
    Frame kept;
    AffineTransform keptToDevice;
    uint64_t keptBy = 0;       // serial of that device
    bool keptIsLast = false;   // it is the last frame rendered
    bool keptCounted = false;  // and lastDeviceCalls/lastDeviceVertices describe it

    // Output of the current batch, device pixels.
    std::vector<Vertex> out;
    std::vector<int> indices;
    size_t outCount = 0;
    size_t indexCount = 0;
    TextureId batchTexture = 0;
    BlendMode batchBlend = BlendMode::Alpha;
    bool batchCounted = true;

    RenderDevice* device = nullptr;  // set during render()
    std::vector<Renderer::CapturedDraw>* capture = nullptr;

    void captureDraw(const Texture2D* texture, BlendMode blend, bool quads, const Vertex* v,
                     size_t count) {
        if (!capture) return;
        capture->push_back({texture ? texture->getPath() : std::string(), blend, quads,
                            std::vector<Vertex>(v, v + count)});
    }
    AffineTransform toDevice;
    size_t lastCommands = 0;
    size_t deviceCalls = 0;
    size_t lastDeviceCalls = 0;
    size_t deviceVertices = 0;
    size_t lastDeviceVertices = 0;

    // A command for `count` vertices at the end of the arena; null when queueing is ignored.
    Vertex* push(float z, Kind kind, const Texture2D* texture, BlendMode blend, size_t count) {
        if (device || recording) return nullptr;  // queued from a custom command: see the header
        std::vector<Command>& commands = queue.commands;
        if (!commands.empty() && z < commands.back().z) needsSort = true;
        const auto first = static_cast<uint32_t>(queue.vertices.size());
        commands.push_back({z, kind, blend, texture ? texture->getId() : 0, texture, first,
                            static_cast<uint32_t>(count), !queueingUncounted});
        return queue.vertices.grow(count);
    }
    void push(float z, Kind kind, const Texture2D* texture, BlendMode blend,
              std::span<const Vertex> v) {
        if (Vertex* to = push(z, kind, texture, blend, v.size())) std::copy(v.begin(), v.end(), to);
    }

    void reserve(size_t moreVertices, size_t moreIndices) {
        if (out.size() < outCount + moreVertices)
            out.resize(std::max(outCount + moreVertices, out.size() * 2));
        if (indices.size() < indexCount + moreIndices)
            indices.resize(std::max(indexCount + moreIndices, indices.size() * 2));
    }

    void put(const Vertex& v) {
        Vertex& d = out[outCount++];
        d.x = toDevice.a * v.x + toDevice.c * v.y + toDevice.tx;
        d.y = toDevice.b * v.x + toDevice.d * v.y + toDevice.ty;
        d.color = v.color;
        d.u = v.u;
        d.v = v.v;
    }

    // Corners bottom-left, bottom-right, top-left, top-right: triangles (0 1 2) and (2 1 3).
    // Sharing the two corners lets SDL's software renderer blit an upright quad as a rectangle.
    // That blit ignores a texture turned a quarter (a rotated sheet frame): unless u runs along
    // x and v along y, the quad goes as a fan of four triangles round its centre, which SDL
    // cannot take for a rectangle and rasterises as it should.
    void appendQuad(const Vertex& bl, const Vertex& br, const Vertex& tl, const Vertex& tr) {
        const int base = static_cast<int>(outCount);
        int* i = &indices[indexCount];
        put(bl);
        put(br);
        put(tl);
        put(tr);
        if (bl.u == tl.u && br.u == tr.u && bl.v == br.v && tl.v == tr.v) {
            i[0] = base, i[1] = base + 1, i[2] = base + 2;
            i[3] = base + 2, i[4] = base + 1, i[5] = base + 3;
            indexCount += 6;
            return;
        }
        // The centre is the middle of the shared diagonal (bottom-right to top-left).
        Vertex& c = out[outCount++];
        const Vertex &dr = out[base + 1], &dl = out[base + 2];
        c.x = (dr.x + dl.x) * 0.5f;
        c.y = (dr.y + dl.y) * 0.5f;
        c.u = (br.u + tl.u) * 0.5f;
        c.v = (br.v + tl.v) * 0.5f;
        c.color = {
            uint8_t((br.color.r + tl.color.r + 1) / 2), uint8_t((br.color.g + tl.color.g + 1) / 2),
            uint8_t((br.color.b + tl.color.b + 1) / 2), uint8_t((br.color.a + tl.color.a + 1) / 2)};
        const int centre = base + 4;
        const int ring[5] = {base, base + 1, base + 3, base + 2, base};  // BL BR TR TL BL
        for (int k = 0; k < 4; ++k) {
            i[3 * k] = centre;
            i[3 * k + 1] = ring[k];
            i[3 * k + 2] = ring[k + 1];
        }
        indexCount += 12;
    }

    void appendQuads(const Vertex* v, size_t count) {
        const size_t quads = count / 4;
        reserve(quads * 5, quads * 12);
        for (size_t q = 0; q < quads; ++q, v += 4) appendQuad(v[0], v[1], v[2], v[3]);
    }

    void appendTriangles(const Vertex* v, size_t count) {
        count -= count % 3;
        reserve(count, count * 2);  // six corners in: at most five out, twelve indices
        size_t i = 0;
        while (i < count) {
            if (i + 6 <= count && sameVertex(v[i + 2], v[i + 3]) &&
                sameVertex(v[i + 1], v[i + 4])) {
                appendQuad(v[i], v[i + 1], v[i + 2], v[i + 5]);
                i += 6;
                continue;
            }
            const int base = static_cast<int>(outCount);
            put(v[i]);
            put(v[i + 1]);
            put(v[i + 2]);
            indices[indexCount++] = base;
            indices[indexCount++] = base + 1;
            indices[indexCount++] = base + 2;
            i += 3;
        }
    }

    // Without a device the batch is only counted (figures of a frame not drawn yet).
    void flush() {
        if (indexCount > 0) {
            if (device)
                device->drawGeometry(batchTexture, out.data(), static_cast<int>(outCount),
                                     indices.data(), static_cast<int>(indexCount), batchBlend);
            if (batchCounted) {
                ++deviceCalls;
                deviceVertices += outCount;
            }
        }
        outCount = 0;
        indexCount = 0;
    }

    // One triangle list on its own, as a custom command draws it.
    void drawAlone(TextureId texture, BlendMode blend, const Vertex* v, size_t count) {
        flush();
        batchTexture = texture;
        batchBlend = blend;
        appendTriangles(v, count);
        flush();
    }

    void startBatching(const AffineTransform& designToDevice) {
        toDevice = designToDevice;
        deviceCalls = 0;
        deviceVertices = 0;
        batchCounted = true;
        outCount = 0;
        indexCount = 0;
    }
    void finishBatching() {
        flush();
        lastDeviceCalls = deviceCalls;
        lastDeviceVertices = deviceVertices;
    }

    // Batches `frame` in order. Custom commands run now (`self` given: they draw through
    // drawTriangles) or replay what they recorded.
    void batch(const Frame& frame, Renderer* self) {
        bool open = false;
        for (const Command& c : frame.commands) {
            if (c.kind == Kind::Custom) {
                flush();
                open = false;
                batchCounted = c.counted;  // for what it draws
                if (self) {
                    customs[c.first](*self);
                    continue;
                }
                for (uint32_t r = c.first; r < c.first + c.count; ++r) {
                    const Command& d = frame.recorded[r];
                    drawAlone(d.texture, d.blend, &frame.vertices[d.first], d.count);
                }
                continue;
            }
            if (open &&
                (c.texture != batchTexture || c.blend != batchBlend || c.counted != batchCounted))
                flush();
            batchTexture = c.texture;
            batchBlend = c.blend;
            batchCounted = c.counted;
            open = true;
            if (c.counted)
                captureDraw(c.picture, c.blend, c.kind == Kind::Quads, &frame.vertices[c.first],
                            c.count);
            if (c.kind == Kind::Quads)
                appendQuads(&frame.vertices[c.first], c.count);
            else
                appendTriangles(&frame.vertices[c.first], c.count);
        }
    }

    void batchKept(RenderDevice* target) {
        const size_t calls = lastDeviceCalls, vertices = lastDeviceVertices;
        auto* const capturing = capture;
        capture = nullptr;  // a capture describes render() calls made while it was set
        device = target;
        startBatching(keptToDevice);
        batch(kept, nullptr);
        finishBatching();
        device = nullptr;
        capture = capturing;
        if (keptIsLast) {
            keptCounted = true;
        } else {  // a later render() left its own figures
            lastDeviceCalls = calls;
            lastDeviceVertices = vertices;
        }
    }

    void drawNow(RenderDevice& target) override {
        if (device) return;  // never while rendering: render() clears the screen first
        batchKept(&target);
    }
    bool usesTexture(TextureId id) const override {
        for (const Command& c : kept.commands)
            if (c.kind != Kind::Custom && c.texture == id) return true;
        for (const Command& d : kept.recorded)
            if (d.texture == id) return true;
        return false;
    }
    // The figures of the last frame, counting a kept one first if need be.
    void countKept() {
        if (keptIsLast && !keptCounted) batchKept(nullptr);
    }
};

// --- Queueing ---

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() {
    if (RenderDevice* device = RenderDevice::findLive(m_impl->keptBy))
        device->forgetFrame(m_impl.get());
}

void Renderer::beginFrame() {
    m_impl->queue.clear();
    m_impl->customs.clear();
    m_impl->needsSort = false;
    m_impl->queueingUncounted = false;
}

void Renderer::beginUncounted() {
    m_impl->queueingUncounted = true;
}

void Renderer::addQuad(float globalZ, const Texture2D* texture, const Vertex quad[4],
                       BlendMode blend) {
    if (texture && texture->getId() == 0) return;  // made without a device: nothing to draw
    m_impl->push(globalZ, Kind::Quads, texture, blend, std::span<const Vertex>(quad, 4));
}

void Renderer::addQuads(float globalZ, const Texture2D* texture, std::span<const Vertex> quads,
                        BlendMode blend) {
    if (quads.size() < 4 || (texture && texture->getId() == 0)) return;
    m_impl->push(globalZ, Kind::Quads, texture, blend,
                 quads.first(quads.size() - quads.size() % 4));
}

std::span<Vertex> Renderer::queueQuads(float globalZ, const Texture2D* texture, size_t quadCount,
                                       BlendMode blend) {
    if (quadCount == 0 || (texture && texture->getId() == 0)) return {};
    Vertex* to = m_impl->push(globalZ, Kind::Quads, texture, blend, quadCount * 4);
    return to ? std::span<Vertex>(to, quadCount * 4) : std::span<Vertex>();
}

void Renderer::addTriangles(float globalZ, const Texture2D* texture,
                            std::span<const Vertex> vertices, BlendMode blend) {
    if (vertices.size() < 3 || (texture && texture->getId() == 0)) return;
    m_impl->push(globalZ, Kind::Triangles, texture, blend, vertices);
}

void Renderer::addCustom(float globalZ, std::function<void(Renderer&)> command) {
    if (!command) return;
    Impl& m = *m_impl;
    if (m.device || m.recording) return;
    if (!m.queue.commands.empty() && globalZ < m.queue.commands.back().z) m.needsSort = true;
    m.queue.commands.push_back({globalZ, Kind::Custom, BlendMode::Alpha, 0, nullptr,
                                static_cast<uint32_t>(m.customs.size()), 0, !m.queueingUncounted});
    m.customs.push_back(std::move(command));
}

// --- Drawing ---

void Renderer::drawTriangles(const Texture2D* texture, std::span<const Vertex> vertices,
                             BlendMode blend) {
    Impl& m = *m_impl;
    if (!(m.device || m.recording) || vertices.size() < 3 || (texture && texture->getId() == 0))
        return;
    const TextureId id = texture ? texture->getId() : 0;
    if (m.recording) {
        Frame& q = m.queue;
        q.recorded.push_back({0.f, Kind::Triangles, blend, id, nullptr,
                              static_cast<uint32_t>(q.vertices.size()),
                              static_cast<uint32_t>(vertices.size())});
        std::copy(vertices.begin(), vertices.end(), q.vertices.grow(vertices.size()));
        return;
    }
    if (m.batchCounted) m.captureDraw(texture, blend, false, vertices.data(), vertices.size());
    m.drawAlone(id, blend, vertices.data(), vertices.size());
}

void Renderer::render(RenderDevice& device, const AffineTransform& designToDevice,
                      const Color4B& clearColor) {
    Impl& m = *m_impl;
    device.clear(clearColor);
    if (m.needsSort) {
        std::stable_sort(m.queue.commands.begin(), m.queue.commands.end(),
                         [](const Command& a, const Command& b) { return a.z < b.z; });
        m.needsSort = false;
    }
    m.lastCommands = m.queue.commands.size();
    if (device.defersDraws() && !m.capture) {
        // The custom commands run now all the same (they may change what they draw from).
        m.recording = true;
        for (Command& c : m.queue.commands) {
            if (c.kind != Kind::Custom) continue;
            const auto from = static_cast<uint32_t>(m.queue.recorded.size());
            m.customs[c.first](*this);
            c.first = from;
            c.count = static_cast<uint32_t>(m.queue.recorded.size()) - from;
        }
        m.recording = false;
        if (m.keptBy != device.getSerial())  // the kept frame is about to change under it
            if (RenderDevice* before = RenderDevice::findLive(m.keptBy)) before->forgetFrame(&m);
        m.kept.swap(m.queue);
        m.queue.clear();
        m.customs.clear();
        m.keptToDevice = designToDevice;
        m.keptBy = device.getSerial();
        m.keptIsLast = true;
        m.keptCounted = false;
        device.keepFrame(&m);
        return;
    }
    m.keptIsLast = false;
    m.device = &device;
    m.startBatching(designToDevice);
    m.batch(m.queue, this);
    m.finishBatching();
    m.device = nullptr;
}

void Renderer::setCapture(std::vector<CapturedDraw>* out) {
    m_impl->capture = out;
}

size_t Renderer::lastCommandCount() const {
    return m_impl->lastCommands;
}
size_t Renderer::lastDeviceCalls() const {
    m_impl->countKept();
    return m_impl->lastDeviceCalls;
}
size_t Renderer::lastVertexCount() const {
    m_impl->countKept();
    return m_impl->lastDeviceVertices;
}

}  // namespace eng
