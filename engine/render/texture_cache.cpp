#include "engine/render/texture_cache.h"

#include <algorithm>
#include <future>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread_queue.h"
#include "engine/base/ref.h"
#include "engine/base/worker_pool.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

constexpr int kWorkers = 2;

struct Decoded {
    Image image;
    bool ok = false;
    std::string error;
    std::string warning;  // what the decoder said about a picture it still decoded
};

// Safe on any thread: FileUtils and the decoder both are.
Decoded decode(const std::string& file) {
    Decoded d;
    std::optional<std::string> bytes =
        FileUtils::getInstance()->readResource(file, FileKind::Image, &d.error);
    if (bytes)
        d.ok = loadImageFromMemory(bytes->data(), bytes->size(), d.image, &d.error, &d.warning);
    return d;
}

// Cells of 8 texels: large enough to read as a checker at the smallest button scale.
Image drawPlaceholder() {
    constexpr int kSide = TextureCache::kPlaceholderSide;
    constexpr int kCell = 8;
    Image image;
    image.width = kSide;
    image.height = kSide;
    image.pixels.resize(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool light = ((x / kCell) + (y / kCell)) % 2 == 0;
            uint8_t* p = &image.pixels[(size_t(y) * kSide + x) * 4];
            p[0] = light ? 236 : 40;
            p[1] = light ? 48 : 36;
            p[2] = light ? 200 : 48;
            p[3] = 255;
        }
    return image;
}

}  // namespace

struct TextureCache::Impl {
    std::unordered_map<std::string, RefPtr<Texture2D>> textures;
    // Images that could not be loaded, by resource root and name: logged once, not retried.
    std::unordered_set<std::string> failed;
    size_t mainThreadDecodes = 0;   // decodes that addImage ran itself
    RefPtr<Texture2D> placeholder;  // made on first use, again on a new render device
    // Files a placeholder was handed out for, keyed as `failed`: logged once.
    std::unordered_set<std::string> placeheld;

    static std::string failureKey(const std::string& file) {
        return FileUtils::getInstance()->getResourceRoot() + '\n' + file;
    }
    bool hasFailed(const std::string& file) const { return failed.count(failureKey(file)) != 0; }
    void fail(const std::string& file, const std::string& error) {
        if (failed.insert(failureKey(file)).second)
            ENG_ERROR("cannot load image %s: %s", printable(file).c_str(), error.c_str());
    }
    // Images whose decoder complained, by resource root and name: logged once, even when the
    // texture is dropped and decoded again.
    std::unordered_set<std::string> warned;
    void warn(const std::string& file, const std::string& warning) {
        if (!warning.empty() && warned.insert(failureKey(file)).second)
            ENG_WARN("image %s: decoder warning: %s", printable(file).c_str(),
                     printable(warning).c_str());
    }
    // Requests waiting for a decode in flight, by file, in the order they were made.
    std::unordered_map<std::string, std::vector<std::function<void(Texture2D*)>>> pending;

    WorkerPool workers{kWorkers};

    // Decodes started by prefetch on the workers, by resource root and name (as `failed`),
    // until addImage takes them.
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<Decoded>>> prefetched;

    // Main thread: the decode of `file` is done; hand the texture to everyone who asked.
    void finish(const std::string& file, const Decoded& result) {
        std::vector<std::function<void(Texture2D*)>> waiting;
        if (auto it = pending.find(file); it != pending.end()) {
            waiting = std::move(it->second);
            pending.erase(it);
        }
        RefPtr<Texture2D> texture;
        if (result.ok) {
            warn(file, result.warning);
            texture = lookup(file);
            if (!texture) {
                texture = Texture2D::createWithImage(result.image, file);
                if (texture) textures[file] = texture;
            }
        } else {
            fail(file, result.error);
        }
        for (auto& done : waiting) done(texture.get());
    }

    Texture2D* lookup(const std::string& file) const {
        auto it = textures.find(file);
        if (it == textures.end() || !it->second->isOnCurrentDevice()) return nullptr;
        return it->second.get();
    }
};

