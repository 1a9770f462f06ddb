// Index: colours and randomness / canvas / paths and paint / pixels: blur, noise / glossy shapes /
// text.
#include "tools/assetgen/canvas.h"

#include <fontconfig/fontconfig.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/render/edge_bleed.h"

namespace assetgen {

// --- Colours and randomness ---

Rgba hex(uint32_t rgb, double a) {
    // The colour is read as 0xRRGGBB; bits above the low 24 are ignored and alpha comes only from
    // `a`. For example 0xfff2c8 gives r 1.0, g 242/255 = 0.949 and b 200/255 = 0.784.
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// Blends straight (not premultiplied) channels, alpha included. `t` is not clamped, so a value
// outside 0..1 extrapolates past the two colours.
Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// One factor covers both directions: up to 1 it scales towards black, above 1 it moves towards
// white by f - 1 and is pure white from 2 on. A channel of 0.4 becomes 0.2 at f = 0.5 and 0.4 +
// 0.6 * 0.5 = 0.7 at f = 1.5. Alpha is kept.
Rgba shade(Rgba c, double f) {
    if (f <= 1.0) return {c.r * f, c.g * f, c.b * f, c.a};
    const double t = std::min(1.0, f - 1.0);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Rgba withAlpha(Rgba c, double a) {
    c.a = a;
    return c;
}

// SplitMix64: the state steps by a fixed odd constant and the output is a scrambled copy of it.
// The sequence depends on the starting state alone, so adding or removing one draw shifts every
// later value and changes the picture that uses them.
uint64_t Rng::next() {
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The top 53 bits, as many as a double holds exactly, are scaled by 2^-53. The result can be 0 but
// never reaches 1.
double Rng::uniform() {
    return (next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::range(double lo, double hi) {
    return lo + (hi - lo) * uniform();
}

// Both ends are included: integer(2, 5) takes next() % 4, which is 0..3, and adds 2. `hi` must not
// be below `lo`; hi = lo - 1 would make the divisor zero.
int Rng::integer(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
}

// Each call uses up exactly two uniform() draws. The floor of 1e-12 keeps the logarithm finite
// when uniform() returns 0, and so limits the result to about 7.4 either way.
double Rng::gauss() {
    // Box-Muller; the second value is dropped to keep the draw order simple.
    const double u1 = std::max(uniform(), 1e-12);
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

namespace {

// Mixes a cell position and a seed into 32 well-scrambled bits. The arithmetic is unsigned, so
// negative coordinates wrap in a defined way and give values as good as positive ones.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Maps the full 32-bit range onto -1..1, both ends included.
double lattice(int32_t x, int32_t y, uint32_t seed) {
    return hash3(x, y, seed) * (2.0 / 4294967295.0) - 1.0;
}

}  // namespace

// Blends the fixed random values at the four corners of the cell around (x, y), so the result
// stays within -1..1 and is the same for the same point and seed. floor, not truncation, keeps
// cells even across zero: x = -0.25 falls in cell -1 at tx = 0.75.
double valueNoise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const double tx = x - fx, ty = y - fy;
    // The 3t² - 2t³ weights have zero slope at both ends, so neighbouring cells meet without a
    // visible crease; plain tx and ty would show the grid.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Sums octaves of halving strength and divides by the total weight, so the range stays -1..1 for
// each octave count: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. `octaves` must be at least 1,
// or the division is 0 / 0.
double fbm(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, and the frequency grows by 2.03 rather than 2, so the
        // lattice points of the octaves do not line up and reinforce each other.
        sum += amp * valueNoise(x, y, seed + 101u * static_cast<uint32_t>(i));
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

// The edges may be given in falling order for a falling ramp: with e0 = 10 and e1 = 4 the result
// is 0 at x = 10 and 1 at x = 4. They must differ, since their distance is the divisor.
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

double wrapAngle(double a) {
    return std::remainder(a, 2 * M_PI);
}

double clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// --- Canvas ---

Canvas::Canvas(int width, int height) : m_width(width), m_height(height) {
    // A new cairo image surface starts fully transparent. When cairo cannot create one it returns
    // an object in an error state, not null, which is why savePng asks for the status before it
    // reads pixels.
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(m_surface);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

// The source gives up both handles, so its destructor frees nothing. It keeps its old width and
// height but has no surface or context left to draw on.
Canvas::Canvas(Canvas&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr)),
      m_cr(std::exchange(other.m_cr, nullptr)),
      m_width(other.m_width),
      m_height(other.m_height) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    // Without this test a self-move would destroy the very handles it is about to take over.
    if (this != &other) {
        if (m_cr) cairo_destroy(m_cr);
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_cr = std::exchange(other.m_cr, nullptr);
        m_width = other.m_width;
        m_height = other.m_height;
    }
    return *this;
}

namespace {

// Straight RGBA bytes from cairo's premultiplied ARGB words, rounded as cairo's own PNG writer
// rounds them; true when every texel is opaque.
bool straightRgba(cairo_surface_t* surface, int w, int h, std::vector<uint8_t>& rgba) {
    // Cairo keeps each pixel as one 32-bit word in the machine's byte order, so channels are taken
    // by shifting, not by byte offset. The output is always R, G, B, A bytes with no padding
    // between rows.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    rgba.resize(size_t(w) * h * 4);
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint8_t* out = &rgba[size_t(y) * w * 4];
        for (int x = 0; x < w; ++x, out += 4) {
            const uint32_t word = row[x];
            const uint32_t a = word >> 24;
            opaque = opaque && a == 255;
            // A fully transparent pixel has no colour to recover, and dividing by its alpha would
            // be a division by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Adding half of alpha before the division rounds to nearest: a premultiplied 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128. A channel equal to alpha gives 255, so
            // valid premultiplied input cannot overflow the byte.
            out[0] = uint8_t((((word >> 16) & 0xff) * 255 + a / 2) / a);
            out[1] = uint8_t((((word >> 8) & 0xff) * 255 + a / 2) / a);
            out[2] = uint8_t(((word & 0xff) * 255 + a / 2) / a);
            out[3] = uint8_t(a);
        }
    }
    return opaque;
}

// Holds what one PNG write needs across a libpng error jump. `rows` lives here and not in
// runPngWrite because longjmp runs no destructors; here writePng releases it in the normal way.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[200] = {};
    std::vector<png_bytep> rows;
};

// libpng requires its error handler not to return. This one saves the message, cut to fit the
// buffer, and jumps to the setjmp in runPngWrite, which then returns false.
[[noreturn]] void pngWriteFailed(png_structp png, png_const_charp message) {
    auto* w = static_cast<PngWrite*>(png_get_error_ptr(png));
    std::snprintf(w->error, sizeof w->error, "%s", message ? message : "cannot encode");
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void pngWriteWarning(png_structp, png_const_charp) {}

// Only plain data is touched between the setjmp and a possible jump back.
bool runPngWrite(PngWrite& w, std::FILE* file, const std::vector<uint8_t>& rgba, int width,
                 int height, bool opaque) {
    // setjmp gives 0 on the first pass; a failure in one of the png calls below comes back here
    // with a non-zero value.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, file);
    // An opaque picture is stored without its alpha channel, as cairo stores it.
    png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows filtered by none, sub or up only: on these pictures the two others (average, Paeth)
    // make the files no smaller, and Paeth is by far the slowest to undo when the game decodes
    // them (a third of the decode time of every picture at start-up).
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    // The header goes out first, so the empty mark chunk that follows lands ahead of the pixel
    // data.
    png_write_info(w.png, w.info);
    // The mark that the texels are bled (edge_bleed.h): the game then uploads them as they are.
    png_write_chunk(w.png, reinterpret_cast<png_const_bytep>(eng::kBledEdgesChunk), nullptr, 0);
    // The rows hold four bytes a pixel even when the header says RGB. Without the filler setting
    // libpng would read them as three bytes a pixel and scramble the picture.
    if (opaque) png_set_filler(w.png, 0, PNG_FILLER_AFTER);  // drops the alpha bytes
    // The row pointers lead straight into `rgba`; nothing is copied, so that buffer must stay
    // alive and unchanged until the image is written.
    w.rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        w.rows[size_t(y)] = const_cast<png_bytep>(&rgba[size_t(y) * width * 4]);
    png_write_image(w.png, w.rows.data());
    png_write_end(w.png, nullptr);
    return true;
}

bool writePng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width,
              int height, bool opaque, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::string("cannot create the file: ") + std::strerror(errno);
        return false;
    }
    PngWrite w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, pngWriteFailed, pngWriteWarning);
    if (w.png) w.info = png_create_info_struct(w.png);
    // The short circuit keeps runPngWrite from being entered with a missing structure; the next
    // line then supplies the message for that case.
    bool ok = w.png && w.info && runPngWrite(w, file, rgba, width, height, opaque);
    if (!w.png || !w.info) std::snprintf(w.error, sizeof w.error, "out of memory");
    png_destroy_write_struct(w.png ? &w.png : nullptr, w.info ? &w.info : nullptr);
    // fclose stands first so that the file is closed even when encoding failed. Its result counts
    // because buffered bytes may reach the disk only now, and a full disk shows up here.
    ok = std::fclose(file) == 0 && ok;
    // libpng's own message wins; the general one serves when only the close failed and no message
    // was recorded.
    if (!ok) error = w.error[0] ? w.error : "cannot write the file";
    return ok;
}

}  // namespace

bool Canvas::savePng(const std::filesystem::path& file, std::string& error) const {
    // Cairo drawing calls report nothing themselves: an error sticks to the object. This is where
    // a failed surface, or a canvas that was moved from, turns into an error message.
    if (!m_surface || cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        error = "drawing failed";
        return false;
    }
    // Drawing that cairo still holds back must reach the pixel memory before straightRgba reads
    // it.
    cairo_surface_flush(m_surface);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create folder: " + ec.message();
        return false;
    }
    // The transparent rims are bled here, once, rather than at every upload in the game.
    std::vector<uint8_t> straight, bled;
    // Conversion to straight alpha has to precede the bleeding: a premultiplied pixel with alpha 0
    // can only be black, so it has no room for a bled colour.
    const bool opaque = straightRgba(m_surface, m_width, m_height, straight);
    // The bleed writes through a raw pointer into a second buffer, which must therefore have its
    // full size beforehand.
    bled.resize(straight.size());
    eng::bleedTransparentEdges(straight.data(), m_width, m_height, bled.data());
    return writePng(file, bled, m_width, m_height, opaque, error);
}

// --- Paths and paint ---

void setColor(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

namespace {

void addStops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
    for (const Stop& s : stops)
        cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
}

}  // namespace

Pattern linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(p, stops);
    return Pattern(p);
}

Pattern radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
               std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
    addStops(p, stops);
    return Pattern(p);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side, or opposite corner arcs would overlap. A 40 x
    // 10 box asked for r = 8 gets 5 and becomes a capsule.
    r = std::min({r, w / 2, h / 2});
    // Starts a separate outline; otherwise the first arc would be joined by a line to the point
    // where the existing path ended. The shape is added to that path, not put in its place.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// Only the path is built under the scaled matrix. Cairo fixes path points as they are added, so
// after the restore a stroke has even width all round. Neither radius may be zero, since a zero
// scale puts the context into an error state.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void smoothClosed(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) {
    const size_t n = pts.size();
    // Fewer than three points enclose nothing; the current path is left untouched.
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pts[0].first, pts[0].second);
    for (size_t i = 0; i < n; ++i) {
        const auto& p0 = pts[(i + n - 1) % n];
        const auto& p1 = pts[i];
        const auto& p2 = pts[(i + 1) % n];
        const auto& p3 = pts[(i + 2) % n];
        // A closed Catmull-Rom curve written as Béziers: it passes through every point, and the
        // tangent at p1 is (p2 - p0) / 2. A Bézier handle is a third of the tangent, hence the 6.
        // With p0 (0, 0), p1 (6, 0) and p2 (12, 6) the first handle is (8, 1).
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6.0,
                       p1.second + (p2.second - p0.second) / 6.0,
                       p2.first - (p3.first - p1.first) / 6.0,
                       p2.second - (p3.second - p1.second) / 6.0, p2.first, p2.second);
    }
    cairo_close_path(cr);
}

