// pelmora_busy_floor: the floor of the drawing figures. A bare SDL_Renderer program with nothing
// of the game or its engine in it: it opens its own window (or, in software, its own surface)
// with SDL's default GL attributes, loads the generated pictures with SDL_image, and draws by
// hand the busy moment of play that bench/busy_play_field.cpp builds from engine nodes: the
// background, six juice stains, twelve fruit halves, three sprays of droplets, three lives, the
// score's title and four digits, a dozen spinning fruit and the blade's five-point trail. Each
// picture is one SDL_RenderGeometry call, as a small hand-written game would draw it; SDL's own
// batching does the rest.
//
// It prints the median of the per-frame times (clear, draw, present) in the same form as
// pelmora_busy_frame, which draws the same moment through the engine in the game's own window;
// pelmora_floor_ratio runs the two in turn and divides.
//
//   pelmora_busy_floor [--renderer=opengl|software] [--frames=N] [--warmup=N] [--nearest]
//                      [--shot=FILE.png] [--resources=DIR]
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_options.h"
#include "bench/timed_frames.h"

namespace {

using bench::optionValue;

constexpr int kWidth = 960, kHeight = 640;
constexpr float kPi = 3.14159265358979f;

struct Options {
    bench::TimedRun run;
    bool nearest = false;
    std::string resources = PELMORA_RESOURCE_DIR;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "pelmora_busy_floor: %s\n", what.c_str());
    std::exit(1);
}

bool readOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (bench::readTimedRunOption(a, o.run)) continue;
        if (a == "--nearest") {
            o.nearest = true;
        } else if (const char* v = optionValue(a, "--resources=")) {
            o.resources = v;
        } else {
            std::fprintf(stderr, "pelmora_busy_floor: unknown argument '%s'\n", a.c_str());
            return false;
        }
    }
    return o.run.valid();
}

// --- Pictures ---

struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

// A picture inside a sheet: its rectangle in the sheet's texture and where the trimmed rectangle
// sits against the untrimmed picture's centre (points, y up).
struct Frame {
    Picture sheet;
    SDL_Rect rect{};
    float offsetX = 0.f, offsetY = 0.f;
};

class Pictures {
public:
    Pictures(SDL_Renderer* renderer, std::string root, bool nearest)
        : m_renderer(renderer), m_root(std::move(root)), m_nearest(nearest) {}