TextureCache* TextureCache::getInstance() {
    // Never destroyed: its workers may still be decoding at exit.
    static TextureCache* cache = new TextureCache();
    return cache;
}

TextureCache::TextureCache() : m_impl(std::make_unique<Impl>()) {}
TextureCache::~TextureCache() = default;

Texture2D* TextureCache::addImage(const std::string& file) {
    if (Texture2D* texture = m_impl->lookup(file)) return texture;
    if (m_impl->hasFailed(file)) return nullptr;
    std::shared_ptr<Decoded> decoded;
    if (auto it = m_impl->prefetched.find(Impl::failureKey(file)); it != m_impl->prefetched.end()) {
        decoded = it->second.get();
        m_impl->prefetched.erase(it);
    } else {
        ++m_impl->mainThreadDecodes;
        decoded = std::make_shared<Decoded>(decode(file));
    }
    Decoded& result = *decoded;
    if (!result.ok) {
        m_impl->fail(file, result.error);
        return nullptr;
    }
    m_impl->warn(file, result.warning);
    Texture2D* texture = Texture2D::createWithImage(result.image, file);
    if (texture) m_impl->textures[file] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture2D*)> done) {
    if (!done) done = [](Texture2D*) {};
    if (Texture2D* cached = m_impl->lookup(file)) {
        RefPtr<Texture2D> keep(cached);
        MainThreadQueue::getInstance().post([keep, done = std::move(done)] { done(keep.get()); });
        return;
    }
    if (m_impl->hasFailed(file)) {
        MainThreadQueue::getInstance().post([done = std::move(done)] { done(nullptr); });
        return;
    }
    auto [it, first] = m_impl->pending.try_emplace(file);
    it->second.push_back(std::move(done));
    if (!first) return;  // a decode of this file is already on its way
    m_impl->workers.submit([file]() -> WorkerPool::Completion {
        auto result = std::make_shared<Decoded>(decode(file));
        return [file, result] { TextureCache::getInstance()->m_impl->finish(file, *result); };
    });
}

void TextureCache::prefetch(const std::vector<std::string>& files) {
#ifdef __EMSCRIPTEN__
    (void)files;  // no threads: addImage decodes each one when it is asked for
#else
    for (const std::string& file : files) {
        const std::string key = Impl::failureKey(file);
        if (m_impl->lookup(file) || m_impl->hasFailed(file) || m_impl->prefetched.count(key))
            continue;
        // Not through the main thread's queue: addImage takes the decode itself, waiting for it
        // if it has not finished, so no frame ever depends on when it does.
        auto promise = std::make_shared<std::promise<std::shared_ptr<Decoded>>>();
        m_impl->prefetched[key] = promise->get_future().share();
        m_impl->workers.run(
            [file, promise] { promise->set_value(std::make_shared<Decoded>(decode(file))); });
    }
#endif
}

Texture2D* TextureCache::placeholderFor(const std::string& file) {
    if (!m_impl->placeholder || !m_impl->placeholder->isOnCurrentDevice())
        m_impl->placeholder = Texture2D::createWithImage(drawPlaceholder(), "");
    if (m_impl->placeheld.insert(Impl::failureKey(file)).second)
        ENG_WARN("image %s is shown as a %d x %d placeholder", printable(file).c_str(),
                 kPlaceholderSide, kPlaceholderSide);
    return m_impl->placeholder.get();
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    return m_impl->lookup(file);
}

void TextureCache::removeTextureForKey(const std::string& file) {
    m_impl->textures.erase(file);
    m_impl->failed.erase(Impl::failureKey(file));
    m_impl->placeheld.erase(Impl::failureKey(file));
}

void TextureCache::removeAllTextures() {
    m_impl->prefetched.clear();  // decodes nobody took are dropped when they finish
    m_impl->textures.clear();
    m_impl->failed.clear();  // a new start: files that failed may have been mended
    m_impl->placeheld.clear();
    m_impl->placeholder.reset();
}

size_t TextureCache::getCachedCount() const {
    return m_impl->textures.size();
}

size_t TextureCache::getMainThreadDecodeCount() const {
    return m_impl->mainThreadDecodes;
}

}  // namespace eng
