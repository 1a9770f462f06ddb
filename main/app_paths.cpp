#include "main/app_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef PELMORA_RESOURCE_DIR
#define PELMORA_RESOURCE_DIR "resources"
#endif

namespace pelmora {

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
    std::string exeDir = executableDir();
    if (!exeDir.empty()) {
        std::error_code ec;
        std::filesystem::path beside = std::filesystem::path(exeDir) / "resources";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return PELMORA_RESOURCE_DIR;
}

}  // namespace pelmora
