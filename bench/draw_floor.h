// DrawFloor: the floor of the drawing benchmark, a straight SDL program of its own.
//
// It is given what a busy moment shows (the scene's draws in design points, before any
// batching, with the file of each picture), loads those pictures itself with SDL_image onto its
// own SDL renderer (software on its own surface, or OpenGL in its own window), maps the moment
// to pixels once, and batches it itself: neighbours with one texture and one blend go in one
// SDL_RenderGeometry call. It follows the engine's blend rules (an opaque picture at full
// opacity is copied, additive stays additive), so the two draw the same pixels the same way and
// their ratio is the engine's whole cost over SDL's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace bench {

class DrawFloor {
public:
    // Null (with a message on stderr) when SDL cannot make the renderer or load a picture.
    static std::unique_ptr<DrawFloor> create(bool opengl, int width, int height,
                                             const std::string& resourceRoot,
                                             const std::vector<eng::Renderer::CapturedDraw>& moment,
                                             float pixelsPerPoint);
    ~DrawFloor();

    // Clears, draws the moment and waits until the pixels are there.
    void drawFrame();
    size_t calls() const { return m_batches.size(); }
    size_t vertices() const;

private:
    struct Batch {
        SDL_Texture* texture = nullptr;
        int blend = 0;  // SDL_BlendMode
        std::vector<float> xy;
        std::vector<int> colors;  // SDL_Color packed as four bytes
        std::vector<float> uv;
        std::vector<int> indices;
    };
    DrawFloor() = default;
    SDL_Texture* load(const std::string& file, bool* opaque);

    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::string m_root;
    std::vector<std::pair<std::string, std::pair<SDL_Texture*, bool>>> m_textures;
    std::vector<Batch> m_batches;
};

}  // namespace bench
