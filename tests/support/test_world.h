// The one reset of the process-wide state a test can leave behind: every in-process fixture
// calls ResetWorld() when it sets up and again when it tears down, and the benchmarks call it
// between their worlds, so that no case sees another's scene, records, textures or completions.
//
// The order matters. The scenes go first: their nodes hold textures, timers, actions and
// observers, and leaving them may still ask the records. The clock service goes before the HTTP
// client, so that its requests end with it rather than answer into nothing. Then every
// background decode finishes and its completion runs now, while what it fills still exists,
// not in the next case's first frame. The records, the sound, the caches, the dump's fields,
// the config and the pinned clock, the resources marked complete, and the globals follow.
//
// The settings store is not closed here: its file lives in the fixture's own scratch folder,
// and the fixture that opens it closes it.
#pragma once

#include "app/GlobalState.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/app_config.h"
#include "engine/base/device_clock.h"
#include "engine/base/log.h"
#include "engine/base/main_thread_queue.h"
#include "engine/base/state_fields.h"
#include "engine/core/director.h"
#include "engine/net/http_client.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/services/file_utils.h"
#include "levels/CLevelTask.h"
#include "records/PlayerData.h"
#include "records/PlayerProp.h"
#include "rewards/CGameTime.h"
#include "rewards/GiftManage.h"

namespace test_support {

inline void ResetWorld() {
    eng::Director::destroyInstance();
    CGameTime::ResetInstance();
    eng::HttpClient::destroyInstance();
    eng::MainThreadQueue& queue = eng::MainThreadQueue::getInstance();
    queue.waitIdle();
    queue.drain();
    GiftManage::ResetInstance();
    PlayerProp::ResetInstance();
    PlayerData::ResetInstance();
    CLevelTask::ResetInstance();
    eng::AudioEngine::end();
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::StateFields::clear();
    eng::AppConfig::getInstance().clear();
    eng::DeviceClock::unpin();
    eng::FileUtils::getInstance()->setResourcesComplete(true);
    ResetGlobalState();
    eng::setLogLevel(eng::LogLevel::Info);
}

}  // namespace test_support
