// AppPaths: where the game finds its resources and keeps its saves.
#pragma once

#include <string>

namespace pelmora {

class AppPaths {
public:
    // $XDG_DATA_HOME/pelmora, else $HOME/.local/share/pelmora, else ./pelmora-data.
    static std::string defaultDataDir();
    // resourceDirFor(executableDir()).
    static std::string defaultResourceDir();
    // The resources of an executable in `exeDir`: the folder 'resources' beside it (a build
    // tree), else the installed tree's share/pelmora reached from its bin/ (kInstalledResources),
    // else the resource folder of the build that made this executable.
    static std::string resourceDirFor(const std::string& exeDir);
    // The folder of the running executable (from /proc/self/exe); empty when unknown.
    static std::string executableDir();

    // The installed resources relative to the installed executable's folder.
    static const char* const kInstalledResources;
};

}  // namespace pelmora
