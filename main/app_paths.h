// AppPaths: where the game finds its resources and keeps its saves.
#pragma once

#include <string>

namespace pelmora {

class AppPaths {
public:
    // $XDG_DATA_HOME/pelmora, else $HOME/.local/share/pelmora, else ./pelmora-data.
    static std::string defaultDataDir();
    // The folder 'resources' next to the running executable when it exists, else the resource
    // folder of the build that made this executable.
    static std::string defaultResourceDir();
    // The folder of the running executable (from /proc/self/exe); empty when unknown.
    static std::string executableDir();
};

}  // namespace pelmora
