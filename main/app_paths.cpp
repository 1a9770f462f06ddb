#include "main/app_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef PELMORA_RESOURCE_DIR
#define PELMORA_RESOURCE_DIR "resources"
#endif
// Set by the build from the install layout (bin/ and share/ under the prefix).
#ifndef PELMORA_INSTALLED_RESOURCE_DIR
#define PELMORA_INSTALLED_RESOURCE_DIR "../share/pelmora"
#endif

namespace pelmora {

const char* const AppPaths::kInstalledResources = PELMORA_INSTALLED_RESOURCE_DIR;

std::string AppPaths::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/pelmora";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/pelmora";
    return "pelmora-data";
}

std::string AppPaths::executableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

std::string AppPaths::defaultResourceDir() {
    return resourceDirFor(executableDir());
}

std::string AppPaths::resourceDirFor(const std::string& exeDir) {
    if (!exeDir.empty()) {
        // The build tree first: a build folder that also holds an installed tree under it must
        // run with what it just built.
        for (const char* candidate : {"resources", kInstalledResources}) {
            std::error_code ec;
            const std::filesystem::path dir =
                (std::filesystem::path(exeDir) / candidate).lexically_normal();
            if (std::filesystem::is_directory(dir, ec)) return dir.string();
        }
    }
    return PELMORA_RESOURCE_DIR;
}

}  // namespace pelmora
