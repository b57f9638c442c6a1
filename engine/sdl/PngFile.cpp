/*
 * Reads and writes PNG pictures for SDL surfaces, and decodes the pictures of the first frame
 * ahead of time. Whole pictures go through libpng's simplified interface, in a begin step and a
 * shared finish step. Reading or writing row by row uses the classic interface, whose errors come
 * back by longjmp, so those calls sit in small functions without destructors. EarlyPictures starts
 * its decoding from a note, hands surfaces and textures out once each while it records what was
 * asked for, and in Finish frees the rest and writes the note anew if the list has changed.
 */
#include "engine/sdl/PngFile.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <unistd.h>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace eng::sdl {
namespace {

// ARGB8888 is a 32-bit value: its bytes in memory run B, G, R, A on a little-endian machine.
constexpr png_uint_32 kArgb8888 =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// The limit also keeps the byte arithmetic within an int: 16384 x 16384 pixels of 4 bytes are
// 1,073,741,824 bytes, about half of what an int holds.
bool SizeInRange(const png_image& image) {
    return image.width > 0 && image.height > 0 && image.width <= 16384 && image.height <= 16384;
}

// After png_image_begin_read_*: the pixels into a new surface.
SDL_Surface* FinishRead(png_image& image, std::string& error) {
    if (!SizeInRange(image)) {
        // Once begun, the image owns libpng's read state. png_image_finish_read releases it,
        // whether it succeeds or not, so a path that leaves before that call has to free it.
        png_image_free(&image);
        error = "picture size out of range";
        return nullptr;
    }
    image.format = kArgb8888;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                    static_cast<int>(image.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        png_image_free(&image);
        error = SDL_GetError();
        return nullptr;
    }
    // The row stride counts samples; four of one byte each per pixel.
    if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
        // The message is an array inside the image itself, so it can still be read after libpng
        // has freed its state.
        error = image.message;
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// After png_image_begin_read_*: the pixels into the caller's w x h rows.
PngRead FinishReadInto(png_image& image, void* pixels, int pitch, int w, int h,
                       std::string& error) {
    // A negative w or h becomes a huge unsigned number, which no picture within the range can
    // equal, so it ends here as another size.
    if (!SizeInRange(image) || image.width != static_cast<png_uint_32>(w) ||
        image.height != static_cast<png_uint_32>(h)) {
        png_image_free(&image);
        error = "picture of another size";
        return PngRead::OtherSize;
    }
    image.format = kArgb8888;
    // Rows may already have been written when this fails; only OtherSize promises untouched
    // pixels.
    if (!png_image_finish_read(&image, nullptr, pixels, pitch, nullptr)) {
        error = image.message;
        return PngRead::Failed;
    }
    return PngRead::Done;
}

}  // namespace

SDL_Surface* ReadPng(const std::filesystem::path& file, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = image.message;
        return nullptr;
    }
    return FinishRead(image, error);
}

SDL_Surface* ReadPng(const void* bytes, size_t size, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A null pointer never reaches libpng, so the image then holds no message and the error gets
    // its own text.
    if (!bytes || !png_image_begin_read_from_memory(&image, bytes, size)) {
        error = bytes ? image.message : "no bytes";
        return nullptr;
    }
    return FinishRead(image, error);
}

PngRead ReadPngInto(const std::filesystem::path& file, void* pixels, int pitch, int w, int h,
                    std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = image.message;
        return PngRead::Failed;
    }
    return FinishReadInto(image, pixels, pitch, w, h, error);
}

PngRead ReadPngInto(const void* bytes, size_t size, void* pixels, int pitch, int w, int h,
                    std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!bytes || !png_image_begin_read_from_memory(&image, bytes, size)) {
        error = bytes ? image.message : "no bytes";
        return PngRead::Failed;
    }
    return FinishReadInto(image, pixels, pitch, w, h, error);
}

