// Index: shaders / set-up / textures and targets / drawing / reading back.
#include "engine/render/webgl_render_device.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <atomic>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/image.h"

namespace eng {

// --- Shaders ---

namespace {

// Unique across every device of the process, as on the desktop: an id from a device that is
// gone never names a texture of the next one.
std::atomic<TextureId> s_nextTexture{1};

// u_projection holds the scale in xy and the offset in zw, which take device pixels to clip space;
// bindTarget sets it for the current target.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform vec4 u_projection;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
}
)";

// Multiplies texel by vertex colour. Plain shapes use the same program with the white 1 by 1
// texture, which leaves the vertex colour as it is.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

enum Attribute : GLuint { kPosition = 0, kColor = 1, kUv = 2 };

// The blend state besides the two BlendModes: no blending at all.
constexpr int kCopy = 100;

// Asks for the shader to be compiled; whether it did is asked only if the program does not link
// (each question waits for the browser's GPU side, and a link that works says both compiled).
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// True when the shader compiled; otherwise logs why.
bool compiled(GLuint shader, const char* kind) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ENG_ERROR("webgl: the %s shader does not compile: %s", kind, log);
    return false;
}

// Leaves the new texture bound, which is harmless to drawing because drawGeometry binds its own
// each time. Null pixels reserve storage without filling it from memory, as for render targets.
GLuint makeTexture(int width, int height, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, which are not made here; without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // WebGL 1 allows textures whose sides are not powers of two only with clamped edges and no
    // mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

}  // namespace

// --- Set-up ---

std::unique_ptr<WebGlRenderDevice> WebGlRenderDevice::create(int width, int height) {
    std::unique_ptr<WebGlRenderDevice> device(new WebGlRenderDevice());
    device->m_width = width;
    device->m_height = height;
    // On failure the unique_ptr destroys the device, and its destructor releases what was made so
    // far.
    if (!device->setUp()) return nullptr;
    return device;
}

bool WebGlRenderDevice::setUp() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    // Locations must be bound before linking to take effect; they match the indices given to
    // glVertexAttribPointer below.
    glBindAttribLocation(m_program, kPosition, "a_position");
    glBindAttribLocation(m_program, kColor, "a_color");
    glBindAttribLocation(m_program, kUv, "a_uv");
    glLinkProgram(m_program);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A shader that did not compile says why; otherwise the link does.
        if (compiled(vertex, "vertex") && compiled(fragment, "fragment")) {
            char log[512] = {};
            glGetProgramInfoLog(m_program, sizeof log, nullptr, log);
            ENG_ERROR("webgl: shader program does not link: %s", log);
        }
    }
    // Deleting now only drops our hold: attached shaders live until the program goes. It comes
    // after the error branch, which still queries them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (!ok) return false;
    glUseProgram(m_program);
    m_projection = glGetUniformLocation(m_program, "u_projection");
    // Sampler 0 is texture unit 0, the unit made active below.
    glUniform1i(glGetUniformLocation(m_program, "u_texture"), 0);

    // WebGL 1 has no 32-bit indices without this extension, and drawGeometry receives its indices
    // as int.
    m_uintIndices = emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                                      "OES_element_index_uint");
    if (!m_uintIndices) ENG_WARN("webgl: no 32-bit indices; indexed draws are unrolled");

    glGenBuffers(1, &m_buffer);
    glGenBuffers(1, &m_indexBuffer);
    // Both buffers stay bound for the life of the device. glVertexAttribPointer records the array
    // buffer bound at the time of the call, so this must come first; drawing then only refills the
    // buffers.
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));

    const uint8_t white[4] = {255, 255, 255, 255};
    m_white = makeTexture(1, 1, white);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Rows are tightly packed in both directions, for uploads and for readPixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Needs the program in use and m_projection known, since it sets the uniform.
    bindTarget();
    return true;
}

