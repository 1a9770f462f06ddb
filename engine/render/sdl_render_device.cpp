/*
 * Turns textured triangles into SDL_RenderGeometry calls, either at once or, with on-demand
 * rasterising on and the screen as target, after storing them. drawGeometry() settles the blend
 * mode, then submits the draw or appends it to shared vertex and index arenas; clear() and
 * keepFrame() record their part beside them. rasteriseKept() replays all this in order when pixels
 * are read, deferral is turned off, a second frame arrives or a target that kept draws show is
 * about to change. A texture destroyed while kept draws need it moves from m_textures to
 * m_retired, which dropKept() empties with the rest.
 */
#include "engine/render/sdl_render_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image.h"

namespace eng {

namespace {

// Ids are unique in the process (see the header): a stale id can only miss, never alias.
std::atomic<TextureId> s_nextTextureId{1};

SDL_BlendMode toSdl(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Writes straight RGBA bytes as ARGB8888 words, what the software renderer blits fastest and
// what every accelerated one takes, with the transparent rims bled (bleedTransparentEdges);
// true when every texel is opaque.
bool bleedToArgb(const uint8_t* rgba, int w, int h, std::vector<uint32_t>& argb) {
    std::vector<uint8_t> bled(size_t(w) * h * 4);
    const bool opaque = bleedTransparentEdges(rgba, w, h, bled.data());
    argb.resize(size_t(w) * h);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &bled[i * 4];
        // The bytes 11 22 33 FF (R, G, B, A in hex) become the word 0xFF112233. Shifting whole
        // words gives the same value on either endianness.
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return opaque;
}

}  // namespace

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

// Takes ownership of the texture. The blend mode stored in the entry is the one just set on it, so
// a first alpha-blended draw needs no further call.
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
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) {
        ENG_ERROR("cannot create a %d x %d texture: %s", image.width, image.height, SDL_GetError());
        return 0;
    }
    std::vector<uint32_t> argb;
    const bool opaque = bleedToArgb(image.pixels.data(), image.width, image.height, argb);
    if (SDL_UpdateTexture(texture, nullptr, argb.data(), image.width * 4) != 0) {
        ENG_ERROR("cannot fill a %d x %d texture: %s", image.width, image.height, SDL_GetError());
        // The texture is not in m_textures yet, so nothing else would free it.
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
            // One vertex below full alpha is enough to keep blending, since alpha is interpolated
            // across the triangle: 255, 255, 128 still blends. Additive draws never get here, as
            // copying would lose what lies beneath.
            bool full = true;
            for (int i = 0; i < vertexCount && full; ++i) full = vertices[i].color.a == 255;
            if (full) mode = SDL_BLENDMODE_NONE;
        }
    }
    // Without an index list the vertices are taken in threes, whatever count was passed.
    if (!indices) indexCount = 0;
    // The last test matters during replay: a kept frame draws by calling back into this method,
    // and storing those draws would grow m_kept while rasteriseKept() walks it.
    if (!m_onDemand || m_target != 0 || m_rasterising) {
        submit(texture, mode, vertices, vertexCount, indices, indexCount);
        return;
    }
    KeptDraw draw;
    draw.texture = texture;
    draw.blend = mode;
    // Positions are stored rather than pointers because the arenas may reallocate as they grow.
    // After a first draw of 4 vertices, the next one starts at 4. Its indices still count from its
    // own first vertex, since replay passes the address of that vertex.
    draw.firstVertex = static_cast<uint32_t>(m_keptVertices.size());
    draw.vertexCount = static_cast<uint32_t>(vertexCount);
    draw.firstIndex = static_cast<uint32_t>(m_keptIndices.size());
    draw.indexCount = static_cast<uint32_t>(std::max(indexCount, 0));
    // The data is copied, so the caller may reuse its arrays as soon as this returns.
    m_keptVertices.insert(m_keptVertices.end(), vertices, vertices + vertexCount);
    if (draw.indexCount > 0) m_keptIndices.insert(m_keptIndices.end(), indices, indices + indexCount);
    m_kept.push_back(draw);
}

void SdlRenderDevice::submit(TextureId texture, int blend, const Vertex* vertices,
                             int vertexCount, const int* indices, int indexCount) {
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        // Retired textures are found too, because a kept draw may outlive the destruction of its
        // texture.
        Entry* entry = findEntry(texture);
        if (!entry) return;
        sdlTexture = entry->texture;
        // The entry remembers the mode last set, so a run of draws with the same texture and blend
        // sets it once at most.
        if (entry->blend != blend) {
            SDL_SetTextureBlendMode(sdlTexture, static_cast<SDL_BlendMode>(blend));
            entry->blend = blend;
        }
    } else if (m_drawBlend != blend) {
        SDL_SetRenderDrawBlendMode(m_renderer, static_cast<SDL_BlendMode>(blend));
        m_drawBlend = blend;
    }
    // The cast relies on Vertex having the same memory layout as SDL_Vertex; changing its fields
    // would break every draw. A null texture fills with the vertex colours alone.
    SDL_RenderGeometry(m_renderer, sdlTexture, reinterpret_cast<const SDL_Vertex*>(vertices),
                       vertexCount, indexCount > 0 ? indices : nullptr, indexCount);
}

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
