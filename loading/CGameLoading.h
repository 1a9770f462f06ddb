// CGameLoading: the layer that the main menu's start button puts over the menu. It shows the
// loading picture, swallows every touch, and starts loading at once every image and sprite sheet
// of the preload list "Date/GameDate.xml" into the texture cache. One second after the last of
// them has come back it fades, in 1.5 seconds, into a new mode select, so that the screens after
// it find their pictures already decoded.
//
// The preload list is a property list whose root dict holds "File_0" ... "File_<n-1>", n being
// the dict's number of entries. A value containing ".plist" names a sprite sheet (its image and
// its frame list follow from the value by the name rules below); any other value is an image.
//
// Every entry completes exactly once: a loaded image, an image that is missing or broken (the
// texture cache reports those too), and a "File_%d" key that is missing or holds no text (counted
// at once, with a log line). A list with no entries, or no list at all, leaves a second later as
// if its last load had just completed.
//
// Where part of the resources are still on their way (the web page fetches all but the main
// menu's while the menu shows), the layer shows its picture and reads the list only once they
// are all here: nothing it loads, and nothing after it, finds a file missing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/owner_slot.h"
#include "engine/base/value.h"
#include "engine/scene/layer.h"

namespace eng {
class Texture2D;
}

class CGameLoading : public eng::Layer {
public:
    static CGameLoading* create();

    // The build, in this order: initialize, PictureMgr, readFile of the preload list (at once,
    // or once every resource is here).
    bool init() override;
    // Both counters back to 0.
    void initialize();
    // The loading picture at (W/2, 150), then the touch guard over the layer.
    void PictureMgr();
    // Reads the list at `path` and starts every load; none is waited for.
    void readFile(const char* path);
    // readFile of the preload list now if every resource is here, else at the first frame that
    // finds them all.
    void readFileWhenComplete();
    // Starts the load of the image of the sprite sheet `name`.
    void resolveString(const char* name);
    // Completion of a sheet's image `image`: adds the sheet's frames, then counts the entry.
    void loadingPlistBack(eng::Texture2D* texture, const std::string& image);
    // Completion of a plain image (also the end of loadingPlistBack): counts one entry and,
    // when every entry is in, schedules LoadingSelect a second later.
    void loadingCallBack(eng::Texture2D* texture);
    // Fades into a new mode select and takes the layer away.
    void LoadingSelect(float dt);

    // Called when the layer is removed for good: completions still on their way then do nothing.
    void cleanup() override;

    // --- Name rules of the preload list ---
    // True when the entry names a sprite sheet: ".plist" anywhere in it.
    static bool IsSheet(const std::string& value);
    // A sheet entry's image: the entry cut at its last "." with ".png" put in its place (the
    // whole entry followed by ".png" when it has no ".").
    static std::string SheetImage(const std::string& value);
    // The frame list that goes with a sheet's image: from just after the last "/" of the
    // image's folder part up to the image's last ".", then ".plist". So dir/name.png gives
    // dir/name.plist, a/b/name.png gives b/name.plist, name.png gives name.plist.
    static std::string FrameList(const std::string& image);

    // The entries of a list already read: entry i is the text under "File_<i>", or nullopt when
    // that key is missing or holds no string. `source` names the file in log lines.
    static std::vector<std::optional<std::string>> EntriesOf(const eng::ValueMap& list,
                                                             const std::string& source);

    // --- For the tests and the automation state dump ---
    int getTotal() const { return m_iTotal; }
    int getLoaded() const { return m_iLoaded; }

    const char* getDescription() const override { return "CGameLoading"; }

    static constexpr const char* kListFile = "Date/GameDate.xml";
    static constexpr const char* kPicture = "GameMenu/Loading.png";
    static constexpr float kPictureY = 150.f;  // design points from the bottom
    static constexpr float kLeaveDelay = 1.f;  // seconds from the last completion to the fade
    static constexpr float kFadeTime = 1.5f;   // seconds of the fade into the mode select

private:
    int m_iTotal = 0;   // entries in the list; set by readFile
    int m_iLoaded = 0;  // entries completed so far
    // What the completions reach the layer through; closed at clean-up, so that loads coming
    // back after the layer has gone (freed or not) do nothing.
    eng::OwnerSlot<CGameLoading> m_self{this};
};
