#include "tools/assetgen/assets.h"

#include "tools/assetgen/encode.h"

namespace assetgen {

void addImage(AssetList& list, std::string path, std::function<Canvas()> draw) {
    list.push_back({std::move(path), [draw = std::move(draw)](const std::filesystem::path& file,
                                                              std::string& error) {
                        const Canvas canvas = draw();
                        return canvas.savePng(file, error);
                    }});
}

void addSound(AssetList& list, std::string path, std::function<Sound()> render) {
    list.push_back({std::move(path), [render = std::move(render)](const std::filesystem::path& file,
                                                                  std::string& error) {
                        const Sound sound = render();
                        return writeSound(file, sound, error);
                    }});
}

const std::vector<Family>& families() {
    // A new resource family: write its add*Assets in a new draw_*.cpp, declare it in assets.h,
    // list it here and in CMakeLists.txt.
    static const std::vector<Family> kFamilies = {
        {"sounds", addSoundAssets},  // first: the tunes are the longest jobs
        {"hud", addHudAssets},
        {"fruit", addFruitAssets},
        {"effects", addEffectAssets},
    };
    return kFamilies;
}

}  // namespace assetgen