    Picture file(const std::string& name) {
        auto it = m_files.find(name);
        if (it != m_files.end()) return it->second;
        const std::string path = m_root + "/" + name;
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (!surface) fail("cannot load " + path + ": " + IMG_GetError());
        Picture picture;
        picture.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
        picture.width = surface->w;
        picture.height = surface->h;
        SDL_FreeSurface(surface);
        if (!picture.texture) fail("cannot upload " + path + ": " + SDL_GetError());
        SDL_SetTextureScaleMode(picture.texture,
                                m_nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
        m_files[name] = picture;
        return picture;
    }

    // Reads the sheet's property list just far enough to find each picture's rectangle.
    void addSheet(const std::string& plist, const std::string& texture) {
        std::ifstream in(m_root + "/" + plist);
        if (!in) fail("cannot read " + m_root + "/" + plist);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        const Picture sheet = file(texture);
        size_t at = s.find("<key>frames</key>");
        while ((at = s.find("<key>", at + 1)) != std::string::npos) {
            const size_t end = s.find("</key>", at);
            const std::string name = s.substr(at + 5, end - at - 5);
            if (name == "metadata") break;
            if (name.find(".png") == std::string::npos) continue;
            Frame f;
            f.sheet = sheet;
            const size_t rect = s.find("<string>", s.find("<key>frame</key>", end));
            const size_t offset = s.find("<string>", s.find("<key>offset</key>", end));
            const size_t rotated = s.find("<key>rotated</key>", end);
            if (std::sscanf(s.c_str() + rect, "<string>{{%d,%d},{%d,%d}}", &f.rect.x, &f.rect.y,
                            &f.rect.w, &f.rect.h) != 4 ||
                std::sscanf(s.c_str() + offset, "<string>{%f,%f}", &f.offsetX, &f.offsetY) != 2)
                fail("cannot read the frame of " + name + " in " + plist);
            if (s.compare(s.find('<', rotated + 18), 7, "<false/") != 0)
                fail(name + " is rotated in its sheet; this floor draws upright frames only");
            m_frames[name] = f;
        }
    }

    // A picture of a sheet, else its own file.
    Frame frame(const std::string& name) {
        auto it = m_frames.find(name);
        if (it != m_frames.end()) return it->second;
        Frame f;
        f.sheet = file(name);
        f.rect = {0, 0, f.sheet.width, f.sheet.height};
        return f;
    }

private:
    SDL_Renderer* m_renderer;
    std::string m_root;
    bool m_nearest;
    std::map<std::string, Picture> m_files;
    std::map<std::string, Frame> m_frames;
};

// --- The moment ---

// One draw: a texture (or none for plain colour) and its triangles, in window pixels.
struct Draw {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

SDL_FPoint toWindow(float x, float y) {
    return {x, float(kHeight) - y};  // one pixel per point, y down
}

const int kQuad[6] = {0, 1, 2, 2, 1, 3};

// A picture centred on `at` (points, y up), scaled, turned clockwise by `degrees`.
Draw sprite(const Frame& f, float atX, float atY, float scale, float degrees, Uint8 alpha = 255) {
    Draw d;
    d.texture = f.sheet.texture;
    const float r = -degrees * kPi / 180.f, c = std::cos(r), s = std::sin(r);
    const float left = f.offsetX - f.rect.w / 2.f, right = f.offsetX + f.rect.w / 2.f;
    const float bottom = f.offsetY - f.rect.h / 2.f, top = f.offsetY + f.rect.h / 2.f;
    const float u0 = float(f.rect.x) / f.sheet.width,
                u1 = float(f.rect.x + f.rect.w) / f.sheet.width;
    const float v0 = float(f.rect.y) / f.sheet.height,
                v1 = float(f.rect.y + f.rect.h) / f.sheet.height;
    const struct {
        float x, y, u, v;
    } corners[4] = {
        {left, bottom, u0, v1}, {right, bottom, u1, v1}, {left, top, u0, v0}, {right, top, u1, v0}};
    for (const auto& k : corners) {
        const float x = k.x * scale, y = k.y * scale;
        SDL_Vertex v;
        v.position = toWindow(atX + c * x - s * y, atY + s * x + c * y);
        v.color = {255, 255, 255, alpha};
        v.tex_coord = {k.u, k.v};
        d.vertices.push_back(v);
    }
    d.indices.assign(kQuad, kQuad + 6);
    return d;
}

std::string fruitImage(int kind, int part) {
    return "fruit/fruit" + std::to_string(kind) + "_" + std::to_string(part) + ".png";
}

// A fixed sequence, so every run draws the same droplets.
float noise(unsigned& seed) {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24) * 2.f - 1.f;
}

// A tenth of a second into a burst of juice: 32 droplets flung out from `at`, falling and
// shrinking, green, yellow or red.
void spray(std::vector<Draw>& out, Picture drop, float atX, float atY, SDL_Color colour,
           unsigned seed) {
    for (int i = 0; i < 32; ++i) {
        const float age = 0.1f * float(i + 1) / 32.f;
        const float angle = (90.f + 180.f * noise(seed)) * kPi / 180.f;
        const float speed = 230.f + 110.f * noise(seed);
        const float x = atX + 8.f * noise(seed) + std::cos(angle) * speed * age;
        const float y = atY + 8.f * noise(seed) + std::sin(angle) * speed * age - 325.f * age * age;
        const float life = age / (0.65f + 0.15f * noise(seed));
        const float half = ((15.f + 7.f * noise(seed)) * (1.f - life) + 4.f * life) / 2.f;
        Draw d;
        d.texture = drop.texture;
        const SDL_Color c{colour.r, colour.g, colour.b, Uint8(255.f * (1.f - life))};
        const float corners[4][4] = {
            {-half, -half, 0, 1}, {half, -half, 1, 1}, {-half, half, 0, 0}, {half, half, 1, 0}};
        for (const auto& k : corners)
            d.vertices.push_back({toWindow(x + k[0], y + k[1]), c, {k[2], k[3]}});
        d.indices.assign(kQuad, kQuad + 6);
        out.push_back(std::move(d));
    }
}

// The blade's trail: a ribbon through five points, white along the middle, orange on one edge
// and yellow on the other, pointed at the newest point; four triangles a segment, two at the tip.
Draw trail() {
    const float px[5] = {300, 360, 430, 500, 570}, py[5] = {260, 300, 330, 350, 360};
    const SDL_Color white{255, 255, 255, 255}, orange{255, 200, 0, 255}, yellow{255, 255, 0, 255};
    float lx[5], ly[5], rx[5], ry[5];
    for (int k = 0; k < 5; ++k) {
        const int a = std::max(k - 1, 0), b = std::min(k + 1, 4);
        const float dx = px[b] - px[a], dy = py[b] - py[a], len = std::hypot(dx, dy);
        const float half = k == 0 ? 0.f : (k == 1 ? 5.f : 15.f);
        lx[k] = px[k] - dy / len * half;
        ly[k] = py[k] + dx / len * half;
        rx[k] = px[k] + dy / len * half;
        ry[k] = py[k] - dx / len * half;
    }
    Draw d;
    auto put = [&d](float x, float y, SDL_Color c) {
        d.vertices.push_back({toWindow(x, y), c, {0, 0}});
    };
    put(px[4], py[4], white);
    put(px[3], py[3], white);
    put(lx[3], ly[3], orange);
    put(px[4], py[4], white);
    put(rx[3], ry[3], yellow);
    put(px[3], py[3], white);
    for (int j = 2; j >= 0; --j) {
        put(px[j], py[j], white);
        put(px[j + 1], py[j + 1], white);
        put(lx[j + 1], ly[j + 1], orange);
        put(lx[j + 1], ly[j + 1], white);
        put(px[j], py[j], white);
        put(lx[j], ly[j], orange);
        put(px[j], py[j], white);
        put(px[j + 1], py[j + 1], white);
        put(rx[j], ry[j], yellow);
        put(rx[j + 1], ry[j + 1], yellow);
        put(rx[j], ry[j], yellow);
        put(px[j + 1], py[j + 1], white);
    }
    return d;
}

std::vector<Draw> buildMoment(Pictures& pictures) {
    pictures.addSheet("fruit/fruit.plist", "fruit/fruit.png");
    pictures.addSheet("GameEffect/GameEffect.plist", "GameEffect/GameEffect.png");
    std::vector<Draw> m;
    // Bottom to top, as the play scene layers them.
    Draw background = sprite(pictures.frame("GameMain/MainBg.png"), 480, 320, 1, 0);
    background.blend = SDL_BLENDMODE_NONE;  // opaque: copied, not blended
    m.push_back(std::move(background));
    const float cuts[6][3] = {{1, 250, 380}, {3, 420, 450}, {6, 600, 400},
                              {8, 700, 300}, {2, 330, 250}, {5, 520, 220}};
    for (const auto& c : cuts)
        m.push_back(sprite(pictures.frame("GameEffect/juice_" + std::to_string(int(c[0])) + ".png"),
                           c[1], c[2], 1.5f, 0, 200));
    for (int i = 0; i < 6; ++i) {
        const int kind = int(cuts[i][0]);
        const float fall = 20.f * float(i);
        m.push_back(sprite(pictures.frame(fruitImage(kind, 2)), cuts[i][1] - 30.f,
                           cuts[i][2] - fall, 1.5f, 35.f * float(i + 1)));
        m.push_back(sprite(pictures.frame(fruitImage(kind, 3)), cuts[i][1] + 30.f,
                           cuts[i][2] - fall, 1.5f, -25.f * float(i + 1)));
    }
    const Picture drop = pictures.file("GameEffect/particle_drop.png");
    const SDL_Color juice[3] = {{115, 209, 36, 255}, {255, 209, 31, 255}, {230, 20, 36, 255}};
    for (int i = 0; i < 3; ++i)
        spray(m, drop, cuts[i + 2][1], cuts[i + 2][2], juice[i], 7u + unsigned(i));
    for (int i = 0; i < 3; ++i)
        m.push_back(sprite(pictures.frame("Player/PlayerHp/PlayerHp.png"), 760.f + 60.f * float(i),
                           605.f, 1, 0));
    m.push_back(sprite(pictures.frame("GameMain/SceneTitle.png"), 50, 590, 1, 0));
    // The score, "1284", from a strip of digits 17 x 29 each.
    const Picture digits = pictures.file("fonts/GameScore.png");
    const char* score = "1284";
    for (int i = 0; score[i]; ++i) {
        Frame f;
        f.sheet = digits;
        f.rect = {17 * (score[i] - '0'), 0, 17, 29};
        m.push_back(sprite(f, 80.f + 17.f * float(i) + 8.5f, 570.f + 14.5f, 1, 0));
    }
    for (int i = 0; i < 12; ++i)
        m.push_back(sprite(pictures.frame(fruitImage(i % 8 + 1, 1)), 120.f + 65.f * float(i),
                           180.f + 40.f * float((i * 7) % 8), 1.5f, 29.f * float(i)));
    m.push_back(trail());
    return m;
}

// --- Drawing ---

void drawMoment(SDL_Renderer* renderer, const std::vector<Draw>& moment) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Draw& d : moment) {
        if (d.texture)
            SDL_SetTextureBlendMode(d.texture, d.blend);
        else
            SDL_SetRenderDrawBlendMode(renderer, d.blend);
        SDL_RenderGeometry(renderer, d.texture, d.vertices.data(), int(d.vertices.size()),
                           d.indices.empty() ? nullptr : d.indices.data(), int(d.indices.size()));
    }
}