// What libpng needs between two rows. libpng keeps a pointer to this object for errors and, when
// reading from memory, for input, so it must stay at one address: PngRows holds it by pointer and
// makes a new one for each Open.
struct PngRows::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    const png_byte* bytes = nullptr;
    size_t size = 0, at = 0;
    std::string message;  // libpng's, when it gave up

    ~State() {
        // libpng goes first, as its read struct still refers to the file.
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
    // libpng does not expect an error handler to return. The text is stored in the State before
    // the jump, which lands in the setjmp of ReadHeader or ReadRow, whichever is running.
    static void Fail(png_structp png, png_const_charp message) {
        auto* s = static_cast<State*>(png_get_error_ptr(png));
        s->message = message ? message : "broken picture";
        png_longjmp(png, 1);
    }
    // Replaces libpng's default, which prints warnings to stderr.
    static void Warn(png_structp, png_const_charp) {}
    static void FromBytes(png_structp png, png_bytep out, size_t count) {
        auto* s = static_cast<State*>(png_get_io_ptr(png));
        // `at` never passes `size`, so the subtraction cannot wrap: with 100 bytes and 90 read, a
        // request for 20 exceeds the 10 left and ends in Fail, before anything is copied.
        if (count > s->size - s->at) png_error(png, "picture cut short");
        std::memcpy(out, s->bytes + s->at, count);
        s->at += count;
    }
};

namespace {

// Apart from the caller's frame, which holds objects with destructors: libpng leaves
// through longjmp when it gives up.
bool ReadHeader(png_structp png, png_infop info, png_uint_32& w, png_uint_32& h, bool& converted) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    constexpr png_uint_32 kConverted = PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP |
                                       PNG_INFO_cHRM | PNG_INFO_tRNS | PNG_INFO_sBIT;
    // Each of these would make the plain rows differ from what ReadPng gives, or need more than a
    // swap of bytes. The chunks count by being present, whatever values they hold.
    converted = depth != 8 || interlace != PNG_INTERLACE_NONE ||
                (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA) ||
                png_get_valid(png, info, kConverted) != 0 || SDL_BYTEORDER != SDL_LIL_ENDIAN;
    if (converted) return true;
    // B, G, R, A in memory: ARGB8888 on a little-endian machine.
    png_set_bgr(png);
    // RGB rows have three bytes a pixel, while the caller's row has four. The added byte is opaque
    // alpha: a row of 100 pixels grows from 300 to 400 bytes.
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Puts the settings above into effect, so it comes after them and before the first row is
    // read.
    png_read_update_info(png, info);
    return true;
}

// Sets its own jump target for every row, because the one set in ReadHeader died when that
// function returned.
bool ReadRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

}  // namespace

// Defined here because the unique_ptr needs the complete State to destroy it, and the header only
// declares the type.
PngRows::PngRows() = default;
PngRows::~PngRows() = default;

bool PngRows::Open(const std::filesystem::path& file, std::string& error) {
    state_ = std::make_unique<State>();
    state_->file = std::fopen(file.c_str(), "rb");
    if (!state_->file) {
        error = "cannot open " + file.string();
        return false;
    }
    return Begin(error);
}

bool PngRows::Open(const void* bytes, size_t size, std::string& error) {
    state_ = std::make_unique<State>();
    if (!bytes) {
        error = "no bytes";
        return false;
    }
    // The bytes are not copied: the caller's buffer must stay alive and unchanged until the last
    // row has been read.
    state_->bytes = static_cast<const png_byte*>(bytes);
    state_->size = size;
    return Begin(error);
}

bool PngRows::Begin(std::string& error) {
    State& s = *state_;
    // Zeroed first and set only at the very end, so if Begin fails, Next finds no rows and does
    // not touch libpng.
    width_ = height_ = next_ = 0;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, State::Fail, State::Warn);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        error = "out of memory";
        return false;
    }
    if (s.file)
        png_init_io(s.png, s.file);
    else
        png_set_read_fn(s.png, &s, State::FromBytes);
    png_uint_32 w = 0, h = 0;
    bool converted = false;
    // On false, Fail has already put the reason in the State.
    if (!ReadHeader(s.png, s.info, w, h, converted)) {
        error = s.message;
        return false;
    }
    if (converted) {
        error = "picture needs converting";
        return false;
    }
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        error = "picture size out of range";
        return false;
    }
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    return true;
}

bool PngRows::Next(uint32_t* row, std::string& error) {
    if (!state_ || next_ >= height_) {
        error = "no more rows";
        return false;
    }
    if (!ReadRow(state_->png, reinterpret_cast<png_bytep>(row))) {
        error = state_->message;
        // A broken stream cannot be resumed, so the position jumps to the end and later calls
        // answer "no more rows".
        next_ = height_;
        return false;
    }
    ++next_;
    return true;
}

bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    if (!surface) {
        error = "no picture";
        return false;
    }
    // The converted copy, if one is needed. RGB24 and ARGB8888 surfaces are written from their own
    // pixels, and the caller's surface is never freed here.
    SDL_Surface* own = nullptr;
    png_uint_32 format = PNG_FORMAT_RGB;
    if (surface->format->format != SDL_PIXELFORMAT_RGB24) {
        format = kArgb8888;
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
            own = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            if (!own) {
                error = SDL_GetError();
                return false;
            }
            surface = own;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface->w);
    image.height = static_cast<png_uint_32>(surface->h);
    image.format = format;
    // For surfaces that need locking, the pixels may be used only between lock and unlock.
    SDL_LockSurface(surface);
    const bool ok = png_image_write_to_file(&image, file.c_str(), 0, surface->pixels,
                                            surface->pitch, nullptr) != 0;
    SDL_UnlockSurface(surface);
    if (!ok) error = image.message;
    if (own) SDL_FreeSurface(own);
    return ok;
}

namespace {

// A fixed array rather than a string, so that a jump over it skips no destructor. An empty message
// means libpng gave no reason.
struct PngError {
    char message[256] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    // Longer texts are cut to 255 characters and the closing zero.
    std::snprintf(e->message, sizeof e->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump: nothing here may need a destructor.
bool EncodeRows(FILE* out, const unsigned char* pixels, int pitch, int w, int h, PngError& err) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Reached in two ways: directly when no info could be made, or by a jump from any libpng call
    // below. Both release what exists and report failure; the file stays open for the caller to
    // close.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    // A screenshot: quick to write matters more than the last few per cent of size.
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The pixel layout is set after this call, because libpng knows the stored colour type only
    // once the header is written.
    png_write_info(png, info);
    // In memory each pixel is B, G, R, X (little-endian): drop the fourth byte, swap to RGB.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<ptrdiff_t>(y) * pitch));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteOpaquePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    // Other layouts, and a null surface, take the general route, which converts or reports them.
    // For ARGB8888 the alpha is dropped on the way below, hence the demand for an opaque picture.
    if (!surface || surface->format->BytesPerPixel != 4 ||
        (surface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
         surface->format->format != SDL_PIXELFORMAT_RGB888))
        return WritePng(surface, file, error);
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        error = "cannot open the file for writing";
        return false;
    }
    PngError err;
    SDL_LockSurface(surface);
    bool ok = EncodeRows(out, static_cast<const unsigned char*>(surface->pixels), surface->pitch,
                         surface->w, surface->h, err);
    SDL_UnlockSurface(surface);
    // The last buffered bytes may reach the disk only at the close, so a full disk can show up
    // here although every row was encoded.
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        error = err.message[0] ? err.message : "cannot write the picture";
        std::error_code ec;
        // No half-written picture is left behind. The error code keeps a failed removal from
        // throwing or hiding the first error.
        std::filesystem::remove(file, ec);
    }
    return ok;
}

// The texture thread is joined first, as it walks the same entries. After Finish there is nothing
// left to free: each entry is marked taken and its texture is null.
EarlyPictures::~EarlyPictures() {
    WaitForTextures();
    DropTextures();
    for (auto& a : ahead_)
        if (!a->taken.exchange(true))
            if (SDL_Surface* s = a->surface.get()) SDL_FreeSurface(s);
}

void EarlyPictures::Start(std::filesystem::path note) {
    // Kept even if the file does not exist yet, since Finish writes the new note to this path.
    note_ = std::move(note);
    std::ifstream in(note_);
    std::string line;
    while (listed_.size() < kMost && std::getline(in, line)) {
        // Only plain picture files: the note is the player's file, and a name that is not a
        // regular file (a pipe, a device) must never be opened ahead.
        std::error_code ec;
        const std::filesystem::path file(line);
        if (line.empty() || !file.is_absolute() || file.extension() != ".png" ||
            !std::filesystem::is_regular_file(file, ec) ||
            std::find(listed_.begin(), listed_.end(), line) != listed_.end())
            continue;
        // Listed before its thread starts, so a picture that got no thread still counts as listed
        // when Finish compares.
        listed_.push_back(line);
        auto a = std::make_unique<Ahead>();
        a->file = file;
        try {
            // The task has its own copy of the path and drops the error text: a picture that
            // cannot be decoded simply gives null. The future is shared because the texture thread
            // and the taker may both wait on it.
            a->surface = std::async(std::launch::async, [file] {
                             std::string error;
                             return ReadPng(file, error);
                         }).share();
        } catch (const std::system_error&) {
            break;  // no thread to be had: the first frame decodes it, as without a note
        }
        ahead_.push_back(std::move(a));
    }
}

