// Index: blending and texels / large textured triangles in software / creation / textures and
// targets / drawing / rasterising on demand / output.
#include "engine/render/sdl_render_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image.h"

namespace eng {

// --- Blending and texels ---

namespace {

// Ids are unique in the process (see the header): a stale id can only miss, never alias.
std::atomic<TextureId> s_nextTextureId{1};

SDL_BlendMode toSdl(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// The image's texels as uploaded: its own pixels when the generator bled them as it wrote the
// file, else a bled copy in `bled` (edge_bleed.h). Sets *opaque when every texel is opaque.
const uint8_t* bledTexels(const Image& image, std::vector<uint8_t>& bled, bool* opaque) {
    const size_t texels = size_t(image.width) * image.height;
    if (!image.edgesBled) {
        bled.resize(texels * 4);
        *opaque =
            bleedTransparentEdges(image.pixels.data(), image.width, image.height, bled.data());
        return bled.data();
    }
    const uint8_t* rgba = image.pixels.data();
    size_t i = 0;
    while (i < texels && rgba[i * 4 + 3] == 255) ++i;
    *opaque = i == texels;
    return rgba;
}

// Straight RGBA bytes as ARGB8888 words, what the software renderer blits fastest, into rows
// `pitch` bytes apart.
void writeArgb(const uint8_t* rgba, int w, int h, uint8_t* out, int pitch) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = rgba + size_t(y) * w * 4;
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * pitch);
        for (int x = 0; x < w; ++x, p += 4)
            row[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
}

// --- Large textured triangles in software ---
//
// SDL's software triangle blitter (2.26) keeps one product per triangle in a 32-bit int: the
// third corner's texel coordinate times the triangle's area in its fixed point (whole pixels
// doubled each way, so four times twice the pixel area). Past INT_MAX the product wraps, the
// interpolated texel lands hundreds of rows outside the texture and the blitter reads there:
// garbage at best, a crash where nothing is mapped. A page turn's flat part at 1024 x 768 (a
// screen-wide triangle on a screen-sized texture) is enough. Such triangles are cut at their
// centroid until every piece stays below the limit; the half of INT_MAX leaves room for SDL's
// rounding of the corners to whole pixels. Cutting at the centroid adds no corner on an edge
// another triangle shares, so the pieces cover exactly the pixels the triangle did.
constexpr double kSoftwareTexelAreaLimit = double(1 << 30);
// Each level divides the area by three; a triangle still too large after this many (thousands
// of screens wide) is not drawn at all rather than read from outside its texture.
constexpr int kMaxCutDepth = 8;

bool tooLargeForSoftware(const Vertex& a, const Vertex& b, const Vertex& c, int textureWidth,
                         int textureHeight) {
    const double cross =
        std::fabs(double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
    double texel = 0.0;
    for (const Vertex* v : {&a, &b, &c})
        texel = std::max({texel, std::fabs(double(v->u)) * textureWidth,
                          std::fabs(double(v->v)) * textureHeight});
    return 4.0 * cross * (texel + 1.0) > kSoftwareTexelAreaLimit;
}

uint32_t colourWord(const Color4B& c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// Without indices SDL's software renderer takes a corner equal to one of the previous
// triangle's (position, texel and colour) for that corner, so the two can make a rectangle.
int softwareCornerIndex(const Vertex* v, const int previous[3], int k) {
    if (previous[0] < 0) return k;
    for (int j = 0; j < 3; ++j) {
        const Vertex &p = v[previous[j]], &c = v[k];
        if (p.x == c.x && p.y == c.y && p.u == c.u && p.v == c.v &&
            colourWord(p.color) == colourWord(c.color))
            return previous[j];
    }
    return k;
}

// Whether SDL's software renderer takes triangles p and t, drawn one after the other, for an
// upright rectangle of one colour and copies it as such (its blit has no size limit). The same
// test as SDL's: two shared corners, t's top-left and bottom-right corners, and the third corner
// of each triangle on the rectangle's sides.
bool softwareDrawsAsRectangle(const Vertex* v, const int p[3], const int t[3]) {
    int shared = 0;
    for (int j = 0; j < 3; ++j)
        if (p[j] == t[0] || p[j] == t[1] || p[j] == t[2]) ++shared;
    if (shared != 2) return false;
    const Vertex &t0 = v[t[0]], &t1 = v[t[1]], &t2 = v[t[2]];
    int topLeft, bottomRight;
    if (t0.x <= t1.x && t0.y <= t1.y)
        topLeft = t0.x <= t2.x && t0.y <= t2.y ? t[0] : t[2];
    else
        topLeft = t1.x <= t2.x && t1.y <= t2.y ? t[1] : t[2];
    if (t0.x >= t1.x && t0.y >= t1.y)
        bottomRight = t0.x >= t2.x && t0.y >= t2.y ? t[0] : t[2];
    else
        bottomRight = t1.x >= t2.x && t1.y >= t2.y ? t[1] : t[2];
    auto third = [&](const int tri[3]) {
        if (tri[0] != topLeft && tri[0] != bottomRight) return tri[0];
        if (tri[1] != topLeft && tri[1] != bottomRight) return tri[1];
        return tri[2];
    };
    const Vertex &a = v[topLeft], &b = v[bottomRight];
    const int others[2] = {third(t), third(p)};
    for (const int corner : others) {
        const Vertex& c = v[corner];
        if (!((a.x == c.x && b.y == c.y) || (a.y == c.y && b.x == c.x))) return false;
    }
    const uint32_t colour = colourWord(a.color);
    return colourWord(b.color) == colour && colourWord(v[others[0]].color) == colour &&
           colourWord(v[others[1]].color) == colour;
}

Vertex centroid(const Vertex& a, const Vertex& b, const Vertex& c) {
    auto mean = [](uint8_t x, uint8_t y, uint8_t z) { return uint8_t((x + y + z + 1) / 3); };
    return {(a.x + b.x + c.x) / 3.f,
            (a.y + b.y + c.y) / 3.f,
            {mean(a.color.r, b.color.r, c.color.r), mean(a.color.g, b.color.g, c.color.g),
             mean(a.color.b, b.color.b, c.color.b), mean(a.color.a, b.color.a, c.color.a)},
            (a.u + b.u + c.u) / 3.f,
            (a.v + b.v + c.v) / 3.f};
}

// Appends triangle a b c to `out`, cut at centroids until each piece is small enough.
void cutForSoftware(const Vertex& a, const Vertex& b, const Vertex& c, int textureWidth,
                    int textureHeight, int depth, std::vector<Vertex>& out) {
    if (!tooLargeForSoftware(a, b, c, textureWidth, textureHeight)) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    if (depth == kMaxCutDepth) return;
    const Vertex m = centroid(a, b, c);
    cutForSoftware(a, b, m, textureWidth, textureHeight, depth + 1, out);
    cutForSoftware(b, c, m, textureWidth, textureHeight, depth + 1, out);
    cutForSoftware(c, a, m, textureWidth, textureHeight, depth + 1, out);
}

}  // namespace

// --- Creation ---

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::createForWindow(SDL_Window* window) {
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    // "1" asks for linear filtering of textures created from here on; remember() also sets it on
    // each texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    device->m_renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!device->m_renderer) {
        ENG_WARN("no accelerated renderer (%s); drawing in software", SDL_GetError());
        device->m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!device->m_renderer) {
        ENG_ERROR("cannot create a renderer for the window: %s", SDL_GetError());
        // Returning null destroys the half-built device. The destructor tests the renderer and
        // surface handles, so it copes with whichever were set.
        return nullptr;
    }
    if (!device->setUp()) return nullptr;
    // Tested after the renderer exists, because creating one can recreate the window with OpenGL
    // support.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) {
        int buffers = 0, samples = 0;
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
        // The sample count matters only when there is a multisample buffer: 1 buffer with 4
        // samples gives 4, no buffer gives 0 whatever the count says.
        device->m_multisamples = buffers > 0 ? samples : 0;
        ENG_DEBUG("OpenGL window with %dx multisampling", device->m_multisamples);
    }
    return device;
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::createOffscreen(int width, int height) {
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    device->m_surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!device->m_surface) {
        ENG_ERROR("cannot create a %d x %d offscreen surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    device->m_renderer = SDL_CreateSoftwareRenderer(device->m_surface);
    if (!device->m_renderer) {
        ENG_ERROR("cannot create the offscreen software renderer: %s", SDL_GetError());
        return nullptr;
    }
    if (!device->setUp()) return nullptr;
    return device;
}

bool SdlRenderDevice::setUp() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
        // A device with its own surface counts as software whatever flags SDL reports.
        m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || m_surface != nullptr;
        m_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        ENG_DEBUG("renderer %s%s%s", info.name, m_software ? " (software)" : "",
                  m_vsync ? " with vsync" : "");
    }
    // Untextured geometry blends with the draw blend mode, which SDL starts at "none".
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // This mirrors SDL's state. submit() skips the SDL call when the two agree, so the mirror has
    // to change together with the real mode.
    m_drawBlend = SDL_BLENDMODE_BLEND;
    return true;
}

SdlRenderDevice::~SdlRenderDevice() {
    // The order matters: destroying a renderer also frees its textures, so ours go first, and the
    // software renderer draws into the surface, so the surface goes last.
    dropKept();
    for (auto& [id, entry] : m_textures) SDL_DestroyTexture(entry.texture);
    m_textures.clear();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

// --- Textures and targets ---

TextureId SdlRenderDevice::remember(SDL_Texture* texture, int width, int height, bool opaque) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Linear also in software: SDL's linear stretch then blend is faster there than its nearest
    // scaled blend, as well as smoother.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // Numbering starts at 1, which leaves 0 free to mean failure, an untextured draw or the
    // screen.
    const TextureId id = s_nextTextureId.fetch_add(1);
    m_textures[id] = Entry{texture, SDL_BLENDMODE_BLEND, width, height, opaque};
    return id;
}

TextureId SdlRenderDevice::createTexture(const Image& image) {
    if (image.empty() || image.pixels.size() < size_t(image.width) * image.height * 4) return 0;
    // In software the texels are written straight into the texture's own surface (a streaming
    // texture there is that surface, with nothing kept beside it) as ARGB words. An accelerated
    // renderer takes the RGBA bytes as they are and converts on the way to the device if it
    // must.
    const Uint32 format = m_software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    const int access = m_software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, format, access, image.width, image.height);
    if (!texture) {
        ENG_ERROR("cannot create a %d x %d texture: %s", image.width, image.height, SDL_GetError());
        return 0;
    }
    std::vector<uint8_t> bled;
    bool opaque = false;
    const uint8_t* texels = bledTexels(image, bled, &opaque);
    bool filled = false;
    if (m_software) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            writeArgb(texels, image.width, image.height, static_cast<uint8_t*>(pixels), pitch);
            SDL_UnlockTexture(texture);
            filled = true;
        }
    } else {
        filled = SDL_UpdateTexture(texture, nullptr, texels, image.width * 4) == 0;
    }
    if (!filled) {
        ENG_ERROR("cannot fill a %d x %d texture: %s", image.width, image.height, SDL_GetError());
        SDL_DestroyTexture(texture);
        return 0;
    }
    return remember(texture, image.width, image.height, opaque);
}

