/*
 * Turns drawing and sound callbacks into a list of deferred jobs, each pairing an output path with
 * a function that renders and writes that file when called. Images and sounds are rendered and
 * saved directly, while a sprite sheet draws its pictures in parallel, packs them into one canvas
 * and writes a PNG with a property list beside it. Failures come back as false, with the reason
 * left in the error string. The table of families at the end gathers the functions that add such
 * jobs, and the data directory is shared state for the whole process.
 */
#include "tools/assetgen/assets.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "tools/assetgen/encode.h"
#include "tools/assetgen/sprite_sheet.h"

namespace assetgen {

// Nothing is drawn here: the callback moves into the job, which owns it and calls it each time the
// job runs.
void addImage(AssetList& list, std::string path, std::function<Canvas()> draw) {
    list.push_back({std::move(path), [draw = std::move(draw)](const std::filesystem::path& file,
                                                              std::string& error) {
                        const Canvas canvas = draw();
                        return canvas.savePng(file, error);
                    }});
}

namespace {

// Copies a canvas into a tightly packed pixel array, so that pixel (x, y) sits at y * width + x
// whatever row padding cairo uses.
SheetPicture pictureOf(const std::string& name, const Canvas& canvas) {
    // Cairo may still hold pending drawing; flushing finishes it before the memory is read
    // directly.
    cairo_surface_flush(canvas.surface());
    SheetPicture picture;
    picture.name = name;
    picture.width = canvas.width();
    picture.height = canvas.height();
    picture.pixels.resize(size_t(picture.width) * picture.height);
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    for (int y = 0; y < picture.height; ++y) {
        // The stride counts bytes, not pixels, and may exceed width * 4, so the row address is
        // worked out before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        std::copy(row, row + picture.width, &picture.pixels[size_t(y) * picture.width]);
    }
    return picture;
}

// The reverse of pictureOf: packed rows go back into a surface with cairo's own stride.
Canvas canvasOf(const PackedSheet& sheet) {
    Canvas canvas(sheet.width, sheet.height);
    cairo_surface_flush(canvas.surface());
    unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    for (int y = 0; y < sheet.height; ++y) {
        const uint32_t* from = &sheet.pixels[size_t(y) * sheet.width];
        std::copy(from, from + sheet.width, reinterpret_cast<uint32_t*>(data + size_t(y) * stride));
    }
    // Tells cairo that the pixels changed behind its back, so later operations do not use stale
    // contents.
    cairo_surface_mark_dirty(canvas.surface());
    return canvas;
}

// The draw callbacks of one sheet run at the same time, so they must not change state they share.
// The PNG is written first; if the property list then fails, the image stays on disk.
bool writeSheet(const std::filesystem::path& plistFile, const std::vector<SheetEntry>& entries,
                std::string& error) {
    // The sheet is one job of the generator's pool; its pictures are the slow part, so it
    // draws them on threads of its own. Each lands in its own slot: the order stays fixed.
    std::vector<SheetPicture> pictures(entries.size());
    // Each next++ hands out an index once. With three entries the workers get 0, 1 and 2 between
    // them, and a worker that draws 3 or more stops.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < entries.size(); i = next++)
            pictures[i] = pictureOf(entries[i].name, entries[i].draw());
    };
    // hardware_concurrency() may return 0, hence the floor of one. Three entries on eight cores
    // start three threads, and an empty sheet starts none.
    const size_t threads =
        std::min<size_t>(entries.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    // Packing reads every slot, so all workers must have finished first.
    for (std::thread& t : pool) t.join();

    const PackedSheet sheet = packSheet(pictures);
    std::filesystem::path image = plistFile;
    image.replace_extension(".png");
    if (!canvasOf(sheet).savePng(image, error)) return false;
    std::ofstream out(plistFile, std::ios::binary | std::ios::trunc);
    // Only the file name of the image goes into the list, not its directory.
    out << sheetPropertyList(sheet, image.filename().string());
    // Closing flushes the buffer, so a write error that appears only then is still caught by the
    // check below.
    out.close();
    if (!out) {
        error = "cannot write the property list";
        return false;
    }
    return true;
}

}  // namespace

void addSpriteSheet(AssetList& list, std::string plist, std::vector<SheetEntry> pictures) {
    list.push_back({std::move(plist), [pictures = std::move(pictures)](
                                          const std::filesystem::path& file, std::string& error) {
                        return writeSheet(file, pictures, error);
                    }});
}

void addSound(AssetList& list, std::string path, std::function<Sound()> render) {
    list.push_back({std::move(path), [render = std::move(render)](const std::filesystem::path& file,
                                                                  std::string& error) {
                        const Sound sound = render();
                        return writeSound(file, sound, error);
                    }});
}

namespace {
// Built on first use, so it does not depend on the order of static initialisation. The path is
// empty until setDataDir() runs, and there is no lock, so set it before starting threads that read
// it.
std::filesystem::path& dataDirSlot() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

void setDataDir(std::filesystem::path dir) {
    dataDirSlot() = std::move(dir);
}
const std::filesystem::path& dataDir() {
    return dataDirSlot();
}

const std::vector<Family>& families() {
    // A new resource family: write its add*Assets in a new draw_*.cpp, declare it in assets.h,
    // list it here and in CMakeLists.txt.
    static const std::vector<Family> kFamilies = {
        {"sounds", addSoundAssets},  // first: the tunes are the longest jobs
        {"hud", addHudAssets},         {"fruit", addFruitAssets},
        {"effects", addEffectAssets},  {"items", addItemAssets},
        {"screens", addScreenAssets},  {"levelselect", addLevelSelectAssets},
        {"menus", addMenuAssets},      {"icon", addIconAssets},
        {"loading", addLoadingAssets}, {"signstore", addSignStoreAssets},
    };
    return kFamilies;
}

}  // namespace assetgen