// Keeps the path, so the caller can stroke it or clip to it next; the fill functions below consume
// it.
void fillPreserve(cairo_t* cr, Rgba c) {
    setColor(cr, c);
    cairo_fill_preserve(cr);
}

void fill(cairo_t* cr, Rgba c) {
    setColor(cr, c);
    cairo_fill(cr);
}

void fill(cairo_t* cr, const Pattern& p) {
    cairo_set_source(cr, p.get());
    cairo_fill(cr);
}

void fillPreserve(cairo_t* cr, const Pattern& p) {
    cairo_set_source(cr, p.get());
    cairo_fill_preserve(cr);
}

// The width is in user units at the time of the call, so a scale active on `cr` also stretches the
// line. The path is consumed.
void stroke(cairo_t* cr, Rgba c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void strokePreserve(cairo_t* cr, Rgba c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
}

namespace {

// A scratch surface of the canvas size whose context carries the same user transform as cr,
// shifted by (dx, dy) device pixels.
struct Scratch {
    cairo_surface_t* surface;
    cairo_t* cr;
    Scratch(cairo_t* like, int w, int h, double dx, double dy) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
        cairo_matrix_t m, shift, result;
        cairo_get_matrix(like, &m);
        cairo_matrix_init_translate(&shift, dx, dy);
        // The order matters: the user transform is applied first and the shift second, so dx and
        // dy stay device pixels. Under a scale of 2 and dx = 3, x = 10 lands at 23; the other
        // order would give 26.
        cairo_matrix_multiply(&result, &m, &shift);
        cairo_set_matrix(cr, &result);
    }
    ~Scratch() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Paints the scratch surface onto cr in device space, inside cr's clip.
    void paintOnto(cairo_t* target) {
        cairo_surface_flush(surface);
        cairo_save(target);
        cairo_identity_matrix(target);
        cairo_set_source_surface(target, surface, 0, 0);
        cairo_paint(target);
        cairo_restore(target);
    }
};

}  // namespace

