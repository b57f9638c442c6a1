#pragma once
// A picture resource. The engine knows its file and pixel size; a drawing backend attaches
// its own texture lazily the first time it draws it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Sprite {
public:
    Sprite(std::string name, std::filesystem::path file, int width, int height)
        : name_(std::move(name)), file_(std::move(file)), width_(width), height_(height) {}
    // --- pictures from a resource bundle ---
    // The PNG bytes are the source; file() is empty. A backend builds the texture from them.
    using Bytes = std::shared_ptr<const std::string>;
    Sprite(std::string name, Bytes png, int width, int height)
        : name_(std::move(name)), png_(std::move(png)), width_(width), height_(height) {}
    // Bytes inside a bundle file, read again each time they are asked for: a skin's bundle
    // held in memory would be a second copy of pictures that are decoded anyway.
    struct Range {
        std::filesystem::path file;
        uint64_t offset = 0, size = 0;
    };
    Sprite(std::string name, Range range, int width, int height)
        : name_(std::move(name)), range_(std::move(range)), width_(width), height_(height) {}
    // The PNG bytes of a bundle's picture; null for pictures read from a file of their own,
    // and when the bundle file can no longer be read. Safe on any thread.
    Bytes bytes() const {
        if (png_ || range_.file.empty()) return png_;
        std::ifstream in(range_.file, std::ios::binary);
        auto bytes = std::make_shared<std::string>(static_cast<size_t>(range_.size), '\0');
        if (!in.seekg(static_cast<std::streamoff>(range_.offset)) ||
            !in.read(bytes->data(), static_cast<std::streamsize>(bytes->size())))
            return nullptr;
        return bytes;
    }
    // Whether the picture comes from a bundle (held or in its file).
    bool inBundle() const { return png_ || !range_.file.empty(); }
    // --- end of pictures from a bundle ---
    ~Sprite() {
        if (release_) release_(texture_);
    }
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // The resource path it was loaded by ("UI/Crop/2048").
    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Backend-owned texture; `release` runs when the sprite is freed.
    void* texture() const { return texture_; }
    void SetTexture(void* t, std::function<void(void*)> release) {
        if (release_) release_(texture_);
        texture_ = t;
        release_ = std::move(release);
    }

private:
    std::string name_;
    std::filesystem::path file_;
    Bytes png_;    // held bundle pictures only
    Range range_;  // bundle pictures read from their file only
    int width_, height_;
    void* texture_ = nullptr;
    std::function<void(void*)> release_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