void saveShot(SDL_Renderer* renderer, const std::vector<Draw>& moment, const std::string& path) {
    drawMoment(renderer, moment);
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                      shot->pitch) != 0)
        fail(std::string("cannot read the pixels: ") + SDL_GetError());
    if (IMG_SavePNG(shot, path.c_str()) != 0) fail("cannot write " + path + ": " + IMG_GetError());
    SDL_FreeSurface(shot);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!readOptions(argc, argv, o)) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail(std::string("cannot start SDL: ") + SDL_GetError());
    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (o.run.opengl) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                  kHeight, SDL_WINDOW_OPENGL);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    } else {
        target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        if (target) renderer = SDL_CreateSoftwareRenderer(target);
    }
    if (!renderer) fail(std::string("no renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);

    Pictures pictures(renderer, o.resources, o.nearest);
    const std::vector<Draw> moment = buildMoment(pictures);
    size_t vertices = 0;
    for (const Draw& d : moment) vertices += d.vertices.size();
    if (!o.run.shot.empty()) saveShot(renderer, moment, o.run.shot);

    const bench::FrameTimes times = bench::timeFrames(o.run, [&] {
        drawMoment(renderer, moment);
        SDL_RenderPresent(renderer);
    });
    std::printf(
        "busy frame: median %.1f us over %d frames, cpu %.1f us a frame (%s, %s sampling); %zu "
        "SDL_RenderGeometry calls, %zu vertices\n",
        times.medianMicros, o.run.frames, times.cpuMicros, info.name,
        o.nearest ? "nearest" : "linear", moment.size(), vertices);

    SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
