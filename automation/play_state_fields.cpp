/*
 * Writes the play field and the sound state into the state dump, and finds the play components for
 * the other state writers as well. PlayView::find starts from the director's running scene,
 * reaches the play layer through the fruit manager's parent, then takes the other components only
 * if that layer is their parent. The play writer gives null without a play scene and default
 * values for a missing optional component. The audio field depends on the sound manager alone, not
 * on a scene.
 */
#include "automation/play_state_fields.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "audio/CGameMusic.h"
#include "automation/state_dump.h"
#include "engine/base/state_fields.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "play/CFruit.h"
#include "play/CFruitManage.h"
#include "play/CGameMain.h"
#include "play/CPlayer.h"
#include "status/CPlayerLife.h"
#include "status/CPlayerScore.h"

namespace pelmora {

namespace {

void writePlay(eng::JsonWriter& w) {
    const PlayView view = PlayView::find();
    if (!view.running()) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("score");
    w.Int(view.score ? view.score->getCurScore() : 0);
    w.Key("misses");
    w.Int(view.life ? view.life->getCurHp() : 0);
    w.Key("interval");
    // The fruit manager needs no null test, since running() already requires it. Score, life and
    // blade may each be missing, hence their fallbacks.
    StateDump::writeFloat(w, view.fruit->getCurInterval());
    w.Key("base_interval");
    StateDump::writeFloat(w, view.fruit->getSpeed());
    w.Key("wave_size");
    w.Int(view.fruit->getWaveSize());
    w.Key("bombs_left");
    w.Int(view.fruit->getBombsLeft());

    w.Key("objects");
    w.StartArray();
    for (const eng::RefPtr<CFruit>& fruit : view.fruit->getFruitArr()) {
        const eng::Sprite* sprite = fruit->getFruit();
        // An object without a sprite is still listed, at 0, 0 and not visible, so the array keeps
        // one entry per fruit.
        const eng::Vec2 at = sprite ? sprite->getPosition() : eng::Vec2{};
        w.StartObject();
        w.Key("kind");
        w.Int(fruit->getType());
        w.Key("x");
        StateDump::writeFloat(w, at.x);
        w.Key("y");
        StateDump::writeFloat(w, at.y);
        w.Key("visible");
        w.Bool(sprite && sprite->isVisible());
        w.Key("bounced");
        w.Bool(fruit->getBounch());
        w.Key("speed_y");
        StateDump::writeFloat(w, fruit->getSpeedY());
        w.EndObject();
    }
    w.EndArray();

    w.Key("blade");
    w.StartObject();
    const eng::Vec2 finger = view.blade ? view.blade->getPlayerPos() : eng::Vec2{};
    w.Key("x");
    StateDump::writeFloat(w, finger.x);
    w.Key("y");
    StateDump::writeFloat(w, finger.y);
    w.Key("moving");
    w.Bool(view.blade && view.blade->getMove());
    w.Key("points");
    w.Int(view.blade ? view.blade->getPointNum() : 0);
    w.EndObject();

    w.EndObject();
}

void writeAudio(eng::JsonWriter& w) {
    const CGameMusic* music = CGameMusic::peekInstance();
    w.StartObject();
    w.Key("music");
    w.Int(music ? music->getLastMusic() : -1);
    w.Key("music_off");
    w.Bool(music && music->getStopMusic());
    w.Key("effects_off");
    w.Bool(music && music->getStopEff());
    w.Key("sounding");
    w.StartArray();
    if (music)
        for (int id : music->getSoundingEffects()) w.Int(id);
    w.EndArray();
    w.EndObject();
}

}  // namespace

namespace {
// The component if it is the current game's and that game shows it; never makes one.
template <class T>
T* shownBy(const CGameMain* game) {
    T* component = T::peek();
    return component && component->getParent() == game ? component : nullptr;
}
}  // namespace

PlayView PlayView::find() {
    PlayView view;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // While a transition is the running scene, the view stays empty and running() is false.
    if (!scene || scene->isTransition()) return view;
    CFruitManage* fruit = CFruitManage::peek();
    auto* game = fruit ? dynamic_cast<CGameMain*>(fruit->getParent()) : nullptr;
    // The layer must hang directly under the running scene. The view is filled only past this
    // test, so game and fruit are set together or not at all.
    if (!game || game->getParent() != scene) return view;
    view.game = game;
    view.fruit = fruit;
    view.blade = shownBy<CPlayer>(game);
    view.score = shownBy<CPlayerScore>(game);
    view.life = shownBy<CPlayerLife>(game);
    return view;
}

void PlayStateFields::install() {
    eng::StateFields::add("play", writePlay);
    eng::StateFields::add("audio", writeAudio);
}

}  // namespace pelmora