void softShadow(cairo_t* cr, int width, int height, const PathFn& shape, double dx, double dy,
                int radius, Rgba c) {
    // `shape` is called with the scratch context, so it must draw on its argument and not on a
    // captured `cr`. The size should be that of the whole target surface, because anything outside
    // the scratch is lost. Call this before the body is drawn, as the result is painted over what
    // is already there.
    Scratch s(cr, width, height, dx, dy);
    shape(s.cr);
    fill(s.cr, c);
    blur(s.surface, radius);
    s.paintOnto(cr);
}

void innerShadow(cairo_t* cr, int width, int height, const PathFn& shape, double dx, double dy,
                 int radius, Rgba c) {
    // Works with a negative: the scratch is flooded with colour, the shape is cut out of it, and
    // the blur lets colour creep back into the hole. Clipping to the unshifted shape then shows
    // only that creep. With dy = 3 the hole sits lower, so the shadow is thickest along the top
    // edge.
    Scratch s(cr, width, height, dx, dy);
    cairo_save(s.cr);
    cairo_identity_matrix(s.cr);
    setColor(s.cr, c);
    cairo_paint(s.cr);
    cairo_restore(s.cr);
    cairo_set_operator(s.cr, CAIRO_OPERATOR_CLEAR);
    shape(s.cr);
    cairo_fill(s.cr);
    blur(s.surface, radius);
    cairo_save(cr);
    // Clears what the caller left in the path, which would otherwise become part of the clip.
    cairo_new_path(cr);
    shape(cr);
    cairo_clip(cr);
    s.paintOnto(cr);
    cairo_restore(cr);
}