TextureId SdlRenderDevice::createRenderTarget(int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        ENG_ERROR("cannot create a %d x %d render target: %s", width, height, SDL_GetError());
        return 0;
    }
    // A target's contents change with what is drawn into it, so it is never marked opaque and
    // never takes the copying shortcut in drawGeometry().
    return remember(texture, width, height, false);
}

void SdlRenderDevice::destroyTexture(TextureId id) {
    auto it = m_textures.find(id);
    // An unknown id, or one already destroyed, is ignored. Retired textures are not looked up
    // here, so a second call cannot free one early.
    if (it == m_textures.end()) return;
    // The screen is selected first, so that neither SDL nor m_target is left pointing at a texture
    // that is going away.
    if (m_target == id) setRenderTarget(0);
    if (keptDrawsUse(id)) {
        // A kept draw still shows it: it goes once that draw is rasterised or dropped.
        m_retired.emplace(id, it->second);
    } else {
        SDL_DestroyTexture(it->second.texture);
    }
    // Only the table entry goes; the SDL texture was either freed above or now belongs to
    // m_retired.
    m_textures.erase(it);
}

SdlRenderDevice::Entry* SdlRenderDevice::findEntry(TextureId id) {
    auto it = m_textures.find(id);
    if (it != m_textures.end()) return &it->second;
    auto retired = m_retired.find(id);
    return retired == m_retired.end() ? nullptr : &retired->second;
}

