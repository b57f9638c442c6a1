#pragma once
// PNG pictures to and from SDL surfaces through libpng's simplified interface: every call
// keeps its own state, so pictures can be decoded on several threads at once, and they come
// out in the renderers' own pixel order (ARGB8888), so nothing is converted after.
#include <cstddef>
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace eng::sdl {

// A new ARGB8888 surface (the caller frees it), or null with `error` saying why.
SDL_Surface* ReadPng(const std::filesystem::path& file, std::string& error);
SDL_Surface* ReadPng(const void* bytes, size_t size, std::string& error);

// Writes an RGB24 or 32-bit surface (with its alpha); false with `error` saying why.
bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);
// Writes an opaque 32-bit surface whose pixels have blue in the low byte (ARGB8888,
// RGB888: the window's own) as an RGB picture, encoding it row by row from its own pixels:
// no copy of the picture is made, however big.
bool WriteOpaquePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

}  // namespace eng::sdl