// --- Pixels: blur, noise ---

namespace {

// One box pass of half-width r along a line of n samples with stride `step`, zero outside.
void boxLine(const float* src, float* dst, int n, int r) {
    const float inv = 1.0f / static_cast<float>(2 * r + 1);
    double acc = 0;
    for (int i = -r; i <= r; ++i)
        if (i >= 0 && i < n) acc += src[i];
    for (int i = 0; i < n; ++i) {
        dst[i] = static_cast<float>(acc) * inv;
        // Slides the window from i to i + 1: the sample at i + r + 1 enters and the one at i - r
        // leaves.
        const int add = i + r + 1, sub = i - r;
        if (add < n) acc += src[add];
        if (sub >= 0) acc -= src[sub];
    }
}

}  // namespace

void blur(cairo_surface_t* surface, int radius) {
    if (radius <= 0) return;
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Three box passes approximate a Gaussian; their combined width matches 2 * radius + 1.
    const int r = std::max(1, radius / 2);
    // One channel at a time is held as floats through all six passes, so rounding to bytes happens
    // once at the end.
    std::vector<float> plane(static_cast<size_t>(w) * h);
    std::vector<float> a(std::max(w, h)), b(std::max(w, h));
    // The four channels are blurred as stored, premultiplied. Transparent pixels therefore add no
    // colour of their own, and soft edges get no dark fringe.
    for (int ch = 0; ch < 4; ++ch) {
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) plane[y * w + x] = (row[x] >> (ch * 8)) & 0xff;
        }
        for (int y = 0; y < h; ++y) {
            float* line = &plane[static_cast<size_t>(y) * w];
            // The passes go line to a, a to b, b back to line, so no pass reads the buffer it
            // writes.
            boxLine(line, a.data(), w, r);
            boxLine(a.data(), b.data(), w, r);
            boxLine(b.data(), line, w, r);
        }
        for (int x = 0; x < w; ++x) {
            // Columns are copied to a contiguous buffer first, since boxLine steps through
            // adjacent samples. Three passes starting from `a` end in `b`.
            for (int y = 0; y < h; ++y) a[y] = plane[static_cast<size_t>(y) * w + x];
            boxLine(a.data(), b.data(), h, r);
            boxLine(b.data(), a.data(), h, r);
            boxLine(a.data(), b.data(), h, r);
            for (int y = 0; y < h; ++y) plane[static_cast<size_t>(y) * w + x] = b[y];
        }
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) {
                const auto v = static_cast<uint32_t>(
                    std::clamp(std::lround(plane[static_cast<size_t>(y) * w + x]), 0l, 255l));
                row[x] = (row[x] & ~(0xffu << (ch * 8))) | (v << (ch * 8));
            }
        }
    }
    // Rounding may leave a colour channel a step above alpha; premultiplied data must not.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t al = row[x] >> 24;
            uint32_t px = al << 24;
            for (int ch = 0; ch < 3; ++ch)
                px |= std::min((row[x] >> (ch * 8)) & 0xff, al) << (ch * 8);
            row[x] = px;
        }
    }
    // Tells cairo that the pixels were changed behind its back; without it cairo may go on using
    // an older cached copy.
    cairo_surface_mark_dirty(surface);
}

