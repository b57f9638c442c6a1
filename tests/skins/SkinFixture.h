#pragma once
// The skin tests' fixture and the pictures and bundle files they paint: real PNGs, so that
// the loaders decode what they are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Bundle.h"
#include "save/ConfigeManager.h"
#include "tests/support/SavedStateFixture.h"

namespace skintest {

inline uint32_t Crc(const std::string& s, size_t from = 0) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < s.size(); ++i) {
        c ^= static_cast<unsigned char>(s[i]);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline void Be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

inline void Chunk(std::string& png, const char* type, const std::string& data) {
    Be32(png, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    png += body;
    Be32(png, Crc(body));
}

// A real w x h RGBA PNG of one colour (stored, uncompressed deflate blocks).
inline std::string MakePng(uint32_t w, uint32_t h, uint8_t shade = 0x80) {
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < w; ++x) raw += std::string{char(shade), char(x), char(y), '\xff'};
    }
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t pos = 0; pos < raw.size();) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    }
    Be32(z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Be32(ihdr, w);
    Be32(ihdr, h);
    ihdr += std::string{8, 6, 0, 0, 0};
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace skintest

// The skin list and the saved state on a store in memory; a run writes into
// <folder>/writable.
class SkinFixture : public SavedStateFixture {
protected:
    std::filesystem::path WritableDir() override { return dir_ / "writable"; }

    SkinInfo& skin(SkinType t) { return *config().Find(t); }

    // res/UI/<skin>/<name>.png, a real picture of 4 x 4.
    void PaintPicture(const std::string& skin, const std::string& name, uint32_t size = 4) {
        skintest::WriteFile(res() / "UI" / skin / (name + ".png"), skintest::MakePng(size, size));
    }
    // The bundle file of a skin under res/AssetsBundle/Android with the given pictures.
    void PackBundle(const std::string& bundleName, const std::vector<std::string>& names) {
        const auto folder = dir_ / "paint" / bundleName;
        for (const auto& n : names)
            skintest::WriteFile(folder / (n + ".png"), skintest::MakePng(4, 4));
        std::string error;
        ASSERT_TRUE(eng::PackBundleFolder(
            folder, res() / "AssetsBundle" / "Android" / (bundleName + ".assetbundle"), &error))
            << error;
    }
};