const SdlRenderDevice::Entry* SdlRenderDevice::findLiveEntry(TextureId id) const {
    auto it = m_textures.find(id);
    return it == m_textures.end() ? nullptr : &it->second;
}

bool SdlRenderDevice::keptDrawsUse(TextureId id) const {
    // A frame handed over whole has no entries in m_kept, so it is asked about its textures
    // itself.
    if (m_frame && m_frame->usesTexture(id)) return true;
    for (const KeptDraw& draw : m_kept)
        if (draw.texture == id) return true;
    return false;
}

void SdlRenderDevice::keepFrame(DeferredFrame* frame) {
    if (!defersDraws()) {
        // Nothing is kept here now: draw it at once.
        if (frame) frame->drawNow(*this);
        return;
    }
    if (m_frame && m_frame != frame) rasteriseKept();  // two frames on one screen: keep order
    m_frame = frame;
    // The place is an index into m_kept: with 3 draws kept, the frame plays after draws 0 to 2 and
    // before draw 3. If the call above rasterised, the list is empty and the place is 0. Handing
    // over the same frame again moves it to the current end.
    m_frameAt = m_kept.size();
}

void SdlRenderDevice::forgetFrame(const DeferredFrame* frame) {
    // The device borrows the frame and never deletes it, so the frame has to be forgotten before
    // it is destroyed, or rasteriseKept() would call into a dead object. A forgotten frame is not
    // drawn.
    if (frame && m_frame == frame) m_frame = nullptr;
}

