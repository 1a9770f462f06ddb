// SpriteFrameCache: named pictures cut from sprite sheets.
//
// A sheet is an image and an XML property list describing its cells:
//
//   <plist version="1.0"><dict>
//     <key>frames</key>
//     <dict>
//       <key>apple.png</key>                       the frame's name
//       <dict>
//         <key>frame</key>      <string>{{2,2},{64,60}}</string>   {{x,y},{w,h}}: texels, x and
//                                                                  y of the top-left texel
//         <key>rotated</key>    <false/>           optional: stored turned 90 degrees clockwise
//                                                  (then it takes h x w texels)
//         <key>offset</key>     <string>{0,0}</string>     optional: trimmed centre minus the
//                                                          original centre, points, y up
//         <key>sourceSize</key> <string>{64,60}</string>   optional: size before trimming
//       </dict>
//       ...
//     </dict>
//     <key>metadata</key>
//     <dict><key>textureFileName</key><string>sheet.png</string></dict>
//   </dict></plist>
//
// textureFileName is relative to the folder of the property list; without it the sheet's image
// is the property list's name with ".png" for its extension. The keys textureRect,
// textureRotated, spriteOffset and spriteSourceSize are read in place of frame, rotated, offset
// and sourceSize when those are absent.
//
// Every number is checked as it is read: it must be finite, the frame's size positive, its
// texels (h x w when rotated) inside the sheet's image, the offset within -4096 .. 4096 points
// and the sourceSize from the frame's size up to 4096 ({0,0}: untrimmed). A frame that fails is
// skipped with one log line naming the file, the frame and the key, once per sheet and
// resource root; a sheet whose list or image cannot be read adds nothing.
//
// Main thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/value.h"
#include "engine/scene/sprite_frame.h"

namespace eng {

// One frame of a sheet as read from its property list, before it is cut from the image.
struct SheetFrame {
    std::string name;
    Rect rect;          // texels of the image, origin at the top-left texel, size as shown
    bool rotated;       // stored turned 90 degrees clockwise
    Vec2 offset;        // points, y up
    Size originalSize;  // points; zero when untrimmed
};

// The frames of a sheet's "frames" dictionary whose numbers pass the checks above against an
// image of textureWide x textureHigh texels; the others are logged (when `log`) and left out.
// `source` names the sheet in the log.
std::vector<SheetFrame> readSheetFrames(const ValueMap& frames, int textureWide, int textureHigh,
                                        const std::string& source, bool log = true);

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Adds (or replaces) every frame of the sheet; returns how many were added.
    int addSpriteFramesWithFile(const std::string& plist);
    // The same with the sheet's image named by the caller (resource name).
    int addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when no frame has that name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // The frames that sheet added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t getFrameCount() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    int addFrames(const std::string& plist, const std::string* textureFile);

    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, std::vector<std::string>> m_framesOfSheet;  // by property list name
    std::set<std::string> m_reportedSheets;  // resource root + '\n' + list: bad frames told
};

}  // namespace eng