WebGlRenderDevice::~WebGlRenderDevice() {
    for (auto& [id, entry] : m_textures) {
        glDeleteTextures(1, &entry.texture);
        if (entry.framebuffer) glDeleteFramebuffers(1, &entry.framebuffer);
    }
    if (m_white) glDeleteTextures(1, &m_white);
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
    if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
    if (m_program) glDeleteProgram(m_program);
}

void WebGlRenderDevice::setScreenSize(int width, int height) {
    m_width = width;
    m_height = height;
    // While a render target is bound only the stored size changes; the screen's viewport and
    // projection follow when it is bound again.
    if (m_target == 0) bindTarget();
}

// --- Textures and targets ---

TextureId WebGlRenderDevice::createTexture(const Image& image) {
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4)
        return 0;
    // A picture the generator bled as it wrote it is uploaded as it is (edge_bleed.h).
    const size_t texels = static_cast<size_t>(image.width) * image.height;
    std::vector<uint8_t> bled;
    const uint8_t* pixels = image.pixels.data();
    bool opaque = true;
    if (image.edgesBled) {
        // Bled pictures skip the pass that reports opacity, so alpha is scanned here, stopping at
        // the first texel below 255.
        for (size_t i = 0; i < texels && opaque; ++i) opaque = pixels[i * 4 + 3] == 255;
    } else {
        bled.resize(texels * 4);
        opaque = bleedTransparentEdges(pixels, image.width, image.height, bled.data());
        // bled must outlive the upload, as pixels now points into it.
        pixels = bled.data();
    }
    GLuint texture = makeTexture(image.width, image.height, pixels);
    const TextureId id = s_nextTexture++;
    m_textures[id] = {texture, 0, image.width, image.height, opaque};
    return id;
}

TextureId WebGlRenderDevice::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    GLuint texture = makeTexture(width, height, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ENG_ERROR("webgl: render target of %d x %d pixels is incomplete (0x%x)", width, height,
                  status);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        // Creating the target displaced the bound framebuffer; this puts back the one in use, on
        // success as well as here.
        bindTarget();
        return 0;
    }
    const TextureId id = s_nextTexture++;
    // Marked as not opaque, because what is later drawn into it may leave transparent texels.
    m_textures[id] = {texture, framebuffer, width, height, false};
    bindTarget();
    return id;
}

void WebGlRenderDevice::destroyTexture(TextureId id) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    glDeleteTextures(1, &it->second.texture);
    if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
    m_textures.erase(it);
    if (m_target == id) {
        // Must be reset before bindTarget, which indexes m_textures by m_target and would
        // otherwise insert an empty entry for the erased id. Drawing falls back to the screen.
        m_target = 0;
        bindTarget();
    }
}

void WebGlRenderDevice::setRenderTarget(TextureId id) {
    auto it = m_textures.find(id);
    // An unknown id, or a texture without a framebuffer, selects the screen, the same as 0.
    m_target = it != m_textures.end() && it->second.framebuffer ? id : 0;
    bindTarget();
}

