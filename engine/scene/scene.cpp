/*
 * Takes its size from the director once, at init, so the director's window size must be set
 * beforehand.
 */
#include "engine/scene/scene.h"

#include "engine/core/director.h"

namespace eng {

Scene* Scene::create() {
    return createWith<Scene>();
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace eng
