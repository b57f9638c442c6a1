#include "engine/sdl/PngFile.h"

#include <SDL2/SDL.h>
#include <png.h>

namespace eng::sdl {
namespace {

// ARGB8888 is a 32-bit value: its bytes in memory run B, G, R, A on a little-endian machine.
constexpr png_uint_32 kArgb8888 =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// After png_image_begin_read_*: the pixels into a new surface.
SDL_Surface* FinishRead(png_image& image, std::string& error) {
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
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
        error = image.message;
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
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
    if (!bytes || !png_image_begin_read_from_memory(&image, bytes, size)) {
        error = bytes ? image.message : "no bytes";
        return nullptr;
    }
    return FinishRead(image, error);
}

bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    if (!surface) {
        error = "no picture";
        return false;
    }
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
    SDL_LockSurface(surface);
    const bool ok = png_image_write_to_file(&image, file.c_str(), 0, surface->pixels,
                                            surface->pitch, nullptr) != 0;
    SDL_UnlockSurface(surface);
    if (!ok) error = image.message;
    if (own) SDL_FreeSurface(own);
    return ok;
}

}  // namespace eng::sdl
