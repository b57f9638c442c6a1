#pragma once
// A picture resource. The engine knows its file and pixel size; a drawing backend attaches
// its own texture lazily the first time it draws it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Sprite {
public:
    Sprite(std::string name, std::filesystem::path file, int width, int height)
        : name_(std::move(name)), file_(std::move(file)), width_(width), height_(height) {}
    // --- in-memory pictures (from a resource bundle) ---
    // The PNG bytes are the source; file() is empty. A backend builds the texture from them.
    using Bytes = std::shared_ptr<const std::string>;
    Sprite(std::string name, Bytes png, int width, int height)
        : name_(std::move(name)), png_(std::move(png)), width_(width), height_(height) {}
    // The PNG bytes of an in-memory picture; null for pictures read from a file.
    const Bytes& bytes() const { return png_; }
    // --- end of in-memory pictures ---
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
    Bytes png_;  // in-memory pictures only
    int width_, height_;
    void* texture_ = nullptr;
    std::function<void(void*)> release_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