// Replaces every pixel of the surface, whatever clip or transform a context on it has. `f` gets
// device pixel positions, row by row, and returns straight colour, which is premultiplied here:
// red 0.5 at alpha 0.5 is stored as 64.
void shadePixels(cairo_surface_t* surface, const std::function<Rgba(int x, int y)>& f) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(clamp01(v) * 255.0)); };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const Rgba c = f(x, y);
            const double a = clamp01(c.a);
            row[x] = byte(a) << 24 | byte(c.r * a) << 16 | byte(c.g * a) << 8 | byte(c.b * a);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// --- Glossy shapes ---

void shadeBody(cairo_t* cr, double lx, double ly, double r, Rgba light, Rgba base, Rgba dark) {
    // The light sits at (lx, ly) and the gradient reaches `dark` at distance r; parts of the path
    // farther out stay `dark`. The path is kept for a later stroke or clip.
    Pattern p = radial(lx, ly, 0, lx, ly, r,
                       {{0, light}, {0.45, base}, {0.85, mix(base, dark, 0.6)}, {1, dark}});
    fillPreserve(cr, p);
}

void specular(cairo_t* cr, double cx, double cy, double rx, double ry, double angle, double alpha) {
    // The gradient and the circle are both built at unit size, and the transform stretches them
    // into a tilted ellipse, so the fade follows its shape. The path must be empty on entry, or
    // its leftovers are filled too.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    Pattern p = radial(
        0, 0, 0, 0, 0, 1,
        {{0, hex(0xffffff, alpha)}, {0.5, hex(0xffffff, alpha * 0.55)}, {1, hex(0xffffff, 0)}});
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    fill(cr, p);
    cairo_restore(cr);
}

void glossySphere(cairo_t* cr, double cx, double cy, double r, Rgba base) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    Pattern body = radial(
        cx - 0.35 * r, cy - 0.4 * r, 0, cx, cy, r,
        {{0, shade(base, 1.45)}, {0.45, base}, {0.85, shade(base, 0.62)}, {1, shade(base, 0.42)}});
    fillPreserve(cr, body);
    // The clip uses the path kept by fillPreserve. It is needed because the bounce light, centred
    // 0.78 r from the middle with radius 0.7 r, reaches well outside the sphere.
    cairo_save(cr);
    cairo_clip(cr);
    Pattern bounce =
        radial(cx + 0.5 * r, cy + 0.6 * r, 0, cx + 0.5 * r, cy + 0.6 * r, 0.7 * r,
               {{0, withAlpha(shade(base, 1.3), 0.45)}, {1, withAlpha(shade(base, 1.3), 0)}});
    cairo_set_source(cr, bounce.get());
    cairo_paint(cr);
    cairo_restore(cr);
    // Drawn after the clip is lifted, yet it stays inside: its centre is 0.56 r from the middle
    // and its longer half-axis is 0.36 r, together 0.92 r.
    specular(cr, cx - 0.33 * r, cy - 0.45 * r, 0.36 * r, 0.2 * r, -0.6, 0.85);
}