SDL_Texture* SdlRenderDevice::getSdlTexture(TextureId id) const {
    auto it = m_textures.find(id);
    return it == m_textures.end() ? nullptr : it->second.texture;
}

void SdlRenderDevice::setRenderTarget(TextureId id) {
    SDL_Texture* texture = nullptr;
    if (id != 0) {
        texture = getSdlTexture(id);
        if (!texture) {
            ENG_ERROR("render target %u does not exist; drawing to the screen", id);
            // From here an unknown id is treated as the screen, and the null texture selects just
            // that in SDL.
            id = 0;
        }
    }
    // Kept draws that show this target must see what it holds now, not what comes next.
    if (id != 0 && keptDrawsUse(id)) rasteriseKept();
    // This comes after the rasterising above, which puts SDL back on the target still named by
    // m_target, the old one.
    if (SDL_SetRenderTarget(m_renderer, texture) != 0) {
        ENG_ERROR("cannot set the render target: %s", SDL_GetError());
        SDL_SetRenderTarget(m_renderer, nullptr);
        // SDL is back on the screen, and m_target has to say so, because it decides whether later
        // draws are kept.
        id = 0;
    }
    m_target = id;
}

// --- Drawing ---

void SdlRenderDevice::clear(const Color4B& color) {
    if (m_onDemand && m_target == 0) {
        // dropKept() also resets m_keptClear, so the flag is set after it, not before.
        dropKept();
        m_keptClear = true;
        m_keptClearColor = color;
        return;
    }
    submitClear(color);
}

void SdlRenderDevice::submitClear(const Color4B& color) {
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(m_renderer);
}

void SdlRenderDevice::drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount,
                                   const int* indices, int indexCount, BlendMode blend) {
    if (vertexCount <= 0) return;
    int mode = toSdl(blend);
    if (texture != 0) {
        // A kept frame drawn late may show a texture destroyed since: it was retired for it.
        const Entry* entry = m_rasterising ? findEntry(texture) : findLiveEntry(texture);
        if (!entry) return;  // a stale texture draws nothing
        // An opaque picture drawn at full opacity covers what is under it: copying is the same
        // as blending and, in software, a good deal faster (full-screen backgrounds).
        if (entry->opaque && mode == SDL_BLENDMODE_BLEND) {
            bool full = true;
            for (int i = 0; i < vertexCount && full; ++i) full = vertices[i].color.a == 255;
            if (full) mode = SDL_BLENDMODE_NONE;
        }
    }
    if (!indices) indexCount = 0;
    if (!m_onDemand || m_target != 0 || m_rasterising) {
        submit(texture, mode, vertices, vertexCount, indices, indexCount);
        return;
    }
    KeptDraw draw;
    draw.texture = texture;
    draw.blend = mode;
    draw.firstVertex = static_cast<uint32_t>(m_keptVertices.size());
    draw.vertexCount = static_cast<uint32_t>(vertexCount);
    draw.firstIndex = static_cast<uint32_t>(m_keptIndices.size());
    draw.indexCount = static_cast<uint32_t>(std::max(indexCount, 0));
    m_keptVertices.insert(m_keptVertices.end(), vertices, vertices + vertexCount);
    if (draw.indexCount > 0)
        m_keptIndices.insert(m_keptIndices.end(), indices, indices + indexCount);
    m_kept.push_back(draw);
}

