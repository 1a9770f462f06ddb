// A fresh folder for one test, under the system's temporary folder, removed with everything in
// it when the object goes. A folder that cannot be made fails the test that asked for it.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

class TempDir {
public:
    // `prefix` names the folder ("pelmora-audio-XXXXXX"), so a folder left by a crashed test
    // tells which tests made it.
    explicit TempDir(const std::string& prefix = "pelmora") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
        else
            ADD_FAILURE() << "cannot make a folder " << pattern << ": " << std::strerror(errno);
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return m_path; }
    // A name inside the folder (it may hold sub-folders: "GameMusic/Button.ogg").
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace test_support