void glossyDisc(cairo_t* cr, int canvasW, int canvasH, double cx, double cy, double r,
                const DiscStyle& style, const std::function<void()>& symbol) {
    // Layers go from back to front: shadow, rim, face, symbol, gloss. The helper takes its context
    // as a parameter because softShadow calls it on a scratch context.
    auto disc = [&](cairo_t* k, double rr) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, rr, 0, 2 * M_PI);
    };
    softShadow(
        cr, canvasW, canvasH, [&](cairo_t* k) { disc(k, r); }, 0, r * 0.07, 3, hex(0x000000, 0.55));
    cairo_new_path(cr);
    disc(cr, r);
    Pattern rim = linear(0, cy - r, 0, cy + r,
                         {{0, style.rimLight}, {0.5, style.rimMid}, {1, style.rimDark}});
    fill(cr, rim);
    const double fr = r - style.rimWidth;
    cairo_new_path(cr);
    disc(cr, fr);
    Pattern face =
        radial(cx - 0.3 * fr, cy - 0.45 * fr, 0, cx, cy, fr,
               {{0, shade(style.face, 1.5)}, {0.55, style.face}, {1, shade(style.face, 0.5)}});
    fill(cr, face);
    // The symbol may be left out. When given, it takes no context, so it has to draw on the one it
    // captured; it starts with an empty path, and its changes to colour, clip or transform are
    // undone afterwards.
    if (symbol) {
        cairo_save(cr);
        cairo_new_path(cr);
        symbol();
        cairo_restore(cr);
    }
    cairo_save(cr);
    // cairo_restore does not bring back the path, so whatever the symbol left behind is dropped
    // before the clip is built.
    cairo_new_path(cr);
    disc(cr, fr);
    cairo_clip(cr);
    cairo_new_path(cr);
    // The ellipse spans from 1.03 fr above the centre to 0.07 fr above it, so its top pokes past
    // the face and relies on the clip.
    ellipse(cr, cx, cy - fr * 0.55, fr * 0.8, fr * 0.48);
    Pattern gloss =
        linear(0, cy - fr, 0, cy - fr * 0.1, {{0, hex(0xffffff, 0.5)}, {1, hex(0xffffff, 0.0)}});
    fill(cr, gloss);
    cairo_restore(cr);
}

// Ten corners 36 degrees apart, starting straight up and alternating between outer and inner.
// `inner` is a fraction of `r`, not a radius: r = 20 with inner = 0.5 puts the notches at 10.
void starPath(cairo_t* cr, double cx, double cy, double r, double inner) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 == 0 ? r : r * inner;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// --- Text ---

void registerFonts() {
    static const char* const kFiles[] = {
        "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    // Fontconfig has to be initialised before its current configuration can be extended. The fonts
    // are added for this process only, and a file that does not exist is skipped. Run this before
    // any text is laid out, so that the lookups can find them.
    FcInit();
    for (const char* f : kFiles)
        if (std::filesystem::exists(f))
            FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(f));
}

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* makeTextLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    // With hinting off, glyph shapes and advances are not snapped to pixels, so text measured on
    // one surface has the same size when drawn on another, scaled or rotated.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), opts);
    cairo_font_options_destroy(opts);
    PangoFontDescription* desc = pango_font_description_from_string(style.family.c_str());
    pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in pixels and does not depend on a screen resolution, as a point size
    // would. It also overrides a size written in the family string.
    pango_font_description_set_absolute_size(desc, style.sizePx * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    // The font options were set on the context after the layout was made, so the layout must be
    // told to discard what it derived from the old ones.
    pango_layout_context_changed(layout);
    return layout;
}

