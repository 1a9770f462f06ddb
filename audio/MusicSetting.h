// MusicSetting: the small panel on which the player switches sound effects and music on or off.
// The screens that offer it add it over themselves at layout::kPopupZ. It keeps nothing of its own
// beyond what it shows: the two switches live in the sound manager and are not stored, so every
// launch starts with both on.
//
// The four choice buttons carry tags 0 to 3: tag = 2 x row + column, row 0 effects and row 1
// music, column 0 on and column 1 off. Each row's marker sits 10 points above its active choice.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"

namespace eng {
class Sprite;
}

class MusicSetting : public eng::Layer {
public:
    static MusicSetting* create();

    static constexpr float kCloseDrop = 200.f;  // points the close button stands below the centre

    // The build: panel, shade, the four choices, the markers as the switches stand, the close
    // button, then the touch guard.
    bool init() override;

    // Press handler of the four choice buttons (the pressed item, by its tag).
    void MusicButton(eng::Ref* sender);
    // Press handler of the close button.
    void CancelSetting(eng::Ref* sender);

    // --- For the tests and the automation state dump ---
    int getMusicState() const { return m_iMusicState; }
    int getEffState() const { return m_iEffState; }
    const eng::Sprite* getMusicSelect() const { return m_pMusicSelect; }
    const eng::Sprite* getEffSelect() const { return m_pEffSelect; }

    // Where the button of choice `tag` stands (W, H the visible size).
    static eng::Vec2 ChoicePlace(int tag, const eng::Size& visible);

    const char* getDescription() const override { return "MusicSetting"; }

private:
    // The marker of choice `tag`'s row, moved over that choice.
    void placeMarker(int tag);

    eng::Sprite* m_pMusicSelect = nullptr;  // marker of the music row
    eng::Sprite* m_pEffSelect = nullptr;    // marker of the effects row
    int m_iMusicState = 0;                  // active music choice: 2 on, 3 off
    int m_iEffState = 0;                    // active effects choice: 0 on, 1 off
};
