#pragma once
// PNG pictures to and from SDL surfaces through libpng's simplified interface: every call
// keeps its own state, so pictures can be decoded on several threads at once, and they come
// out in the renderers' own pixel order (ARGB8888), so nothing is converted after.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace eng::sdl {

// A new ARGB8888 surface (the caller frees it), or null with `error` saying why.
SDL_Surface* ReadPng(const std::filesystem::path& file, std::string& error);
SDL_Surface* ReadPng(const void* bytes, size_t size, std::string& error);
// The same pixels decoded straight into the caller's rows (`pitch` bytes apart), so a
// picture never exists twice, decoded and as a texture: done only when the picture is
// exactly w x h (OtherSize, with nothing written, otherwise).
enum class PngRead { Done, OtherSize, Failed };
PngRead ReadPngInto(const std::filesystem::path& file, void* pixels, int pitch, int w, int h,
                    std::string& error);
PngRead ReadPngInto(const void* bytes, size_t size, void* pixels, int pitch, int w, int h,
                    std::string& error);

// A PNG's rows read one after another, for a caller that keeps only the few it needs at a
// time. Only pictures that need no conversion are read so: 8 bits a channel, RGB or RGBA,
// not interlaced, with no colour, gamma or transparency chunk (every picture the build
// paints); the rows are then the very pixels ReadPng gives. Open refuses the others.
class PngRows {
public:
    PngRows();
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // False, with `error` saying why, for a picture that cannot be read or not this way.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool Open(const void* bytes, size_t size, std::string& error);
    int width() const { return width_; }
    int height() const { return height_; }
    // The next row into `row` (width() ARGB8888 pixels, straight alpha); false, with `error`
    // saying why, once the picture turns out broken or every row is read.
    bool Next(uint32_t* row, std::string& error);

private:
    struct State;
    bool Begin(std::string& error);
    std::unique_ptr<State> state_;
    int width_ = 0, height_ = 0, next_ = 0;
};

// Writes an RGB24 or 32-bit surface (with its alpha); false with `error` saying why.
bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);
// Writes an opaque 32-bit surface whose pixels have blue in the low byte (ARGB8888,
// RGB888: the window's own) as an RGB picture, encoding it row by row from its own pixels:
// no copy of the picture is made, however big.
bool WriteOpaquePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

// The pictures the first frame of a start needed are noted in a small file (in the player's
// data folder), and the next start decodes them on threads while its window opens and the
// game is built, instead of after: decoding is most of the work of the first frame. A note
// that no longer fits (other pictures, a new version) only costs the decoding it did not
// save, and is written anew.
class EarlyPictures {
public:
    // At most this many pictures are decoded ahead, one thread each.
    static constexpr size_t kMost = 8;

    EarlyPictures() = default;
    // Waits for the decoding under way and frees what nobody took.
    ~EarlyPictures();
    EarlyPictures(const EarlyPictures&) = delete;
    EarlyPictures& operator=(const EarlyPictures&) = delete;

    // Starts decoding the pictures `note` lists that are still there (none when there is no
    // note).
    void Start(std::filesystem::path note);
    // A picture the first frame needs: its surface decoded ahead (waiting for it if it is
    // still under way; the caller frees it), or null when it was not decoded ahead or could
    // not be. Each surface is handed out once. Safe on any thread.
    SDL_Surface* Take(const std::filesystem::path& file);
    // Whether `file` is being (or was) decoded ahead and is still to be taken.
    bool Has(const std::filesystem::path& file) const;
    // With SDL's software renderer: a texture for each picture decoded ahead, at its stored
    // size, made and locked on a thread while the game is built (SDL clears a new texture's
    // memory, a page fault every 4 KiB of it that the first frame would otherwise take).
    // Nothing else may use the renderer until WaitForTextures.
    void MakeTexturesAhead(SDL_Renderer* renderer);
    void WaitForTextures();
    // The texture made ahead for `file` if it is `w` x `h` (locked: `pixels`, `pitch`), handed
    // out once; false when there is none. After WaitForTextures, on the renderer's thread.
    bool TakeTexture(const std::filesystem::path& file, int w, int h, SDL_Texture*& texture,
                     void*& pixels, int& pitch);
    // Frees what nobody took and, after a first frame that was shown, writes the note when
    // that frame needed other pictures than it listed. False when it could not be written.
    bool Finish(bool firstFrameShown);
    // How many pictures are being (or were) decoded ahead.
    size_t started() const { return ahead_.size(); }

private:
    struct Ahead {
        std::filesystem::path file;
        std::shared_future<SDL_Surface*> surface;
        std::atomic<bool> taken{false};
        SDL_Texture* texture = nullptr;  // made ahead, locked; null once taken
        void* pixels = nullptr;
        int pitch = 0;
    };
    // Frees the textures nobody took (the renderer still there).
    void DropTextures();
    std::thread texturer_;
    std::filesystem::path note_;
    std::vector<std::string> listed_;
    std::vector<std::unique_ptr<Ahead>> ahead_;
    std::mutex mutex_;
    std::vector<std::string> needed_;  // under mutex_
};

}  // namespace eng::sdl
