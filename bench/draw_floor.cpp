/*
 * Turns a captured list of engine draws into ready-made vertex and index arrays, then submits
 * those arrays frame after frame. Loading, mapping to pixels and merging all happen once, during
 * creation, so a timed frame pays only for SDL's own work. Batches keep the order of the captured
 * draws. Textures are cached by file name and belong to the object, as do the renderer and its
 * window or surface.
 */
#include "bench/draw_floor.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace bench {

std::unique_ptr<DrawFloor> DrawFloor::create(bool opengl, int width, int height,
                                             const std::string& resourceRoot,
                                             const std::vector<eng::Renderer::CapturedDraw>& moment,
                                             float pixelsPerPoint) {
    // Held from the start, so that each early return below lets the destructor release whatever
    // was already made.
    std::unique_ptr<DrawFloor> f(new DrawFloor());
    f->m_root = resourceRoot;
    if (opengl) {
        f->m_window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       width, height, SDL_WINDOW_OPENGL);
        if (f->m_window)
            f->m_renderer = SDL_CreateRenderer(f->m_window, -1, SDL_RENDERER_ACCELERATED);
    } else {
        f->m_surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (f->m_surface) f->m_renderer = SDL_CreateSoftwareRenderer(f->m_surface);
    }
    if (!f->m_renderer) {
        std::fprintf(stderr, "floor: no renderer: %s\n", SDL_GetError());
        return nullptr;
    }

    Batch* open = nullptr;
    for (const eng::Renderer::CapturedDraw& draw : moment) {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        if (!draw.picture.empty()) {
            texture = f->load(draw.picture, &opaque);
            if (!texture) return nullptr;
        }
        int blend =
            draw.blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        // Copying replaces what is underneath, so it needs an opaque picture and alpha 255 at
        // every vertex; a single vertex at 254 keeps the whole draw blended.
        if (texture && opaque && blend == SDL_BLENDMODE_BLEND) {
            bool full = true;
            for (const eng::Vertex& v : draw.vertices) full = full && v.color.a == 255;
            if (full) blend = SDL_BLENDMODE_NONE;
        }
        // Only the latest batch can grow. Textures A, A, B, A give three batches, because moving
        // the last A forward would draw it under B.
        if (!open || open->texture != texture || open->blend != blend) {
            f->m_batches.push_back({});
            // Adding a batch may move the vector's storage, so the pointer is taken again after
            // each push.
            open = &f->m_batches.back();
            open->texture = texture;
            open->blend = blend;
        }
        // Indices count from the start of the batch: a second quad in a batch that holds four
        // vertices becomes 4, 5, 6, 6, 5, 7.
        const int base = int(open->xy.size() / 2);
        for (const eng::Vertex& v : draw.vertices) {
            open->xy.push_back(v.x * pixelsPerPoint);
            // Points have y up and pixels have y down: at height 640 and one pixel per point, y
            // 600 lands on row 40.
            open->xy.push_back(float(height) - v.y * pixelsPerPoint);
            int packed = 0;
            // Copies the colour bytes in memory order, since drawFrame hands them to SDL as
            // SDL_Color.
            std::memcpy(&packed, &v.color, sizeof packed);
            open->colors.push_back(packed);
            open->uv.push_back(v.u);
            open->uv.push_back(v.v);
        }
        const int n = int(draw.vertices.size());
        if (draw.quads) {
            // Vertices left over after the last full group of four are dropped, so six vertices
            // give one quad.
            for (int q = 0; q + 3 < n; q += 4)
                for (int k : {0, 1, 2, 2, 1, 3}) open->indices.push_back(base + q + k);
        } else {
            for (int i = 0; i + 2 < n; i += 3)
                for (int k = 0; k < 3; ++k) open->indices.push_back(base + i + k);
        }
    }
    for (Batch& b : f->m_batches)
        if (b.texture) SDL_SetTextureBlendMode(b.texture, SDL_BlendMode(b.blend));
    return f;
}

DrawFloor::~DrawFloor() {
    // Textures go before the renderer that made them, and the renderer before the surface or
    // window it draws on.
    for (auto& [file, texture] : m_textures) SDL_DestroyTexture(texture.first);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_window) SDL_DestroyWindow(m_window);
}

SDL_Texture* DrawFloor::load(const std::string& file, bool* opaque) {
    for (auto& [name, texture] : m_textures)
        if (name == file) {
            *opaque = texture.second;
            return texture.first;
        }
    const std::string path = !file.empty() && file[0] == '/' ? file : m_root + "/" + file;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    // In this format alpha is the top byte of each 32-bit pixel, which the opacity scan below
    // relies on.
    SDL_Surface* argb =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!argb) {
        std::fprintf(stderr, "floor: cannot load %s: %s\n", path.c_str(), SDL_GetError());
        return nullptr;
    }
    bool allOpaque = true;
    for (int y = 0; y < argb->h && allOpaque; ++y) {
        // Rows are stepped by pitch, in bytes, because a row may be padded beyond its visible
        // width.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w && allOpaque; ++x) allOpaque = (row[x] >> 24) == 0xff;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, argb);
    SDL_FreeSurface(argb);
    if (!texture) {
        std::fprintf(stderr, "floor: cannot upload %s: %s\n", path.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    m_textures.push_back({file, {texture, allOpaque}});
    *opaque = allOpaque;
    return texture;
}

size_t DrawFloor::vertices() const {
    size_t n = 0;
    for (const Batch& b : m_batches) n += b.xy.size() / 2;
    return n;
}

void DrawFloor::drawFrame() {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    for (const Batch& b : m_batches) {
        // Plain-colour triangles blend with the draw blend mode.
        if (!b.texture) SDL_SetRenderDrawBlendMode(m_renderer, SDL_BlendMode(b.blend));
        SDL_RenderGeometryRaw(m_renderer, b.texture, b.xy.data(), 2 * sizeof(float),
                              reinterpret_cast<const SDL_Color*>(b.colors.data()), sizeof(int),
                              b.uv.data(), 2 * sizeof(float), int(b.xy.size() / 2),
                              b.indices.data(), int(b.indices.size()), sizeof(int));
    }
    // SDL queues draw calls, so reading back one pixel forces the queue to run and finish; without
    // it a frame could be timed before its drawing was done.
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

}  // namespace bench
