// TextureCache: images by resource name, loaded once and shared.
//
// addImage() decodes on the calling (main) thread. addImageAsync() decodes on a worker thread
// (a pool of two; in a build without threads, on the main thread at the next drain) and calls
// `done` on the main thread, from the director's drain of the MainThreadQueue at the start of a
// frame, exactly once per request (in a headless run, always at the frame after the request,
// see WorkerPool::submit):
//   - with the texture when the image loaded;
//   - with null when the file is missing, refused or not an image (logged once per load:
//     "cannot load image <name>: <reason>");
//   - for an image already cached, at the next drain as well (never inside addImageAsync), so
//     a caller that counts completions sees them all arrive the same way.
// Requests for a file that is already being decoded wait for that decode; each one still
// completes once, in the order they were made. A cached texture made on an earlier render
// device (the platform was replaced) is loaded again on first use.
//
// Something the player presses must stay visible and pressable when its picture is lost, so
// the cache also draws a placeholder in memory: a magenta and charcoal checker square of
// kPlaceholderSide texels (points), the same texture for every lost picture.
//
// Main thread only, except for the worker threads it owns.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();

    // The cached texture, or the image loaded and cached now; null (logged) on failure.
    Texture2D* addImage(const std::string& file);
    void addImageAsync(const std::string& file, std::function<void(Texture2D*)> done);
    // The cached texture or null; never loads.
    Texture2D* getTextureForKey(const std::string& file) const;
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t getCachedCount() const;
    // Side of the placeholder square, in texels and so in design points.
    static constexpr int kPlaceholderSide = 64;
    // The checker square shown in place of the picture `file` that could not be loaded; logs
    // once per file that a placeholder stands in for it. Null only when the render device
    // refuses even this texture.
    Texture2D* placeholderFor(const std::string& file);

    // Images decoded by addImage on the calling (main) thread so far: each one held up a frame.
    // A screen whose pictures were preloaded adds none.
    size_t getMainThreadDecodeCount() const;

private:
    TextureCache();
    ~TextureCache();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
