/*
 * Reports the end screen, if one is up, as one JSON value in the state dump. The writer finds the
 * running play scene through PlayView, looks through the play layer's direct children and hands
 * the first end screen it recognises to a shared object writer.
 */
#include "automation/end_state_fields.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "automation/play_state_fields.h"
#include "engine/base/state_fields.h"
#include "play/CGameMain.h"
#include "screens/CGameEnd.h"
#include "screens/ClassicEnd.h"

namespace pelmora {

namespace {

// stars < 0: the classic screen, which rates nothing.
void writeScreen(eng::JsonWriter& w, const char* kind, int score, int best, int stars,
                 bool newBest) {
    w.StartObject();
    w.Key("kind");
    w.String(kind);
    w.Key("score");
    w.Int(score);
    w.Key("best");
    w.Int(best);
    w.Key("stars");
    // Zero stars is a real rating and is written as 0; a negative count, such as the classic
    // call's -1, becomes null.
    if (stars >= 0)
        w.Int(stars);
    else
        w.Null();
    w.Key("new_best");
    w.Bool(newBest);
    w.EndObject();
}

void writeEnd(eng::JsonWriter& w) {
    const PlayView view = PlayView::find();
    if (view.running()) {
        for (eng::Node* child : view.game->getChildren()) {
            if (const auto* level = dynamic_cast<const CGameEnd*>(child))
                return writeScreen(w, "level", level->getShownScore(), level->getShownBest(),
                                   level->getStarNum(), level->IsNewBest());
            if (const auto* classic = dynamic_cast<const ClassicEnd*>(child))
                return writeScreen(w, "classic", classic->getShownScore(), classic->getShownBest(),
                                   -1, classic->IsNewBest());
        }
    }
    // Reached with no play scene or no end screen among the children, so the field still gets a
    // value.
    w.Null();
}

}  // namespace

void EndStateFields::install() {
    eng::StateFields::add("end", writeEnd);
}

}  // namespace pelmora
