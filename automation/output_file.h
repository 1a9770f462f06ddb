// OutputFile: where a headless script's shot, dump and tree lines go. A script names the path,
// so it may name anything: the file is opened without waiting (a FIFO with no reader would hold
// the run for ever) and written only when it is a regular file or a terminal; a FIFO, a socket,
// a device or a folder is refused with the reason.
#pragma once

#include <string>
#include <string_view>

namespace pelmora::OutputFile {

enum class Mode { Replace, Append };

// Writes `bytes` to `path` (created when missing); false with the reason in *error.
bool write(const std::string& path, std::string_view bytes, Mode mode, std::string* error);

}  // namespace pelmora::OutputFile