// Binds the framebuffer and sets the viewport and projection to its size, so the three stay in
// step. A non-zero m_target must be present in m_textures.
void WebGlRenderDevice::bindTarget() {
    // Device pixels have their origin at the top left. The screen shows row 0 at the top; a
    // render target keeps row 0 first in memory, where a texture's top row is.
    int width = m_width, height = m_height;
    float flip = -1.f;
    GLuint framebuffer = 0;
    if (m_target) {
        const Entry& entry = m_textures[m_target];
        width = entry.width;
        height = entry.height;
        framebuffer = entry.framebuffer;
        flip = 1.f;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // On an 800 by 600 screen x = 0 maps to -1 and x = 800 to 1, while y = 0 maps to 1, the top,
    // and y = 600 to -1. In a render target flip is 1, so y = 0 maps to -1, the first row in
    // memory.
    glUniform4f(m_projection, 2.f / static_cast<float>(width),
                flip * 2.f / static_cast<float>(height), -1.f, -flip);
}

// --- Drawing ---

void WebGlRenderDevice::clear(const Color4B& color) {
    glClearColor(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Draws a triangle list, indexed or not, into the current target. Texture 0 means untextured. The
// blend state is changed only when it differs from the last draw, and the buffers are refilled on
// each call.
void WebGlRenderDevice::drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount,
                                     const int* indices, int indexCount, BlendMode blend) {
    if (!vertices || vertexCount <= 0) return;
    GLuint glTexture = m_white;
    int mode = static_cast<int>(blend);
    if (texture) {
        auto it = m_textures.find(texture);
        if (it == m_textures.end() || it->first == m_target) return;  // gone, or drawn into now
        glTexture = it->second.texture;
        // An opaque picture drawn at full opacity covers what is under it: copying is the same
        // as blending and spares the read of every covered pixel (full-screen backgrounds).
        if (it->second.opaque && blend == BlendMode::Alpha) {
            // One translucent vertex is enough to need blending, since its alpha is interpolated
            // across the triangle.
            bool full = true;
            for (int i = 0; i < vertexCount && full; ++i) full = vertices[i].color.a == 255;
            if (full) mode = kCopy;
        }
    }
    // m_blend mirrors the GL state, so blending must not be changed elsewhere without updating it.
    // A negative value means no mode has been set yet.
    if (m_blend != mode) {
        if (mode == kCopy) {
            glDisable(GL_BLEND);
        } else {
            if (m_blend == kCopy || m_blend < 0) glEnable(GL_BLEND);
            // Additive leaves the target's alpha alone. Alpha uses GL_ONE for the source alpha, so
            // a half opaque texel over an empty target stores 0.5; scaling it by itself would
            // store 0.25.
            if (blend == BlendMode::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
        }
        m_blend = mode;
    }
    glBindTexture(GL_TEXTURE_2D, glTexture);
    if (indices && indexCount > 0 && !m_uintIndices) {
        // Copies the vertices out in index order for a plain array draw: indices 0 1 2 2 1 3
        // become six vertices. m_unrolled is a member so its memory is reused from draw to draw.
        m_unrolled.clear();
        m_unrolled.reserve(static_cast<size_t>(indexCount));
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= 0 && indices[i] < vertexCount)
                m_unrolled.push_back(vertices[indices[i]]);
        vertices = m_unrolled.data();
        vertexCount = static_cast<int>(m_unrolled.size());
        indices = nullptr;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * sizeof(Vertex), vertices,
                 GL_STREAM_DRAW);
    if (indices && indexCount > 0) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * sizeof(int),
                     indices, GL_STREAM_DRAW);
        // With an element buffer bound, the null pointer is an offset of 0 into it.
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
        // Draws whole triangles only: 7 vertices draw 6.
        glDrawArrays(GL_TRIANGLES, 0, vertexCount - vertexCount % 3);
    }
}

// --- Reading back ---

Size WebGlRenderDevice::getOutputSize() const {
    if (m_target) {
        auto it = m_textures.find(m_target);
        if (it != m_textures.end())
            return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
    }
    return {static_cast<float>(m_width), static_cast<float>(m_height)};
}

// Reads the screen even while a render target is set, switching to it and back around the read.
// False when the screen has no size, with out left as it was.
bool WebGlRenderDevice::readPixels(Image& out) {
    if (m_width <= 0 || m_height <= 0) return false;
    const TextureId target = m_target;
    if (target) setRenderTarget(0);
    out.width = m_width;
    out.height = m_height;
    out.pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // GL reads bottom row first.
    const size_t row = static_cast<size_t>(m_width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays.
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* top = out.pixels.data() + row * y;
        uint8_t* bottom = out.pixels.data() + row * (m_height - 1 - y);
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    if (target) setRenderTarget(target);
    return true;
}

}  // namespace eng