void SdlRenderDevice::submit(TextureId texture, int blend, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount) {
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        Entry* entry = findEntry(texture);
        if (!entry) return;
        sdlTexture = entry->texture;
        if (entry->blend != blend) {
            SDL_SetTextureBlendMode(sdlTexture, static_cast<SDL_BlendMode>(blend));
            entry->blend = blend;
        }
        if (m_software && submitCuttingLargeTriangles(sdlTexture, entry->width, entry->height,
                                                      vertices, vertexCount, indices, indexCount))
            return;
    } else if (m_drawBlend != blend) {
        SDL_SetRenderDrawBlendMode(m_renderer, static_cast<SDL_BlendMode>(blend));
        m_drawBlend = blend;
    }
    SDL_RenderGeometry(m_renderer, sdlTexture, reinterpret_cast<const SDL_Vertex*>(vertices),
                       vertexCount, indexCount > 0 ? indices : nullptr, indexCount);
}

bool SdlRenderDevice::submitCuttingLargeTriangles(SDL_Texture* texture, int textureWidth,
                                                  int textureHeight, const Vertex* vertices,
                                                  int vertexCount, const int* indices,
                                                  int indexCount) {
    const bool indexed = indices && indexCount > 0;
    const int triangles = (indexed ? indexCount : vertexCount) / 3;
    auto corners = [&](int t, int out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = indexed ? indices[3 * t + k] : 3 * t + k;
    };
    auto tooLarge = [&](int t) {
        int c[3];
        corners(t, c);
        return tooLargeForSoftware(vertices[c[0]], vertices[c[1]], vertices[c[2]], textureWidth,
                                   textureHeight);
    };
    // Almost every batch has no such triangle: find that out cheaply. A bad index is left for
    // SDL to refuse, as it would without this.
    bool any = false;
    for (int t = 0; t < triangles; ++t) {
        int c[3];
        corners(t, c);
        for (int k = 0; k < 3; ++k)
            if (c[k] < 0 || c[k] >= vertexCount) return false;
        any = any || tooLarge(t);
    }
    if (!any) return false;

    // SDL pairs triangles into rectangles greedily, in order; a large triangle that it copies
    // as part of a rectangle needs no cutting, and cutting it would lose the fast copy. The
    // others are drawn on their own, cut, and the runs between them go to SDL unchanged: SDL
    // would have drawn each of those triangles alone as well, so every pairing stays as it was.
    int runStart = 0;
    auto drawRun = [&](int end) {
        if (end <= runStart) return;
        if (indexed)
            SDL_RenderGeometry(m_renderer, texture, reinterpret_cast<const SDL_Vertex*>(vertices),
                               vertexCount, indices + 3 * runStart, 3 * (end - runStart));
        else
            SDL_RenderGeometry(m_renderer, texture,
                               reinterpret_cast<const SDL_Vertex*>(vertices + 3 * runStart),
                               3 * (end - runStart), nullptr, 0);
    };
    auto drawAloneIfTooLarge = [&](int t) {
        if (!tooLarge(t)) return;
        drawRun(t);
        int c[3];
        corners(t, c);
        m_pieces.clear();
        cutForSoftware(vertices[c[0]], vertices[c[1]], vertices[c[2]], textureWidth, textureHeight,
                       0, m_pieces);
        if (!m_pieces.empty())
            SDL_RenderGeometry(m_renderer, texture,
                               reinterpret_cast<const SDL_Vertex*>(m_pieces.data()),
                               static_cast<int>(m_pieces.size()), nullptr, 0);
        runStart = t + 1;
    };
    int previous = -1;  // the triangle SDL holds to pair with the next one
    int previousCorners[3] = {-1, -1, -1};
    for (int t = 0; t < triangles; ++t) {
        int c[3];
        corners(t, c);
        if (!indexed)
            for (int& k : c) k = softwareCornerIndex(vertices, previousCorners, k);
        if (previous >= 0 && softwareDrawsAsRectangle(vertices, previousCorners, c)) {
            previous = -1;
            previousCorners[0] = previousCorners[1] = previousCorners[2] = -1;
            continue;
        }
        if (previous >= 0) drawAloneIfTooLarge(previous);
        previous = t;
        std::copy(c, c + 3, previousCorners);
    }
    if (previous >= 0) drawAloneIfTooLarge(previous);
    drawRun(triangles);
    return true;
}

// --- Rasterising on demand ---