void paintStyledPath(cairo_t* cr, int canvasW, int canvasH, const PathFn& path, double top,
                     double bottom, const TextStyle& style) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (style.shadow.a > 0) {
        softShadow(
            cr, canvasW, canvasH,
            [&](cairo_t* c) {
                path(c);
                cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_width(c, std::max(1.0, style.outlineWidth * 2));
                cairo_stroke_preserve(c);
            },
            0, style.shadowDy, 3, style.shadow);
    }
    if (style.glow.a > 0) {
        // The glow shape is stroked as well as filled, so it stands out beyond the outline before
        // the blur softens it. It is painted ahead of the letters and therefore lies behind them.
        Scratch s(cr, canvasW, canvasH, 0, 0);
        path(s.cr);
        setColor(s.cr, style.glow);
        cairo_set_line_join(s.cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(s.cr, style.outlineWidth * 2 + style.glowRadius);
        cairo_stroke_preserve(s.cr);
        cairo_fill(s.cr);
        blur(s.surface, style.glowRadius);
        s.paintOnto(cr);
    }
    if (style.outline.a > 0 && style.outlineWidth > 0) {
        cairo_new_path(cr);
        path(cr);
        // A stroke is centred on the edge, so the width is doubled to get outlineWidth outside it;
        // the fill drawn later covers the inner half.
        stroke(cr, style.outline, style.outlineWidth * 2);
    }
    if (style.inner.a > 0 && style.innerWidth > 0) {
        cairo_new_path(cr);
        path(cr);
        // Lies on top of the outline, so it must be narrower to leave some of that visible: with
        // an outline of 3 and an inner width of 1, the outline shows from 1 to 3 units outside the
        // letter.
        stroke(cr, style.inner, style.innerWidth * 2);
    }
    cairo_new_path(cr);
    path(cr);
    if (style.fillStops.empty()) {
        fillPreserve(cr, hex(0xffffff));
    } else {
        // linear() takes an initializer_list, which cannot be made from stops held in a container,
        // so the pattern is built by hand. `top` and `bottom` set where its colours begin and end.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
        for (const Stop& s : style.fillStops)
            cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r, s.color.g, s.color.b,
                                              s.color.a);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        // The context holds its own reference to the source, so this one can be released at once.
        cairo_pattern_destroy(p);
    }
    if (style.gloss) {
        cairo_clip(cr);
        // The sheen ends just below the middle: for top = -20 and bottom = 20 it stops at 0.8. Its
        // rectangle begins one text height above `top` and is far wider than the text, leaving the
        // letter clip to shape it.
        const double mid = top + (bottom - top) * 0.52;
        Pattern sheen = linear(0, top, 0, mid, {{0, hex(0xffffff, 0.7)}, {1, hex(0xffffff, 0.08)}});
        cairo_new_path(cr);
        cairo_rectangle(cr, -1e4, top - (bottom - top), 2e4, mid - top + (bottom - top));
        fill(cr, sheen);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// The 1 x 1 surface only supplies a context for the layout; nothing is drawn. The result is the
// size of the ink alone, without outline, glow or shadow, and spaces at the ends add nothing.
std::pair<double, double> measureText(const std::string& text, const TextStyle& style) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = makeTextLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return {ink.width / double(PANGO_SCALE), ink.height / double(PANGO_SCALE)};
}

void drawText(cairo_t* cr, int canvasW, int canvasH, const std::string& text, double cx, double cy,
              const TextStyle& style, double angle) {
    PangoLayout* layout = makeTextLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    const double ix = ink.x / double(PANGO_SCALE), iy = ink.y / double(PANGO_SCALE);
    const double iw = ink.width / double(PANGO_SCALE), ih = ink.height / double(PANGO_SCALE);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    paintStyledPath(
        cr, canvasW, canvasH,
        [&](cairo_t* c) {
            // Moves the layout so that the centre of its ink, not of its line box, is at the
            // origin. With ink starting at 2 and 40 wide, the layout starts at -22 and the ink
            // runs from -20 to 20. Texts with different tall or hanging letters therefore do not
            // share a baseline at equal `cy`.
            cairo_move_to(c, -iw / 2 - ix, -ih / 2 - iy);
            pango_cairo_layout_path(c, layout);
        },
        -ih / 2, ih / 2, style);
    cairo_restore(cr);
    // The path callback uses the layout for every layer, so it is released only after painting is
    // done.
    g_object_unref(layout);
}

Canvas drawDigitAtlas(int cellW, int cellH, const std::string& glyphs, const TextStyle& style) {
    // One cell per byte of `glyphs`, in the same order, so each glyph must be a single-byte
    // character.
    Canvas c(cellW * static_cast<int>(glyphs.size()), cellH);
    cairo_t* cr = c.cr();
    auto inkOf = [&](const std::string& g, PangoRectangle& ink) {
        PangoLayout* layout = makeTextLayout(cr, g, style);
        PangoRectangle logical;
        pango_layout_get_extents(layout, &ink, &logical);
        g_object_unref(layout);
    };
    auto isDigit = [](char g) { return g >= '0' && g <= '9'; };
    // The ink band and width shared by the digits, in font pixels.
    double maxW = 0, top = 1e9, bottom = -1e9;
    // Measures all digits before drawing any, because they share one scale. `glyphs` must contain
    // at least one digit; otherwise maxW stays 0 and the scale below divides by it.
    for (char g : glyphs) {
        if (!isDigit(g)) continue;
        PangoRectangle ink;
        inkOf(std::string(1, g), ink);
        maxW = std::max(maxW, ink.width / double(PANGO_SCALE));
        top = std::min(top, ink.y / double(PANGO_SCALE));
        bottom = std::max(bottom, (ink.y + ink.height) / double(PANGO_SCALE));
    }
    const double margin = style.outlineWidth + 0.3;
    // Width and height are scaled separately so the digits fill the cell. With cellW 20, margin 2
    // and a widest digit of 8, sx is 2; a digit 4 wide becomes 8 and is centred, not stretched to
    // the full width.
    const double sx = (cellW - 2 * margin) / maxW;
    const double sy = (cellH - 2 * margin) / (bottom - top);

    for (size_t i = 0; i < glyphs.size(); ++i) {
        const std::string g(1, glyphs[i]);
        PangoLayout* layout = makeTextLayout(cr, g, style);
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout, &ink, &logical);
        const double ix = ink.x / double(PANGO_SCALE), iy = ink.y / double(PANGO_SCALE);
        const double iw = ink.width / double(PANGO_SCALE), ih = ink.height / double(PANGO_SCALE);
        const double cellX = cellW * static_cast<double>(i);
        const double x = cellX + (cellW - iw * sx) / 2 - ix * sx;
        // Digits are placed by their shared band, so they keep one baseline from cell to cell;
        // other glyphs use the same scale but are centred on their own ink.
        const double y = isDigit(glyphs[i]) ? margin - top * sy : (cellH - ih * sy) / 2 - iy * sy;
        cairo_save(cr);
        // Keeps outlines, glow and shadow from spilling into the neighbouring cells.
        cairo_rectangle(cr, cellX, 0, cellW, cellH);
        cairo_clip(cr);
        paintStyledPath(
            cr, c.width(), c.height(),
            [&](cairo_t* k) {
                // The path is kept in device space: the outline is stroked unstretched.
                cairo_save(k);
                cairo_translate(k, x, y);
                cairo_scale(k, sx, sy);
                cairo_move_to(k, 0, 0);
                pango_cairo_layout_path(k, layout);
                cairo_restore(k);
            },
            margin, cellH - margin, style);
        cairo_restore(cr);
        g_object_unref(layout);
    }
    return c;
}

