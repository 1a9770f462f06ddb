/*
 * Writes the level clock and the item bar into the state dump. Both writers take the running play
 * scene from PlayView and accept a component only if its parent is that scene's play layer.
 * Without one the level field is null, whereas the items field stays an object, because its counts
 * come from PlayerProp and not from the bar.
 */
#include "automation/level_state_fields.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "app/GlobalState.h"
#include "automation/play_state_fields.h"
#include "automation/state_dump.h"
#include "engine/base/state_fields.h"
#include "items/CItemManage.h"
#include "levels/CLevelTask.h"
#include "play/CGameMain.h"
#include "records/PlayerProp.h"
#include "status/GetPlayTime.h"

namespace pelmora {

namespace {

void writeTask(eng::JsonWriter& w, const CurTask* task) {
    if (!task) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("time");
    StateDump::writeFloat(w, task->m_fTime);
    w.Key("stars");
    w.StartArray();
    w.Int(task->m_iOneStar);
    w.Int(task->m_iTwoStar);
    w.Int(task->m_iThreeStar);
    w.EndArray();
    w.Key("bombs");
    w.Int(task->m_iBombNum);
    w.Key("speed");
    StateDump::writeFloat(w, task->m_fSpeed);
    w.EndObject();
}

void writeLevel(eng::JsonWriter& w) {
    const PlayView view = PlayView::find();
    const GetPlayTime* clock = GetPlayTime::peek();
    // The null test on the clock must come before its parent is read. A clock whose parent is
    // another node, or none, is not this game's and counts as absent.
    if (!view.running() || IsClassic() || !clock || clock->getParent() != view.game) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("time_left");
    StateDump::writeFloat(w, clock->getTimeLeft());
    w.Key("text");
    const std::string text = clock->getTimeText();
    w.String(text.c_str(), rapidjson::SizeType(text.size()));
    w.Key("game_over");
    w.Bool(clock->getGameOver());
    w.Key("task");
    writeTask(w, CLevelTask::getInstance()->getCurTask(g_iLevel));
    w.EndObject();
}

void writeItems(eng::JsonWriter& w) {
    const PlayView view = PlayView::find();
    const CItemManage* bar = CItemManage::peek();
    // From here on a null bar means no usable bar: the buff loop is skipped and no_item reads
    // false.
    if (bar && (!view.running() || bar->getParent() != view.game)) bar = nullptr;
    w.StartObject();
    w.Key("counts");
    w.StartArray();
    for (int item = 1; item <= CItemManage::kItemCount; ++item)
        w.Int(PlayerProp::getInstance()->FindPropNum(item));
    w.EndArray();
    w.Key("buffs");
    w.StartObject();
    for (int item = 1; bar && item <= CItemManage::kItemCount; ++item) {
        // Idle buffs are left out instead of written as 0: if only item 2 runs, with 7 seconds
        // left, buffs is {"2":7}.
        if (!bar->isBuffRunning(item)) continue;
        const std::string key = std::to_string(item);
        w.Key(key.c_str(), rapidjson::SizeType(key.size()));
        w.Int(bar->getBuffTime(item));
    }
    w.EndObject();
    w.Key("no_item");
    w.Bool(bar && bar->getNoItem());
    w.EndObject();
}

}  // namespace

void LevelStateFields::install() {
    eng::StateFields::add("level", writeLevel);
    eng::StateFields::add("items", writeItems);
}

}  // namespace pelmora
