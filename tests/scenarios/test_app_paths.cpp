// Where the game looks for its resources when no --resources is given: a build tree keeps them
// beside the executable, an installed tree under share/pelmora beside its bin/, and with
// neither the executable falls back to the build that made it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "main/app_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(AppPaths, ResourcesBesideTheExecutableThenTheInstalledTreeThenTheBuild) {
    const fs::path top = fs::path(::testing::TempDir()) / "pelmora-app-paths";
    fs::remove_all(top);
    const struct {
        const char* name;
        bool beside, installed;
        const char* expected;  // under the case's folder; null: the build's resource folder
    } cases[] = {
        {"build-tree", true, false, "bin/resources"},
        {"installed", false, true, "share/pelmora"},
        {"both", true, true, "bin/resources"},
        {"neither", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = top / c.name;
        fs::create_directories(dir / "bin");
        if (c.beside) fs::create_directories(dir / "bin/resources");
        if (c.installed) fs::create_directories(dir / "share/pelmora");
        const std::string found = pelmora::AppPaths::resourceDirFor((dir / "bin").string());
        if (c.expected) {
            EXPECT_EQ(found, (dir / c.expected).string());
        } else {
            EXPECT_NE(found.rfind(top.string(), 0), 0u) << found;
        }
    }
    // A file where the folder should be is not a resource folder.
    fs::create_directories(top / "file/bin");
    fs::create_directories(top / "file/share");
    std::ofstream(top / "file/share/pelmora") << "";
    EXPECT_NE(pelmora::AppPaths::resourceDirFor((top / "file/bin").string()).rfind(top.string(), 0),
              0u);
}

}  // namespace