void paintPicture(cairo_t* cr, const Canvas& picture, double cx, double cy, double scale,
                  double angle, double alpha) {
    // Drawing still pending on the picture must be finished before its surface is used as a
    // source.
    cairo_surface_flush(picture.surface());
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, scale, scale);
    // The offset puts the picture's centre at the origin of the moved, turned and scaled system,
    // so it lands on (cx, cy) and rotates about itself.
    cairo_set_source_surface(cr, picture.surface(), -picture.width() / 2.0,
                             -picture.height() / 2.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void captionButton(cairo_t* cr, int canvasW, int canvasH, double x, double y, double w, double h,
                   const std::string& caption, Rgba base, bool pressed, double captionPx) {
    const double r = h * 0.32;
    const double inset = 3;
    // The body is 3 in from each side and gives up 2 more at the bottom, which leaves room for the
    // shadow: a button 40 high has a body 32 high, from y + 3 to y + 35.
    auto outer = [&](cairo_t* c) {
        roundedRect(c, x + inset, y + inset, w - 2 * inset, h - 2 * inset - 2, r);
    };
    // A pressed button looks pushed in through several changes together: darker body, shorter
    // shadow, an inner shadow in place of the gloss, and a caption set 1.5 lower. The rim uses
    // `base`, so it is the same in both states.
    const Rgba body = pressed ? shade(base, 0.78) : base;
    softShadow(cr, canvasW, canvasH, outer, 0, pressed ? 1 : 2.5, 3, hex(0x000000, 0.45));
    cairo_new_path(cr);
    outer(cr);
    Pattern grad =
        linear(0, y, 0, y + h, {{0, shade(body, 1.35)}, {0.5, body}, {1, shade(body, 0.6)}});
    fillPreserve(cr, grad);
    stroke(cr, shade(base, 0.4), 2);
    if (pressed) {
        innerShadow(cr, canvasW, canvasH, outer, 0, 3, 4, hex(0x000000, 0.55));
    } else {
        cairo_new_path(cr);
        roundedRect(cr, x + inset + 4, y + inset + 3, w - 2 * inset - 8, (h - 2 * inset) * 0.45,
                    r * 0.8);
        Pattern gloss = linear(0, y + inset, 0, y + h * 0.5,
                               {{0, hex(0xffffff, 0.6)}, {1, hex(0xffffff, 0.08)}});
        fill(cr, gloss);
    }
    if (!caption.empty()) {
        TextStyle t;
        // Zero or a negative captionPx selects a size from the height: 18.4 for a button 40 high.
        t.sizePx = captionPx > 0 ? captionPx : h * 0.46;
        t.fillStops = {{0, hex(0xffffff)}, {1, hex(0xfff2c8)}};
        t.outline = shade(base, 0.3);
        t.outlineWidth = 2.2;
        // The centre is raised by 1 because the body's extra 2 at the bottom puts its middle at y
        // + h / 2 - 1.
        drawText(cr, canvasW, canvasH, caption, x + w / 2, y + h / 2 - 1 + (pressed ? 1.5 : 0), t);
    }
}

}  // namespace assetgen