void SdlRenderDevice::setRasteriseOnDemand(bool onDemand) {
    // Runs before the flag changes, so that draws made at once from now on land on top of the kept
    // ones.
    if (!onDemand) rasteriseKept();
    m_onDemand = onDemand;
}

void SdlRenderDevice::rasteriseKept() {
    if (!m_keptClear && m_kept.empty() && !m_frame) return;
    const TextureId target = m_target;
    // SDL is switched directly and m_target left alone: the caller's target is only set aside and
    // is restored after the replay.
    if (target != 0) SDL_SetRenderTarget(m_renderer, nullptr);
    if (m_keptClear) submitClear(m_keptClearColor);
    m_rasterising = true;
    // The loop runs one step past the last draw so that a frame kept at the end is reached. With 2
    // draws and m_frameAt 2, steps 0 and 1 submit the draws and step 2 draws the frame, then
    // stops.
    for (size_t i = 0; i <= m_kept.size(); ++i) {
        if (m_frame && i == m_frameAt) m_frame->drawNow(*this);
        if (i == m_kept.size()) break;
        const KeptDraw& draw = m_kept[i];
        submit(draw.texture, draw.blend, &m_keptVertices[draw.firstVertex],
               static_cast<int>(draw.vertexCount),
               draw.indexCount > 0 ? &m_keptIndices[draw.firstIndex] : nullptr,
               static_cast<int>(draw.indexCount));
    }
    m_rasterising = false;
    // SDL queues its draws: they must reach the pixels before the retired textures go.
    SDL_RenderFlush(m_renderer);
    if (target != 0) SDL_SetRenderTarget(m_renderer, getSdlTexture(target));
    dropKept();
}

void SdlRenderDevice::dropKept() {
    m_keptClear = false;
    m_frame = nullptr;
    // clear() keeps the vectors' capacity, so a following frame of similar size fills them without
    // new allocations.
    m_kept.clear();
    m_keptVertices.clear();
    m_keptIndices.clear();
    // With the kept draws and the frame gone, nothing refers to the retired textures any longer.
    for (auto& [id, entry] : m_retired) SDL_DestroyTexture(entry.texture);
    m_retired.clear();
}

// --- Output ---

Size SdlRenderDevice::getOutputSize() const {
    int w = 0, h = 0;
    if (m_target != 0) {
        auto it = m_textures.find(m_target);
        // A render target reports its own size, ahead of the offscreen surface or the window.
        if (it != m_textures.end()) return {float(it->second.width), float(it->second.height)};
    }
    if (m_surface) return {float(m_surface->w), float(m_surface->h)};
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return {float(w), float(h)};
}

void SdlRenderDevice::present() {
    // Kept draws stay kept: an offscreen target shows nothing, and present has no more to do.
    if (m_onDemand) return;
    SDL_RenderPresent(m_renderer);
    ++m_presents;
}

bool SdlRenderDevice::readPixels(Image& out) {
    // Must come before either way of reading, or the pixels would lack the draws still kept.
    rasteriseKept();
    if (m_surface) {
        // The software renderer draws straight into the surface: read it, no GPU round trip.
        SDL_RenderFlush(m_renderer);
        // The surface always holds the screen's picture, so this path need not touch the render
        // target.
        out.width = m_surface->w;
        out.height = m_surface->h;
        out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
        if (SDL_MUSTLOCK(m_surface)) SDL_LockSurface(m_surface);
        const int rc = SDL_ConvertPixels(out.width, out.height, m_surface->format->format,
                                         m_surface->pixels, m_surface->pitch,
                                         SDL_PIXELFORMAT_RGBA32, out.pixels.data(), out.width * 4);
        if (SDL_MUSTLOCK(m_surface)) SDL_UnlockSurface(m_surface);
        if (rc != 0) ENG_ERROR("cannot read the offscreen pixels: %s", SDL_GetError());
        return rc == 0;
    }
    const TextureId target = m_target;
    // SDL reads from the current target, so the screen is selected for the read and the caller's
    // target is set again afterwards. Nothing is kept at this point, so neither switch rasterises
    // anything.
    if (target != 0) setRenderTarget(0);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h * 4);
    const int rc =
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), w * 4);
    if (rc != 0) ENG_ERROR("cannot read the screen pixels: %s", SDL_GetError());
    if (target != 0) setRenderTarget(target);
    // An output without pixels counts as a failure even when SDL reports success.
    return rc == 0 && w > 0 && h > 0;
}

}  // namespace eng