// The list of entries no longer changes after Start, so threads may walk it without the lock,
// which guards only needed_.
SDL_Surface* EarlyPictures::Take(const std::filesystem::path& file) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted whether or not it was decoded ahead: this is how a picture missing from the note
        // gets into the next one.
        if (std::find(needed_.begin(), needed_.end(), file.string()) == needed_.end())
            needed_.push_back(file.string());
    }
    for (auto& a : ahead_)
        if (a->file == file && !a->taken.exchange(true)) return a->surface.get();
    return nullptr;
}

// True does not promise a picture: if the decoding failed, Take still returns null.
bool EarlyPictures::Has(const std::filesystem::path& file) const {
    for (const auto& a : ahead_)
        if (a->file == file && !a->taken) return true;
    return false;
}

void EarlyPictures::MakeTexturesAhead(SDL_Renderer* renderer) {
    // A joinable thread is one already started and not yet waited for; assigning over it would end
    // the program.
    if (!renderer || ahead_.empty() || texturer_.joinable()) return;
    try {
        texturer_ = std::thread([this, renderer] {
            for (auto& a : ahead_) {
                // Waits for the pictures in list order, so one slow picture also holds back the
                // textures of those after it.
                const SDL_Surface* s = a->surface.get();  // once it is decoded
                if (!s) continue;
                // As the first frame would make it for a picture shown at its stored size.
                SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
                if (t && SDL_LockTexture(t, nullptr, &a->pixels, &a->pitch) != 0) {
                    SDL_DestroyTexture(t);
                    t = nullptr;
                }
                // A plain pointer, not an atomic: other threads may read it only after
                // WaitForTextures, whose join makes the writes here visible to them.
                a->texture = t;
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first frame makes its textures itself.
    }
}

void EarlyPictures::WaitForTextures() {
    if (texturer_.joinable()) texturer_.join();
}

bool EarlyPictures::TakeTexture(const std::filesystem::path& file, int w, int h,
                                SDL_Texture*& texture, void*& pixels, int& pitch) {
    for (auto& a : ahead_) {
        if (!a->texture || a->file != file) continue;
        int tw = 0, th = 0;
        // A texture of another size is not handed out. It stays in its entry until DropTextures
        // destroys it.
        if (SDL_QueryTexture(a->texture, nullptr, nullptr, &tw, &th) != 0 || tw != w || th != h)
            return false;
        texture = a->texture;
        pixels = a->pixels;
        pitch = a->pitch;
        // Ownership passes to the caller; with null here, DropTextures leaves the texture alone.
        a->texture = nullptr;
        return true;
    }
    return false;
}

void EarlyPictures::DropTextures() {
    for (auto& a : ahead_) {
        if (a->texture) SDL_DestroyTexture(a->texture);
        a->texture = nullptr;
    }
}

// Frees first and writes after, so surfaces and textures are released even when no note is to be
// written. The frees wait for any decoding still under way.
bool EarlyPictures::Finish(bool firstFrameShown) {
    WaitForTextures();
    DropTextures();
    for (auto& a : ahead_)
        if (!a->taken.exchange(true))
            if (SDL_Surface* s = a->surface.get()) SDL_FreeSurface(s);
    std::vector<std::string> needed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        needed = needed_;
    }
    // In a steady order: the threads of the first frame take theirs in any.
    std::sort(needed.begin(), needed.end());
    // Cut after sorting, so the choice does not depend on which thread asked first: out of ten
    // pictures the same eight are kept on each start, and the note does not keep changing.
    if (needed.size() > kMost) needed.resize(kMost);
    std::vector<std::string> listed = listed_;
    std::sort(listed.begin(), listed.end());
    // Both lists are sorted, so only a different set of pictures counts as a change, not another
    // order.
    if (note_.empty() || !firstFrameShown || needed == listed) return true;
    // Written beside it and renamed over it, so another start never reads half a note.
    std::error_code ec;
    std::filesystem::create_directories(note_.parent_path(), ec);
    std::filesystem::path tmp = note_;
    // The process id keeps two running games from writing the same temporary file: for process 42,
    // a note "early" is prepared as "early.42.new".
    tmp += "." + std::to_string(getpid()) + ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        // The note holds one path per line, so a path with a line break in it would be read back
        // as two and is left out.
        for (const std::string& f : needed)
            if (f.find('\n') == std::string::npos) out << f << '\n';
        // Checked before the rename, so an incomplete file never replaces a good note. The stream
        // closes at the end of this block, before the file is renamed.
        if (!out.flush()) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, note_, ec);
    if (!ec) {
        // Now matches what is on disk, so calling Finish again with nothing new needed writes
        // nothing.
        listed_ = std::move(needed);
        return true;
    }
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace eng::sdl
