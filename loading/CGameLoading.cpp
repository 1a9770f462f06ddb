#include "loading/CGameLoading.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/services/file_utils.h"
#include "screens/CGameSelect.h"
#include "screens/ThisTouch.h"

namespace {

constexpr const char* kLeaveKey = "LoadingSelect";
constexpr const char* kWaitKey = "WaitForResources";

}  // namespace

CGameLoading* CGameLoading::create() {
    return eng::createWith<CGameLoading>();
}

// --- Build ---

bool CGameLoading::init() {
    if (!Layer::init()) return false;
    initialize();
    PictureMgr();
    readFileWhenComplete();
    return true;
}

void CGameLoading::initialize() {
    m_iTotal = 0;
    m_iLoaded = 0;
}

void CGameLoading::PictureMgr() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* picture = eng::Sprite::create(kPicture)) {
        picture->setPosition(visible.width / 2.f, kPictureY);
        addChild(picture, 0);
    }
    // The main menu beneath keeps its buttons, but none of them may react while loading.
    ThisTouch::getInstance()->AddTouth(this);
}

// --- The list ---

std::vector<std::optional<std::string>> CGameLoading::EntriesOf(const eng::ValueMap& list,
                                                                const std::string& source) {
    std::vector<std::optional<std::string>> entries;
    entries.reserve(list.size());
    char key[32];
    for (size_t i = 0; i < list.size(); ++i) {
        std::snprintf(key, sizeof key, "File_%zu", i);
        auto it = list.find(key);
        if (it == list.end()) {
            ENG_WARN("preload list %s: no %s; counted as loaded", source.c_str(), key);
            entries.emplace_back();
        } else if (it->second.getType() != eng::Value::Type::String) {
            ENG_WARN("preload list %s: %s is not a file name; counted as loaded", source.c_str(),
                     key);
            entries.emplace_back();
        } else {
            entries.emplace_back(it->second.asString());
        }
    }
    return entries;
}

void CGameLoading::readFile(const char* path) {
    const eng::ValueMap list = eng::FileUtils::getInstance()->getValueMapFromFile(path);
    const std::vector<std::optional<std::string>> entries = EntriesOf(list, path);
    m_iTotal = int(entries.size());
    if (m_iTotal == 0) {
        // Nothing will ever complete; leave as if the last load had just come in.
        ENG_WARN("preload list %s has no entries; nothing is preloaded", path);
        scheduleOnce([this](float dt) { LoadingSelect(dt); }, kLeaveDelay, kLeaveKey);
        return;
    }
    for (const std::optional<std::string>& entry : entries) {
        if (!entry) {
            loadingCallBack(nullptr);
        } else if (IsSheet(*entry)) {
            resolveString(entry->c_str());
        } else {
            eng::TextureCache::getInstance()->addImageAsync(
                *entry, [self = m_self.handle()](eng::Texture2D* texture) {
                    if (CGameLoading* loading = self.get()) loading->loadingCallBack(texture);
                });
        }
    }
}

void CGameLoading::readFileWhenComplete() {
    if (eng::FileUtils::getInstance()->resourcesComplete()) {
        readFile(kListFile);
        return;
    }
    ENG_LOG("loading: waiting for the rest of the resources");
    schedule(
        [this](float dt) {
            (void)dt;
            if (!eng::FileUtils::getInstance()->resourcesComplete()) return;
            unschedule(kWaitKey);
            readFile(kListFile);
        },
        0.f, kWaitKey);
}

// --- Name rules ---

bool CGameLoading::IsSheet(const std::string& value) {
    return value.find(".plist") != std::string::npos;
}

std::string CGameLoading::SheetImage(const std::string& value) {
    const size_t dot = value.rfind('.');
    return (dot == std::string::npos ? value : value.substr(0, dot)) + ".png";
}

std::string CGameLoading::FrameList(const std::string& image) {
    // The folder part is all before the last "/" (the whole name when there is none); the frame
    // list's name starts after that part's own last "/", so only the innermost folder is kept.
    const size_t lastSlash = image.rfind('/');
    const std::string folder = lastSlash == std::string::npos ? image : image.substr(0, lastSlash);
    const size_t folderSlash = folder.rfind('/');
    const size_t start = folderSlash == std::string::npos ? 0 : folderSlash + 1;
    // An image without a "." after that point keeps the rest of its name whole.
    const size_t dot = image.rfind('.');
    const size_t end = (dot == std::string::npos || dot < start) ? image.size() : dot;
    return image.substr(start, end - start) + ".plist";
}

// --- Loads and their completions ---

void CGameLoading::resolveString(const char* name) {
    const std::string image = SheetImage(name);
    eng::TextureCache::getInstance()->addImageAsync(
        image, [self = m_self.handle(), image](eng::Texture2D* texture) {
            if (CGameLoading* loading = self.get()) loading->loadingPlistBack(texture, image);
        });
}

void CGameLoading::loadingPlistBack(eng::Texture2D* texture, const std::string& image) {
    const std::string frames = FrameList(image);
    if (texture) {
        // The frames are cut from the image just loaded, whatever the list itself names.
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(frames, image);
    } else {
        ENG_WARN("preload: sheet image %s did not load; the frames of %s are not added",
                 image.c_str(), frames.c_str());
    }
    loadingCallBack(texture);
}

void CGameLoading::loadingCallBack(eng::Texture2D* texture) {
    (void)texture;  // a failed load counts as well: the screen must move on
    ++m_iLoaded;
    if (m_iLoaded >= m_iTotal)
        scheduleOnce([this](float dt) { LoadingSelect(dt); }, kLeaveDelay, kLeaveKey);
}

// --- Leaving ---

void CGameLoading::LoadingSelect(float dt) {
    (void)dt;
    if (CGameSelect* next = CGameSelect::CreateGameSelect()) {
        if (eng::Scene* fade = eng::TransitionFade::create(kFadeTime, next))
            eng::Director::getInstance()->replaceScene(fade);
    } else {
        // Taking the layer away at least gives the menu's exit and settings buttons back.
        ENG_ERROR("loading: the mode select could not be made; back to the main menu");
    }
    removeFromParentAndCleanup(true);
}

void CGameLoading::cleanup() {
    m_self.close();
    Layer::cleanup();
}
