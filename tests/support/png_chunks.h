// PNG files for the image tests: every picture the generator wrote, and files taken apart into
// their chunks and put back together for tests that damage or build pictures (each chunk
// written back gets its right length and CRC, so that the damage a test makes is the only thing
// wrong with the file).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

// Every .png under `root` (the generated resources), in name order.
inline std::vector<std::string> pngFilesUnder(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CRC of the PNG format bit by bit, apart from the reader's table-driven one.
inline uint32_t referenceCrc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string bigEndian(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

struct PngChunk {
    std::string type;
    std::string data;
};

// The chunks of a PNG, in file order (the signature skipped, a cut-off tail left out).
inline std::vector<PngChunk> chunksOf(const std::string& png) {
    std::vector<PngChunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// One chunk as the file holds it: length, type, data, CRC.
inline std::string chunkBytes(const std::string& type, const std::string& data) {
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(referenceCrc(type + data));
}

inline std::string pngOf(const std::vector<PngChunk>& chunks) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& c : chunks) png += chunkBytes(c.type, c.data);
    return png;
}

}  // namespace test_support
