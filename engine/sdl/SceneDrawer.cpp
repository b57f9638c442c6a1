#include "engine/sdl/SceneDrawer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/sdl/PngFile.h"

namespace eng::sdl {

// The textures one drawer made, so it can free them when it goes before the sprites do.
struct SceneDrawer::Registry {
    SDL_Renderer* renderer = nullptr;
    std::unordered_set<TextureSlot*> slots;
    // Pictures kept scaled to a size and tinted with a colour they are drawn with again and
    // again, so a frame copies (or blends) pixels instead of filtering and tinting them.
    struct Scaled {
        SDL_Texture* texture = nullptr;  // null: not made (yet)
        uint64_t lastUsed = 0;           // ms
        uint64_t lastDraw = 0;           // draw count
        int64_t bytes = 0;
    };
    // Source, width, height, tint (ARGB).
    using Key = std::tuple<SDL_Texture*, int, int, uint32_t>;
    // Looked up for every picture of every frame drawn, hence hashed; a source's copies are
    // only all found when it goes, which is rare.
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = reinterpret_cast<uintptr_t>(std::get<0>(k));
            h = (h ^ (h >> 29)) * 0x9e3779b97f4a7c15u;
            h ^= (uint64_t{static_cast<uint32_t>(std::get<1>(k))} << 32 |
                  static_cast<uint32_t>(std::get<2>(k))) *
                 0xc2b2ae3d27d4eb4fu;
            h ^= std::get<3>(k) * 0x165667b19e3779f9u;
            return static_cast<size_t>(h ^ (h >> 32));
        }
    };
    using Copies = std::unordered_map<Key, Scaled, KeyHash>;
    Copies scaled;
    int64_t bytes = 0, peakBytes = 0;
    int64_t pictureBytes = 0;  // the decoded pictures' textures
    // Pictures whose pixels were given back while only commands under the backdrop name
    // them: the texture stays (and so the commands that name it), its pixels are decoded
    // again before anything lays it.
    std::unordered_map<SDL_Texture*, TextureSlot*> parked;
    // How often a picture held at its drawn size was wanted at another: one that keeps
    // changing size (a bar filling up) is then held whole.
    std::unordered_map<const TextureSlot*, int> restores;
    int RestoresOf(const TextureSlot* slot) const {
        const auto it = restores.find(slot);
        return it == restores.end() ? 0 : it->second;
    }

    void Drop(Copies::iterator& it) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        bytes -= it->second.bytes;
        it = scaled.erase(it);
    }
    void DropScaled(SDL_Texture* source) {
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (std::get<0>(it->first) == source)
                Drop(it);
            else
                ++it;
        }
    }
};

// One drawer's texture of a sprite.
struct TextureUse {
    std::weak_ptr<SceneDrawer::Registry> owner;
    SDL_Texture* texture = nullptr;  // null: loading failed, do not try again
    bool opaque = false;             // no see-through pixel: drawn without blending
    int64_t bytes = 0;
    // The last walk that drew it (or was about to): ms and draw count.
    mutable uint64_t lastUsed = 0, lastDraw = 0;
    // Held at the one size it is drawn at (its prepared copy took the decoded picture's
    // place), 0 x 0: as stored. Wanted at another size, or turned, it is decoded again.
    int heldW = 0, heldH = 0;
    // Drawn taller than stored (the full-screen background): held as its copy scaled across
    // only, heldW x heldH at its stored height, and drawn at heldW x drawnH from it; 0: at
    // the size it is held at.
    int drawnH = 0;
    // This walk's draws of it: the size of the first (whole output pixels), whether any was
    // at another size or turned, and whether any laid the picture itself rather than a copy.
    mutable uint64_t sizedDraw = 0;
    mutable int wantW = 0, wantH = 0;
    mutable bool mixed = false, direct = false;
    bool parked = false;  // its pixels given back (Registry::parked)
};

// What a sprite holds as its backend texture: one texture per drawer that drew it (the
// window and an offscreen renderer cannot share textures).
struct TextureSlot {
    static constexpr uint32_t kMagic = 0x504c4b54;  // "PLKT"
    uint32_t magic = kMagic;
    std::vector<TextureUse> uses;
    const Sprite* sprite = nullptr;  // the sprite that holds it, to decode its picture again
};

namespace {

constexpr float kPi = 3.14159265358979f;

void ReleaseSlot(void* p) {
    auto* slot = static_cast<TextureSlot*>(p);
    if (!slot) return;
    for (auto& use : slot->uses) {
        if (auto owner = use.owner.lock()) {
            owner->DropScaled(use.texture);
            owner->parked.erase(use.texture);
            if (use.texture) SDL_DestroyTexture(use.texture);
            owner->pictureBytes -= use.bytes;
            owner->slots.erase(slot);
            owner->restores.erase(slot);
        }
    }
    delete slot;
}

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// A sprite's picture, read on whichever thread calls this. It comes in the renderer's own
// pixel order, so blits need no conversion (the software renderer would otherwise convert
// every pixel of every picture every frame).
struct DecodedPicture {
    SDL_Surface* surface = nullptr;  // null: unreadable (error says why), or in `texture`
    // With the software renderer the picture is decoded straight into the pixels of its
    // texture, made (and locked) on the main thread beforehand: a picture decoded beside
    // its texture would hold its memory twice while a screen's pictures come in.
    SDL_Texture* texture = nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    bool filled = false;  // `texture` holds the picture, premultiplied
    bool opaque = false;
    std::string error;
    // To be held at the size it is drawn at (0 x 0: as stored), the texture made so. Big
    // ones are decoded `alone`, one after another once the others are in, so no two are
    // whole at once and none beside the others' textures it does not need.
    int holdW = 0, holdH = 0;
    bool alone = false;
};

bool IsOpaque(const uint32_t* pixels, int pitch, int w, int h) {
    // ARGB8888: alpha is the top byte of every pixel.
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// Rows of a decoded surface into the texture's, premultiplied as MakeTexture has them.
bool CopyInto(SDL_Surface* s, DecodedPicture& d, int w, int h) {
    if (s->w != w || s->h != h || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(d.pixels) + static_cast<ptrdiff_t>(y) * d.pitch,
                    static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                    static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(s);
    return true;
}

// A picture to be held at its drawn size, scaled down into its texture as a prepared copy
// would be while its rows are decoded, two at a time at hand: it is never whole at its
// stored size. False for a picture whose rows cannot be read so (or turn out broken).
bool DecodeRowsHeld(const Sprite& sprite, const Sprite::Bytes& bytes, DecodedPicture& d) {
    PngRows png;
    std::string why;
    if (!(bytes ? png.Open(bytes->data(), bytes->size(), why) : png.Open(sprite.file(), why)) ||
        png.width() != sprite.width() || png.height() != sprite.height())
        return false;
    const int w = png.width(), h = png.height();
    std::vector<uint32_t> rows(static_cast<size_t>(w) * 2);
    int read = 0;  // rows decoded so far
    bool opaque = true, broken = false;
    const auto decode = [&] {
        uint32_t* row = rows.data() + static_cast<size_t>(read % 2) * w;
        if (!broken && !png.Next(row, d.error)) broken = true;
        if (broken) {
            std::fill_n(row, w, 0u);
        } else {
            opaque = opaque && IsOpaque(row, w, w, 1);
            compose::Premultiply(row, static_cast<size_t>(w));
        }
        ++read;
    };
    compose::Rows source{w, h, [&](int y) -> const uint32_t* {
                             while (read <= y) decode();
                             return rows.data() + static_cast<size_t>(y % 2) * w;
                         }};
    compose::Scratch scratch;
    compose::Prepare({static_cast<uint32_t*>(d.pixels), d.pitch / 4, d.holdW, d.holdH}, source,
                     compose::Tint{}, scratch);
    // The rows scaling down skipped still count: for whether the picture is opaque, and for
    // whether it is whole. A broken one is left to the whole decoding, which says why.
    while (read < h && !broken) decode();
    if (broken) {
        d.error.clear();
        return false;
    }
    d.opaque = opaque;
    d.filled = true;
    return true;
}

// A picture to be held at its drawn size: decoded whole beside its texture when its rows
// cannot be read one by one (or it was decoded ahead), scaled down into it as a prepared
// copy would be, and let go of.
void DecodeHeld(const Sprite& sprite, EarlyPictures* early, DecodedPicture& d) {
    SDL_Surface* s = nullptr;
    if (const Sprite::Bytes& png = sprite.bytes()) {
        if (DecodeRowsHeld(sprite, png, d)) return;
        s = ReadPng(png->data(), png->size(), d.error);
    } else if (!(early && (s = early->Take(sprite.file())))) {
        if (DecodeRowsHeld(sprite, nullptr, d)) return;
        s = ReadPng(sprite.file(), d.error);
    }
    if (!s) return;
    const int w = sprite.width(), h = sprite.height();
    auto* px = static_cast<uint32_t*>(s->pixels);
    const int pitch = s->pitch / 4;
    d.opaque = IsOpaque(px, pitch, s->w, s->h);
    if (s->w != w || s->h != h || s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // Not what its header said: made whole from the surface instead.
        d.surface = s;
        d.holdW = d.holdH = 0;
        return;
    }
    if (!d.opaque)
        for (int y = 0; y < h; ++y)
            compose::Premultiply(px + static_cast<ptrdiff_t>(y) * pitch, static_cast<size_t>(w));
    compose::Scratch scratch;
    compose::Prepare({static_cast<uint32_t*>(d.pixels), d.pitch / 4, d.holdW, d.holdH},
                     {px, pitch, w, h}, compose::Tint{}, scratch);
    SDL_FreeSurface(s);
    d.filled = true;
}

void Decode(const Sprite& sprite, EarlyPictures* early, DecodedPicture& d) {
    if (d.texture && d.holdW > 0) {
        DecodeHeld(sprite, early, d);
        return;
    }
    const bool ahead = !sprite.inBundle() && early;
    if (d.texture) {
        // Into the texture; anything unexpected (another size) takes the way through a
        // surface below.
        const int w = sprite.width(), h = sprite.height();
        if (SDL_Surface* s = ahead ? early->Take(sprite.file()) : nullptr) {
            d.filled = CopyInto(s, d, w, h);
            if (d.filled)
                SDL_FreeSurface(s);
            else
                d.surface = s;
        } else {
            PngRead r;
            if (const Sprite::Bytes& png = sprite.bytes())
                r = ReadPngInto(png->data(), png->size(), d.pixels, d.pitch, w, h, d.error);
            else
                r = ReadPngInto(sprite.file(), d.pixels, d.pitch, w, h, d.error);
            d.filled = r == PngRead::Done;
            if (r == PngRead::Failed) return;
        }
        if (d.filled) {
            auto* px = static_cast<uint32_t*>(d.pixels);
            const int pitch = d.pitch / 4;
            d.opaque = IsOpaque(px, pitch, w, h);
            if (!d.opaque)
                for (int y = 0; y < h; ++y)
                    compose::Premultiply(px + static_cast<ptrdiff_t>(y) * pitch,
                                         static_cast<size_t>(w));
            return;
        }
        if (d.surface) {
            d.opaque = IsOpaque(static_cast<const uint32_t*>(d.surface->pixels),
                                d.surface->pitch / 4, d.surface->w, d.surface->h);
            return;
        }
        d.error.clear();
    }
    // Pictures from a resource bundle have no file: they are decoded from their PNG bytes.
    if (const Sprite::Bytes& png = sprite.bytes())
        d.surface = ReadPng(png->data(), png->size(), d.error);
    else if (!(early && (d.surface = early->Take(sprite.file()))))
        d.surface = ReadPng(sprite.file(), d.error);
    if (d.surface)
        d.opaque = IsOpaque(static_cast<const uint32_t*>(d.surface->pixels), d.surface->pitch / 4,
                            d.surface->w, d.surface->h);
}

// Main thread, before Decode: a texture of the software renderer to decode into (none for
// other renderers, which copy a surface into their own memory anyway).
void MakeTarget(SDL_Renderer* renderer, bool software, EarlyPictures* early, const Sprite& sprite,
                DecodedPicture& d) {
    if (!software || sprite.width() <= 0 || sprite.height() <= 0) return;
    const bool held = d.holdW > 0 && d.holdH > 0;
    // The start's own, made while the game was built.
    if (!held && early && !sprite.bytes() &&
        early->TakeTexture(sprite.file(), sprite.width(), sprite.height(), d.texture, d.pixels,
                           d.pitch))
        return;
    d.texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          held ? d.holdW : sprite.width(), held ? d.holdH : sprite.height());
    if (d.texture && SDL_LockTexture(d.texture, nullptr, &d.pixels, &d.pitch) != 0) {
        SDL_DestroyTexture(d.texture);
        d.texture = nullptr;
    }
}

// Main thread, after Decode: the texture when the picture went straight into it.
SDL_Texture* Settle(DecodedPicture& d) {
    if (!d.texture) return nullptr;
    SDL_UnlockTexture(d.texture);
    if (!d.filled) {
        SDL_DestroyTexture(d.texture);
        d.texture = nullptr;
    }
    return d.texture;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

}  // namespace

Vec2 Letterbox::ToDesign(float px, float py) const {
    if (scale <= 0) return {};
    const float designHeight = height / scale;
    return {(px - x) / scale, designHeight - (py - y) / scale};
}

Letterbox Letterbox::Fit(Vec2 design, int outWidth, int outHeight) {
    Letterbox b;
    if (design.x <= 0 || design.y <= 0 || outWidth <= 0 || outHeight <= 0) return b;
    b.scale = std::min(outWidth / design.x, outHeight / design.y);
    b.width = design.x * b.scale;
    b.height = design.y * b.scale;
    // Whole-pixel corners keep the edges of full-screen pictures crisp.
    b.x = std::floor((outWidth - b.width) / 2);
    b.y = std::floor((outHeight - b.height) / 2);
    return b;
}

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, std::filesystem::path fontNote)
    : renderer_(renderer),
      texts_(renderer, std::move(fontNote)),
      registry_(std::make_shared<Registry>()) {
    registry_->renderer = renderer;
    SDL_RendererInfo info;
    software_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // A text dropped from the cache takes its prepared copies with it: a new text may come
    // at the same address.
    texts_.SetOnDrop([registry = registry_.get()](SDL_Texture* t) { registry->DropScaled(t); });
    clips_.reserve(8);
}

SceneDrawer::~SceneDrawer() {
    texts_.SetOnDrop(nullptr);
    for (auto& [key, e] : registry_->scaled)
        if (e.texture) SDL_DestroyTexture(e.texture);
    registry_->scaled.clear();
    registry_->bytes = 0;
    // Sprites may outlive this drawer: free its textures now and leave the slots to them.
    for (TextureSlot* slot : registry_->slots) {
        auto& uses = slot->uses;
        for (auto it = uses.begin(); it != uses.end();) {
            if (it->owner.lock() == registry_) {
                if (it->texture) SDL_DestroyTexture(it->texture);
                it = uses.erase(it);
            } else {
                ++it;
            }
        }
    }
    registry_->slots.clear();
    if (own_) SDL_FreeSurface(own_);
}

size_t SceneDrawer::textureCount() const {
    return registry_->slots.size();
}

int64_t SceneDrawer::cacheBytes() const {
    return registry_->bytes;
}

int64_t SceneDrawer::peakCacheBytes() const {
    return registry_->peakBytes;
}

TextureSlot* SceneDrawer::SlotOf(Sprite& sprite) {
    auto* slot = static_cast<TextureSlot*>(sprite.texture());
    if (slot && slot->magic != TextureSlot::kMagic) return nullptr;  // not ours; leave it be
    if (!slot) {
        slot = new TextureSlot;
        slot->sprite = &sprite;
        sprite.SetTexture(slot, ReleaseSlot);
    }
    return slot;
}

const TextureUse* SceneDrawer::UseOf(const Sprite& sprite) const {
    const auto* slot = static_cast<const TextureSlot*>(sprite.texture());
    if (!slot || slot->magic != TextureSlot::kMagic) return nullptr;
    return UseOf(*slot);
}

const TextureUse* SceneDrawer::UseOf(const TextureSlot& slot) const {
    // Compared by owner, which needs no lock of the weak pointer: this runs for every
    // picture of every frame drawn.
    for (const auto& use : slot.uses)
        if (!use.owner.owner_before(registry_) && !registry_.owner_before(use.owner)) return &use;
    return nullptr;
}

SDL_Texture* SceneDrawer::TextureFor(Sprite& sprite, bool& opaque, bool& later) {
    opaque = later = false;
    if (const TextureUse* use = UseOf(sprite)) {
        use->lastUsed = now_;
        use->lastDraw = draws_;
        opaque = use->opaque;
        return use->texture;
    }
    TextureSlot* slot = SlotOf(sprite);
    if (!slot) return nullptr;
    if (collecting_) {
        if (std::find(newPictures_.begin(), newPictures_.end(), &sprite) == newPictures_.end())
            newPictures_.push_back(&sprite);
        later = true;
        return nullptr;
    }
    DecodedPicture d;
    MakeTarget(renderer_, software_, early_, sprite, d);
    Decode(sprite, early_, d);
    return AddTexture(sprite, *slot, Settle(d), d.surface, d.opaque, d.error, opaque);
}

SDL_Texture* SceneDrawer::AddTexture(const Sprite& sprite, TextureSlot& slot, SDL_Texture* made,
                                     SDL_Surface* surface, bool surfaceOpaque,
                                     const std::string& error, bool& opaque, int heldW, int heldH) {
    SDL_Texture* tex = made;
    std::string why = error;
    if (!tex && surface) {
        // The compositor reads the pixels itself, premultiplied.
        tex = software_ ? compose::MakeTexture(renderer_, surface)
                        : SDL_CreateTextureFromSurface(renderer_, surface);
        if (!tex) why = SDL_GetError();
    }
    if (surface) SDL_FreeSurface(surface);
    if (!tex) {
        const std::string what = sprite.inBundle() ? sprite.name() : sprite.file().string();
        log::Warn("cannot load picture " + what + ": " + why);
    } else {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        fresh_.push_back(tex);
    }
    opaque = surfaceOpaque && tex;
    const bool held = made && heldW > 0;
    const int64_t bytes = !tex   ? 0
                          : held ? int64_t{heldW} * heldH * 4
                                 : int64_t{sprite.width()} * sprite.height() * 4;
    slot.uses.push_back({registry_, tex, opaque, bytes, now_, draws_});
    if (held) slot.uses.back().heldW = heldW, slot.uses.back().heldH = heldH;
    registry_->slots.insert(&slot);
    registry_->pictureBytes += bytes;
    return tex;
}

int64_t SceneDrawer::pictureBytes() const {
    return registry_->pictureBytes;
}

int64_t SceneDrawer::AcrossBytes() const {
    int64_t bytes = 0;
    for (TextureSlot* slot : registry_->slots)
        if (const TextureUse* use = UseOf(*slot);
            use && use->texture && use->drawnH > 0 && !use->parked)
            bytes += use->bytes;
    return bytes;
}

int64_t SceneDrawer::parkedBytes() const {
    int64_t bytes = 0;
    for (const auto& [texture, slot] : registry_->parked)
        if (const TextureUse* use = UseOf(*slot)) bytes += use->bytes;
    return bytes;
}

void SceneDrawer::ReleaseIdlePictures(uint64_t idleMs, int64_t coming) {
    const int64_t budget = pictureBudget_ - coming;
    if (registry_->pictureBytes <= budget) return;
    struct Idle {
        TextureSlot* slot;
        uint64_t lastUsed;
    };
    std::vector<Idle> idle;
    for (TextureSlot* slot : registry_->slots)
        if (const TextureUse* use = UseOf(*slot);
            use && use->texture && use->lastDraw != draws_ && now_ - use->lastUsed >= idleMs)
            idle.push_back({slot, use->lastUsed});
    // The longest unused first.
    std::sort(idle.begin(), idle.end(),
              [](const Idle& a, const Idle& b) { return a.lastUsed < b.lastUsed; });
    for (const Idle& i : idle) {
        if (registry_->pictureBytes <= budget) break;
        // Its prepared copies go with it; drawn again, it is decoded again.
        LetGo(*i.slot);
    }
}

void SceneDrawer::LoadNewPictures() {
    if (newPictures_.empty()) return;
    // Room first, for the new ones as well: pictures this frame does not show go before the
    // new ones are decoded, however recently they were shown (a screen that replaces
    // another), so the screen that goes and the one that comes are not held together.
    int64_t coming = 0;
    for (const Sprite* s : newPictures_) coming += int64_t{s->width()} * s->height() * 4;
    ReleaseIdlePictures(0, coming);
    // The biggest first, so no thread is left with a large picture at the end.
    std::sort(newPictures_.begin(), newPictures_.end(), [](const Sprite* a, const Sprite* b) {
        return int64_t{a->width()} * a->height() > int64_t{b->width()} * b->height();
    });
    std::vector<DecodedPicture> decoded(newPictures_.size());
    for (size_t i = 0; i < newPictures_.size(); ++i) {
        const Sprite& sprite = *newPictures_[i];
        DecodedPicture& d = decoded[i];
        // Drawn smaller than stored, at one size, as laid out (no scale or turn on the way,
        // so not in the middle of an animation): held at that size from the start.
        const auto size = std::find_if(newSizes_.begin(), newSizes_.end(),
                                       [&](const NewSize& n) { return n.sprite == &sprite; });
        const auto* slot = static_cast<const TextureSlot*>(sprite.texture());
        const int64_t stored = int64_t{sprite.width()} * sprite.height();
        if (software_ && size != newSizes_.end() && size->one && size->w > 0 && size->h > 0 &&
            int64_t{size->w} * size->h < stored && slot && registry_->RestoresOf(slot) == 0) {
            d.holdW = size->w, d.holdH = size->h;
            // One decoded ahead is whole already: beside the others it takes no more room.
            d.alone = stored * 4 >= kAloneBytes &&
                      !(early_ && !sprite.bytes() && early_->Has(sprite.file()));
        }
        if (!d.alone) MakeTarget(renderer_, software_, early_, sprite, d);
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < newPictures_.size();)
            if (!decoded[i].alone) Decode(*newPictures_[i], early_, decoded[i]);
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min({newPictures_.size(), cores, kMaxDecodeThreads}) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones there (and this one) do the rest
        }
    }
    work();
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < newPictures_.size(); ++i) {
        Sprite& sprite = *newPictures_[i];
        DecodedPicture& d = decoded[i];
        if (d.alone) {
            MakeTarget(renderer_, software_, early_, sprite, d);
            Decode(sprite, early_, d);
        }
        bool opaque = false;
        SDL_Texture* made = Settle(d);
        if (TextureSlot* slot = SlotOf(sprite)) {
            AddTexture(sprite, *slot, made, d.surface, d.opaque, d.error, opaque, d.holdW, d.holdH);
        } else {
            if (made) SDL_DestroyTexture(made);
            if (d.surface) SDL_FreeSurface(d.surface);
        }
    }
    newPictures_.clear();
    newSizes_.clear();
}

SDL_FPoint SceneDrawer::ToScreen(const Affine& m, float x, float y) const {
    const float wx = m.a * x + m.c * y + m.tx, wy = m.b * x + m.d * y + m.ty;
    return {box_.x + (wx + design_.x / 2) * box_.scale, box_.y + (design_.y / 2 - wy) * box_.scale};
}

bool SceneDrawer::Command::SameAs(const Command& o) const {
    // Called on the last frame's command with this frame's: only this frame's freshness
    // counts, since a texture that was new last frame and is still here is the same
    // texture, with the same pixels.
    if (o.fresh || kind != o.kind || blend != o.blend || source != o.source || look.r != o.look.r ||
        look.g != o.look.g || look.b != o.look.b || look.a != o.look.a ||
        !SDL_RectEquals(&clip, &o.clip))
        return false;
    const auto same = [](const SDL_FRect& a, const SDL_FRect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    switch (kind) {
        case Kind::Copy:
        case Kind::FillRect:
            return same(dst, o.dst);
        case Kind::CopyTurned:
            return same(dst, o.dst) && angle == o.angle && flip == o.flip;
        case Kind::FillQuad:
            for (int i = 0; i < 4; ++i)
                if (quad[i].x != o.quad[i].x || quad[i].y != o.quad[i].y) return false;
            return true;
    }
    return false;
}

void SceneDrawer::Record(Scene& scene, int outWidth, int outHeight) {
    now_ = SDL_GetTicks64();
    design_ = scene.designSize();
    box_ = Letterbox::Fit(design_, outWidth, outHeight);
    outWidth_ = outWidth;
    outHeight_ = outHeight;
    commands_.clear();
    fresh_.clear();
    textsBefore_ = texts_.made();
    // Nothing is drawn over the bars: the canvas is the whole screen of the game.
    clips_.clear();
    const SDL_Rect canvas{static_cast<int>(box_.x), static_cast<int>(box_.y),
                          static_cast<int>(std::lround(box_.width)),
                          static_cast<int>(std::lround(box_.height))};
    clips_.push_back(canvas);
    // Pictures shown for the first time are left out of the walk and decoded together once
    // it is done; the frame is then walked again with them.
    newPictures_.clear();
    newSizes_.clear();
    collecting_ = true;
    DrawNode(scene.root(), Affine{1, 0, 0, 1, 0, 0}, 1);
    collecting_ = false;
    if (!newPictures_.empty()) {
        LoadNewPictures();
        commands_.clear();
        clips_.assign(1, canvas);
        DrawNode(scene.root(), Affine{1, 0, 0, 1, 0, 0}, 1);
    }
    clips_.clear();
    // Before anything else is made for the frame (a backdrop): the decoded pictures a
    // prepared copy stands in for go now.
    if (!heldCandidates_.empty()) HoldDrawnSizes();
}

void SceneDrawer::Emit(Command c) {
    // The pixels it can touch: its rectangle (turned, for a turned copy), a pixel more on
    // every side for filtering and rounding, within its clip.
    float x0, y0, x1, y1;
    if (c.kind == Command::Kind::FillQuad) {
        x0 = x1 = c.quad[0].x, y0 = y1 = c.quad[0].y;
        for (const SDL_FPoint& q : c.quad) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
    } else if (c.kind == Command::Kind::CopyTurned) {
        const double r = c.angle * 3.14159265358979323846 / 180.0;
        const float cs = static_cast<float>(std::fabs(std::cos(r)));
        const float sn = static_cast<float>(std::fabs(std::sin(r)));
        const float hx = 0.5f * (c.dst.w * cs + c.dst.h * sn);
        const float hy = 0.5f * (c.dst.w * sn + c.dst.h * cs);
        const float cx = c.dst.x + c.dst.w / 2, cy = c.dst.y + c.dst.h / 2;
        x0 = cx - hx, x1 = cx + hx, y0 = cy - hy, y1 = cy + hy;
    } else {
        x0 = c.dst.x, y0 = c.dst.y, x1 = c.dst.x + c.dst.w, y1 = c.dst.y + c.dst.h;
    }
    // Far off the output: clamp before converting, so no integer overflows.
    const auto px = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
    const SDL_Rect own{px(std::floor(x0)) - 1, px(std::floor(y0)) - 1,
                       px(std::ceil(x1)) - px(std::floor(x0)) + 2,
                       px(std::ceil(y1)) - px(std::floor(y0)) + 2};
    if (!SDL_IntersectRect(&own, &c.clip, &c.bounds)) return;  // nothing of it shows
    if (!c.source) {
        c.source = c.texture;
        c.look = c.color;
    }
    if (c.source && !fresh_.empty())
        c.fresh = std::find(fresh_.begin(), fresh_.end(), c.source) != fresh_.end();
    commands_.push_back(c);
}

void SceneDrawer::Replay(const SDL_Rect* area, bool makeBackdrop) {
    if (software_) {
        // A band of rows at a time, every command in it: the band stays in the cache while
        // background, board, bricks and texts are laid over each other, instead of the
        // whole output going through memory once per layer.
        constexpr int kBand = 48;
        const SDL_Rect whole{0, 0, outWidth_, outHeight_};
        SDL_Rect left = whole;
        if (area && !SDL_IntersectRect(area, &whole, &left)) return;
        const bool make = !area && makeBackdrop;
        for (int y = left.y; y < left.y + left.h; y += kBand) {
            const SDL_Rect band{left.x, y, left.w, std::min(kBand, left.y + left.h - y)};
            Compose(&band, make);
            if (make && !parkPlan_.empty()) ParkRows(band.y + band.h);
        }
        if (backdropCommands_ > 0) backdropUsed_ = now_;
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (area) {
        SDL_RenderSetClipRect(renderer_, area);
        SDL_RenderFillRect(renderer_, area);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
    }
    SDL_Rect clip{0, 0, -1, -1};
    for (const Command& c : commands_) {
        SDL_Rect want = c.clip;
        if (area && !SDL_IntersectRect(&c.bounds, area, &want)) continue;
        if (area) SDL_IntersectRect(&c.clip, area, &want);
        if (!SDL_RectEquals(&want, &clip)) {
            clip = want;
            SDL_RenderSetClipRect(renderer_, &clip);
        }
        const SDL_Color& k = c.color;
        switch (c.kind) {
            case Command::Kind::Copy:
            case Command::Kind::CopyTurned:
                SDL_SetTextureColorMod(c.texture, k.r, k.g, k.b);
                SDL_SetTextureAlphaMod(c.texture, k.a);
                SDL_SetTextureBlendMode(c.texture, c.blend);
                if (c.kind == Command::Kind::Copy)
                    SDL_RenderCopyF(renderer_, c.texture, nullptr, &c.dst);
                else
                    SDL_RenderCopyExF(renderer_, c.texture, nullptr, &c.dst, c.angle, nullptr,
                                      c.flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
                break;
            case Command::Kind::FillRect:
                SDL_SetRenderDrawBlendMode(renderer_, c.blend);
                SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
                SDL_RenderFillRectF(renderer_, &c.dst);
                break;
            case Command::Kind::FillQuad: {
                const SDL_Vertex v[4] = {{c.quad[0], k, {0, 0}},
                                         {c.quad[1], k, {0, 0}},
                                         {c.quad[2], k, {0, 0}},
                                         {c.quad[3], k, {0, 0}}};
                static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
                SDL_RenderGeometry(renderer_, nullptr, v, 4, kIndices, 6);
                break;
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneDrawer::Changes(std::vector<SDL_Rect>& areas) const {
    areas.clear();
    // The commands both frames have, in the same order, are found by walking the two lists
    // side by side; a command of one list without its like in the other at that point
    // changes the pixels it covers. Outside those areas both frames run the same commands in
    // the same order, so their pixels are the same.
    constexpr size_t kLookAhead = 48;
    size_t i = 0, j = 0;
    const size_t n = last_.size(), m = commands_.size();
    while (i < n || j < m) {
        if (i < n && j < m && last_[i].SameAs(commands_[j])) {
            ++i, ++j;
            continue;
        }
        // The nearest re-match: a command inserted (found later in the new list) or
        // removed (found later in the old one); else both changed in place.
        size_t skipNew = kLookAhead + 1, skipOld = kLookAhead + 1;
        for (size_t k = 1; k <= kLookAhead && i < n && j + k < m; ++k)
            if (last_[i].SameAs(commands_[j + k])) {
                skipNew = k;
                break;
            }
        for (size_t k = 1; k <= kLookAhead && j < m && i + k < n; ++k)
            if (last_[i + k].SameAs(commands_[j])) {
                skipOld = k;
                break;
            }
        if (skipNew <= kLookAhead && skipNew <= skipOld) {
            for (size_t k = 0; k < skipNew; ++k) areas.push_back(commands_[j + k].bounds);
            j += skipNew;
        } else if (skipOld <= kLookAhead) {
            for (size_t k = 0; k < skipOld; ++k) areas.push_back(last_[i + k].bounds);
            i += skipOld;
        } else {
            if (i < n) areas.push_back(last_[i++].bounds);
            if (j < m) areas.push_back(commands_[j++].bounds);
        }
    }
    if (areas.empty()) return;

    // Merge: overlapping rectangles, and any two whose union wastes little, become one; a
    // few rectangles are cheaper to send than many small ones.
    const auto area = [](const SDL_Rect& r) { return int64_t{r.w} * r.h; };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < areas.size() && !merged; ++a)
            for (size_t b = a + 1; b < areas.size() && !merged; ++b) {
                SDL_Rect u;
                SDL_UnionRect(&areas[a], &areas[b], &u);
                if (SDL_HasIntersection(&areas[a], &areas[b]) ||
                    area(u) <= area(areas[a]) + area(areas[b]) + 64 * 64) {
                    areas[a] = u;
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(b));
                    merged = true;
                }
            }
    }
    constexpr size_t kMostAreas = 12;
    while (areas.size() > kMostAreas) {
        SDL_UnionRect(&areas[areas.size() - 2], &areas.back(), &areas[areas.size() - 2]);
        areas.pop_back();
    }
}

void SceneDrawer::CheckBackdrop() {
    // The commands this frame shares with the last, from the first on.
    size_t same = 0;
    if (outWidth_ == lastWidth_ && outHeight_ == lastHeight_) {
        const size_t n = std::min(last_.size(), commands_.size());
        while (same < n && last_[same].SameAs(commands_[same])) ++same;
    }
    if (backdropCommands_ > 0 && (same < backdropCommands_ || !software_)) DropBackdrop();
    // A parked picture the commands above the backdrop lay after all has its pixels back.
    if (!registry_->parked.empty())
        for (size_t i = backdropCommands_; i < commands_.size(); ++i)
            if (registry_->parked.count(commands_[i].texture)) Unpark(commands_[i].texture);
    // A backdrop is worth its memory when the frames drawn whole keep the same commands
    // under a changing top: a panel sliding or fading over the board.
    stableUnder_ = same > 0 && same == lastSame_ ? stableUnder_ + 1 : 0;
    lastSame_ = same;
}

bool SceneDrawer::MakeBackdrop() {
    if (!useBackdrop_ || backdropCommands_ > 0 || stableUnder_ < 1 || lastSame_ == 0 ||
        lastSame_ >= commands_.size())
        return false;
    if (!CanCompose() && !output_) return false;
    Registry& reg = *registry_;
    const int64_t bytes = int64_t{outWidth_} * outHeight_ * 4;
    // The prepared copies only the commands under it use are not needed while it lasts (and
    // are made again when they are): it takes their room.
    std::unordered_set<SDL_Texture*> above;
    for (size_t i = lastSame_; i < commands_.size(); ++i) {
        above.insert(commands_[i].texture);
        above.insert(commands_[i].source);
    }
    std::unordered_set<SDL_Texture*> under;
    for (size_t i = 0; i < lastSame_; ++i)
        if (commands_[i].texture != commands_[i].source && !above.count(commands_[i].texture))
            under.insert(commands_[i].texture);
    int64_t freed = 0;
    for (const auto& [key, e] : reg.scaled)
        if (e.texture && under.count(e.texture)) freed += e.bytes;
    // A picture held scaled across takes the room of the copy it was made from, and gives
    // it back as that copy did when only the commands under the backdrop lay it.
    int64_t across = 0;
    for (TextureSlot* slot : reg.slots) {
        const TextureUse* use = UseOf(*slot);
        if (!use || !use->texture || use->drawnH == 0 || use->parked) continue;
        across += use->bytes;
        if (!above.count(use->texture))
            for (size_t i = 0; i < lastSame_; ++i)
                if (commands_[i].source == use->texture) {
                    freed += use->bytes;
                    break;
                }
    }
    if (reg.bytes + across - freed + bytes > cacheBudget_) return false;
    // Dropped before the backdrop is made, so the two never take room together: this frame
    // lays those commands from their sources, which gives the very same pixels.
    for (size_t i = 0; i < lastSame_; ++i) {
        Command& c = commands_[i];
        if (under.count(c.texture)) c.texture = c.source, c.color = c.look;
    }
    for (auto it = reg.scaled.begin(); it != reg.scaled.end();) {
        if (it->second.texture && under.count(it->second.texture))
            reg.Drop(it);
        else
            ++it;
    }
    // The pictures only the commands under it lay give their pixels back as it is laid.
    PlanParking(above);
    // Not cleared: this frame writes every pixel, a band at a time, so its pages come in as
    // the pictures' go.
    backdrop_.reset(new uint32_t[static_cast<size_t>(bytes / 4)]);
    backdropSize_ = static_cast<size_t>(bytes / 4);
    backdropCommands_ = lastSame_;
    reg.bytes += bytes;
    reg.peakBytes = std::max(reg.peakBytes, reg.bytes);
    return true;
}

void SceneDrawer::PlanParking(const std::unordered_set<SDL_Texture*>& above) {
    parkPlan_.clear();
    // The commands that lay each picture; rows come back only for plain copies.
    struct Laid {
        std::vector<std::pair<int, int>> rows;  // top and height of each plain copy
        bool plain = true;
    };
    std::unordered_map<SDL_Texture*, Laid> under;
    for (size_t i = 0; i < lastSame_; ++i) {
        const Command& c = commands_[i];
        if (!c.source || above.count(c.source)) continue;
        Laid& laid = under[c.source];
        if (c.kind == Command::Kind::Copy)
            laid.rows.push_back({static_cast<int>(std::floor(c.dst.y)),
                                 std::max(1, static_cast<int>(std::lround(c.dst.h)))});
        else
            laid.plain = false;
    }
    const long page = sysconf(_SC_PAGESIZE);
    if (under.empty() || page <= 0) return;
    for (TextureSlot* slot : registry_->slots) {
        const TextureUse* found = UseOf(*slot);
        if (!found || !found->texture || found->parked || found->bytes < kParkBytes ||
            !slot->sprite)
            continue;
        const auto it = under.find(found->texture);
        compose::Pixels px;
        if (it == under.end() || !compose::Read(found->texture, px)) continue;
        // The whole pages inside its pixels; they read as zeros once given back, until the
        // picture is decoded into them again.
        Parking p;
        p.slot = slot;
        p.from = reinterpret_cast<uintptr_t>(px.data);
        p.rowBytes = static_cast<size_t>(px.pitch) * 4;
        const uintptr_t to = p.from + p.rowBytes * px.h;
        p.first = p.done = (p.from + page - 1) / page * page;
        p.last = to / page * page;
        if (p.last <= p.first) continue;
        // Laid by plain copies only, its rows above those the bands still to come sample go
        // as the bands are laid (the full-screen background's, above all, which a panel
        // may lay a second time under itself).
        if (it->second.plain) {
            p.rows = true;
            p.laid = std::move(it->second.rows);
            p.srcH = px.h;
        }
        parkPlan_.push_back(p);
    }
}

void SceneDrawer::ParkRows(int y) {
    const long page = sysconf(_SC_PAGESIZE);
    for (Parking& p : parkPlan_) {
        if (!p.rows) continue;
        // The first source row output row y can sample, less a margin for rounding, for
        // the copy that samples the highest.
        int j = p.srcH;
        for (const auto& [dstY, dstH] : p.laid)
            if (y < dstY + dstH)
                j = std::min(
                    j, static_cast<int>(std::floor((y - dstY + 0.5) * p.srcH / dstH - 0.5)) - 2);
        if (j <= 0) continue;
        const uintptr_t end = std::min(p.last, (p.from + p.rowBytes * j) / page * page);
        if (end > p.done &&
            madvise(reinterpret_cast<void*>(p.done), end - p.done, MADV_DONTNEED) == 0)
            p.done = end;
    }
}

void SceneDrawer::ParkUnder() {
    Registry& reg = *registry_;
    for (Parking& p : parkPlan_) {
        const bool rest = p.last > p.done && madvise(reinterpret_cast<void*>(p.done),
                                                     p.last - p.done, MADV_DONTNEED) == 0;
        // Once any of its pages went, it is decoded again before it is laid.
        if (!rest && p.done == p.first) continue;
        const TextureUse* found = UseOf(*p.slot);
        if (!found) continue;
        const_cast<TextureUse&>(*found).parked = true;
        reg.parked.emplace(found->texture, p.slot);
    }
    parkPlan_.clear();
}

void SceneDrawer::Unpark(SDL_Texture* texture) {
    Registry& reg = *registry_;
    const auto it = reg.parked.find(texture);
    if (it == reg.parked.end()) return;
    TextureSlot& slot = *it->second;
    reg.parked.erase(it);
    const TextureUse* found = UseOf(slot);
    if (!found || found->texture != texture) return;
    auto& use = const_cast<TextureUse&>(*found);
    use.parked = false;
    // Decoded again into its own texture, as it was the first time (held at its drawn size,
    // or whole): the very same pixels.
    DecodedPicture d;
    d.texture = texture;
    d.holdW = use.heldW, d.holdH = use.heldH;
    if (SDL_LockTexture(texture, nullptr, &d.pixels, &d.pitch) != 0) return;
    Decode(*slot.sprite, nullptr, d);
    SDL_UnlockTexture(texture);
    if (d.surface) SDL_FreeSurface(d.surface);
    if (!d.filled) {
        const Sprite& sprite = *slot.sprite;
        log::Warn("cannot decode picture " +
                  (sprite.inBundle() ? sprite.name() : sprite.file().string()) +
                  " again: " + (d.error.empty() ? "it changed" : d.error));
    }
}

void SceneDrawer::DropBackdrop() {
    // Pictures given back in part are taken as parked, to be decoded again below.
    for (Parking& p : parkPlan_) p.last = p.done;
    ParkUnder();
    if (backdropCommands_ > 0) {
        registry_->bytes -= static_cast<int64_t>(backdropSize_) * 4;
        backdrop_.reset();
        backdropSize_ = 0;
        backdropCommands_ = 0;
    }
    // Once its room is free.
    while (!registry_->parked.empty()) Unpark(registry_->parked.begin()->first);
}

void SceneDrawer::Draw(Scene& scene, int outWidth, int outHeight) {
    Record(scene, outWidth, outHeight);
    CheckBackdrop();
    Replay(nullptr, MakeBackdrop());
    Finish();
}

bool SceneDrawer::DrawChanges(Scene& scene, int outWidth, int outHeight, bool keepsPixels,
                              std::vector<SDL_Rect>& areas) {
    Record(scene, outWidth, outHeight);
    CheckBackdrop();
    const bool sameOutput = outWidth == lastWidth_ && outHeight == lastHeight_;
    if (sameOutput) Changes(areas);
    if (sameOutput && areas.empty()) {
        Finish();
        return false;
    }
    int64_t changed = 0;
    for (const SDL_Rect& r : areas) changed += int64_t{r.w} * r.h;
    const int64_t all = int64_t{outWidth} * outHeight;
    // A board that sinks moves every brick at once: well over half the output changes, yet
    // drawing and sending only that part spares the rest of the screen. Past nearly all of
    // it (a panel dimming the whole screen), one pass over everything costs the same. Past
    // half of it over the same first commands as the last frame (the background under the
    // board), the frame is drawn whole once where there is room for a backdrop of those, so
    // the frames that follow copy it instead of laying them again.
    bool whole = !sameOutput || !keepsPixels || changed * 8 > all * 7;
    bool makeBackdrop = false;
    if (whole || changed * 2 > all) {
        makeBackdrop = MakeBackdrop();
        whole = whole || makeBackdrop;
    }
    if (whole) {
        Replay(nullptr, makeBackdrop);
        areas.assign(1, SDL_Rect{0, 0, outWidth, outHeight});
    } else {
        for (const SDL_Rect& r : areas) Replay(&r);
    }
    Finish();
    return true;
}

void SceneDrawer::Finish() {
    if (backdropCommands_ > 0 && now_ - backdropUsed_ > 3000) DropBackdrop();
    if (!parkPlan_.empty()) ParkUnder();
    std::swap(commands_, last_);
    lastWidth_ = outWidth_;
    lastHeight_ = outHeight_;
    ReleaseIdlePictures(pictureIdleMs_);
    ++draws_;
    if (now_ - lastSweep_ >= 1000) {
        texts_.Sweep(now_);
        auto& scaled = registry_->scaled;
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (now_ - it->second.lastUsed > 3000) {
                registry_->Drop(it);
            } else {
                ++it;
            }
        }
        lastSweep_ = now_;
    }
}

void SceneDrawer::DrawNode(Node& n, const Affine& p, float alpha) {
    if (!n.activeSelf() || n.destroyed()) return;
    float c, s;
    CosSinDegrees(n.rotation(), c, s);
    const Vec3 pos = n.localPosition(), sc = n.localScale();
    const Affine l{c * sc.x, s * sc.x, -s * sc.y, c * sc.y, pos.x, pos.y};
    const Affine m{p.a * l.a + p.c * l.b,          p.b * l.a + p.d * l.b,
                   p.a * l.c + p.c * l.d,          p.b * l.c + p.d * l.d,
                   p.a * l.tx + p.c * l.ty + p.tx, p.b * l.tx + p.d * l.ty + p.ty};

    bool clips = false;
    for (auto& comp : n.components()) {
        if (!comp->enabled()) continue;
        if (const OpacityGroup* g = comp->AsOpacityGroup())
            alpha *= std::clamp(g->alpha(), 0.0f, 1.0f);
        else if (comp->drawn() == Component::Drawn::Clip)
            clips = true;
    }
    if (!(alpha > 0)) return;  // a transparent group hides its whole subtree
    for (auto& comp : n.components()) {
        if (!comp->enabled()) continue;
        const Component* cp = comp.get();
        switch (cp->drawn()) {
            case Component::Drawn::Picture:
                DrawImage(n, static_cast<const Image&>(*cp), m, alpha);
                break;
            case Component::Drawn::Text:
                DrawText(n, static_cast<const Text&>(*cp), m, alpha);
                break;
            default:
                break;
        }
    }
    if (clips) PushClip(m, n.LocalRect());
    // A scroll view scrolled or sized to nothing shows none of its content.
    const SDL_Rect clip = clips_.back();
    if (clip.w > 0 && clip.h > 0)
        for (size_t i = 0; i < n.childCount(); ++i) DrawNode(*n.child(i), m, alpha);
    if (clips) PopClip();
}

void SceneDrawer::DrawImage(const Node& n, const Image& img, const Affine& m, float alpha) {
    const Color col = img.color();
    if (!(col.a * alpha > 0)) return;
    const Rect r = n.LocalRect();
    if (r.w == 0 || r.h == 0) return;
    bool opaque = false, later = false;
    Sprite* sprite = img.sprite().get();
    SDL_Texture* tex = sprite ? TextureFor(*sprite, opaque, later) : nullptr;
    if (later) {
        // Drawn once the frame's new pictures are decoded; the size it is wanted at, as laid
        // out (DrawQuad's rounding), may be the one it is held at.
        const bool laidOut = m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0;
        const int w = static_cast<int>(std::max(1.0f, std::round(std::fabs(r.w) * box_.scale)));
        const int h = static_cast<int>(std::max(1.0f, std::round(std::fabs(r.h) * box_.scale)));
        auto it = std::find_if(newSizes_.begin(), newSizes_.end(),
                               [&](const NewSize& s) { return s.sprite == sprite; });
        if (it == newSizes_.end())
            newSizes_.push_back({sprite, w, h, laidOut});
        else
            it->one = it->one && laidOut && it->w == w && it->h == h;
        return;
    }
    if (!tex) {
        FillQuad(m, r, col, alpha);
        return;
    }
    TextureSlot* slot = software_ ? SlotOf(*sprite) : nullptr;
    if (DrawQuad(tex, m, r, col, alpha, opaque, /*prescale=*/true, slot)) return;
    // Held at another size: decoded again, with the frame's other new pictures. (The walk
    // that follows their decoding finds it decoded whole, so it never lets go of a picture
    // its commands may already name.)
    if (!collecting_) {
        DrawQuad(tex, m, r, col, alpha, opaque, true);
        return;
    }
    ++registry_->restores[slot];
    LetGo(*slot);
    TextureFor(*sprite, opaque, later);  // collected, drawn on the walk after
}

void SceneDrawer::DrawText(const Node& n, const Text& t, const Affine& m, float alpha) {
    const std::string& s = t.text();
    if (s.empty() || !(t.color().a * alpha > 0)) return;
    const Rect r = n.LocalRect();
    TextLook look;
    look.pixelSize = std::max(1, static_cast<int>(std::lround(t.fontSize() * box_.scale)));
    look.bold = t.bold();
    look.spacing = static_cast<int>(std::lround(t.letterSpacing() * box_.scale));
    look.align = t.align();
    look.wrapWidth = r.w > 0 ? static_cast<int>(std::floor(r.w * box_.scale)) : 0;
    const TextCache::Entry* e = texts_.Get(s, look, now_);
    if (!e || !e->texture) return;
    if (e->serial >= textsBefore_) fresh_.push_back(e->texture);  // rendered for this frame
    const float bw = e->width / box_.scale, bh = e->height / box_.scale;
    float bx = r.x + (r.w - bw) / 2;
    if (t.align() == TextAlign::Left) bx = r.x;
    if (t.align() == TextAlign::Right) bx = r.x + r.w - bw;
    const float by = r.y + (r.h - bh) / 2;
    // Texts are drawn at the size they were rendered at, white glyphs tinted on the fly (one
    // multiply a channel, cheaper than the memory a tinted copy of every text would take).
    DrawQuad(e->texture, m, Rect{bx, by, bw, bh}, t.color(), alpha, false, false);
}

namespace {

// Whether a picture wanted at this size now was wanted at it the frame before too: sizes and
// tints that only pass by during an animation are filtered on the fly and never stored.
bool WantedAgain(uint64_t& lastDraw, uint64_t draws) {
    const bool again = lastDraw != 0 && lastDraw + 1 == draws;
    lastDraw = draws;
    return again;
}

compose::Tint TintOf(const SDL_Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Whole output pixels: the compositor works on those only.
SDL_Rect Whole(const SDL_FRect& r) {
    const auto px = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f)));
    };
    const int x0 = px(r.x), y0 = px(r.y);
    return {x0, y0, px(r.x + r.w) - x0, px(r.y + r.h) - y0};
}

}  // namespace

SDL_Texture* SceneDrawer::Prepared(SDL_Texture* source, int w, int h, SDL_Color tint) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    const compose::Tint t = TintOf(tint);
    Registry& reg = *registry_;
    Registry::Scaled& e = reg.scaled[{source, w, h, t.packed()}];
    e.lastUsed = now_;
    if (e.texture) return e.texture;
    if (!WantedAgain(e.lastDraw, draws_)) return nullptr;
    const int64_t bytes = int64_t{w} * h * 4;
    // A picture held scaled across takes the room of the copy it was made from (counted
    // last: it is a walk over the pictures).
    if (int64_t{w} * h > mostPrescaled_ || bytes * 2 > cacheBudget_ ||
        reg.bytes + bytes > cacheBudget_ || (!reg.parked.empty() && reg.parked.count(source)) ||
        reg.bytes + AcrossBytes() + bytes > cacheBudget_)
        return nullptr;
    SDL_Texture* made = MakeCopy(source, w, h, t);
    if (!made) return nullptr;
    e.texture = made;
    e.bytes = bytes;
    reg.bytes += bytes;
    reg.peakBytes = std::max(reg.peakBytes, reg.bytes);
    return made;
}

SDL_Texture* SceneDrawer::MakeCopy(SDL_Texture* source, int w, int h, compose::Tint tint) {
    compose::Pixels from, to;
    if (!compose::Read(source, from)) return nullptr;
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!made) return nullptr;
    if (!compose::Read(made, to)) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    compose::Prepare(to, from, tint, scratch_);
    return made;
}

bool SceneDrawer::CanCompose() const {
    if (!output_ || output_->format->BytesPerPixel != 4) return false;
    // Blue in the low byte, then green, then red: the pictures' own order.
    const Uint32 f = output_->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

void SceneDrawer::Compose(const SDL_Rect* area, bool makeBackdrop) {
    if (!output_) return;
    SDL_Surface* into = output_;
    if (!CanCompose()) {
        // A display of another pixel format: drawn into a surface of our own, which keeps
        // the last frame as the window's would, and converted into the window's by SDL.
        if (!own_ || own_->w != output_->w || own_->h != output_->h) {
            if (own_) SDL_FreeSurface(own_);
            own_ = SDL_CreateRGBSurfaceWithFormat(0, output_->w, output_->h, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
            if (!own_) return;
        }
        into = own_;
    }
    const bool lock = SDL_MUSTLOCK(into);
    if (lock && SDL_LockSurface(into) != 0) return;
    const compose::Pixels out{static_cast<uint32_t*>(into->pixels), into->pitch / 4, into->w,
                              into->h};
    const SDL_Rect whole{0, 0, out.w, out.h};
    SDL_Rect target = whole;
    if (area && !SDL_IntersectRect(area, &whole, &target)) target = {0, 0, 0, 0};
    const bool hasBackdrop = backdropCommands_ > 0 && backdropSize_ == size_t(out.w) * out.h;
    const compose::Pixels under{backdrop_.get(), out.w, out.w, out.h};
    if (makeBackdrop && hasBackdrop) {
        // What lies under the first command that changes, kept for the frames to come.
        Lay(under, target, 0, backdropCommands_, nullptr);
        Lay(out, target, backdropCommands_, commands_.size(), &under);
    } else {
        Lay(out, target, 0, commands_.size(), hasBackdrop ? &under : nullptr);
    }
    if (lock) SDL_UnlockSurface(into);
    if (into != output_) {
        SDL_Rect part = target;
        SDL_SetSurfaceBlendMode(own_, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(own_, &target, output_, &part);
    }
}

void SceneDrawer::Lay(const compose::Pixels& out, const SDL_Rect& target, size_t from, size_t to,
                      const compose::Pixels* under) {
    if (target.w <= 0 || target.h <= 0) return;
    // With the backdrop, the commands it holds are laid already: their pixels are copied.
    const size_t floor = under ? std::max(from, backdropCommands_) : from;
    // An opaque picture copied over all of the area (the background) hides whatever came
    // before it, the clearing too.
    size_t begin = to;
    while (begin > floor) {
        const Command& c = commands_[begin - 1];
        SDL_Rect covered;
        if (c.kind == Command::Kind::Copy && c.blend == SDL_BLENDMODE_NONE &&
            SDL_IntersectRect(&c.bounds, &target, &covered) &&
            SDL_IntersectRect(&c.clip, &target, &covered)) {
            const SDL_Rect d = Whole(c.dst);
            SDL_Rect inside;
            if (SDL_IntersectRect(&d, &covered, &inside) && SDL_RectEquals(&inside, &target) &&
                SDL_RectEquals(&covered, &target))
                break;
        }
        --begin;
    }
    const auto covers = [&](const Command& c, const SDL_Rect& rect) {
        SDL_Rect a, b;
        return SDL_IntersectRect(&c.bounds, &target, &a) && SDL_RectEquals(&a, &target) &&
               SDL_IntersectRect(&c.clip, &target, &b) && SDL_RectEquals(&b, &target) &&
               SDL_IntersectRect(&rect, &target, &a) && SDL_RectEquals(&a, &target);
    };
    if (begin > floor) {
        --begin;
    } else if (under && begin < to && commands_[begin].kind == Command::Kind::FillRect &&
               commands_[begin].blend != SDL_BLENDMODE_NONE &&
               covers(commands_[begin], Whole(commands_[begin].dst))) {
        // A panel's dimming over the backdrop: blended from it in the same pass as it is
        // copied.
        compose::FillRectOver(out, *under, target, commands_[begin].color);
        ++begin;
    } else if (under) {
        for (int y = target.y; y < target.y + target.h; ++y)
            std::memcpy(out.Row(y) + target.x, under->Row(y) + target.x,
                        static_cast<size_t>(target.w) * 4);
    } else {
        compose::FillRect(out, target, target, {0, 0, 0, 255}, false);
    }
    compose::Pixels src;
    for (size_t i = begin; i < to; ++i) {
        const Command& c = commands_[i];
        SDL_Rect want;
        if (!SDL_IntersectRect(&c.bounds, &target, &want)) continue;
        if (!SDL_IntersectRect(&c.clip, &target, &want)) continue;
        switch (c.kind) {
            case Command::Kind::Copy:
                if (compose::Read(c.texture, src))
                    compose::Picture(out, want, Whole(c.dst), src, TintOf(c.color),
                                     c.blend != SDL_BLENDMODE_NONE, scratch_);
                break;
            case Command::Kind::CopyTurned:
                if (compose::Read(c.texture, src))
                    compose::Turned(out, want, c.dst, c.angle, c.flip, src, TintOf(c.color),
                                    scratch_);
                break;
            case Command::Kind::FillRect:
                compose::FillRect(out, want, Whole(c.dst), c.color, c.blend != SDL_BLENDMODE_NONE);
                break;
            case Command::Kind::FillQuad:
                compose::FillQuad(out, want, c.quad, c.color);
                break;
        }
    }
}

bool SceneDrawer::DrawQuad(SDL_Texture* tex, const Affine& m, const Rect& r, Color tint,
                           float alpha, bool opaque, bool prescale, TextureSlot* slot) {
    const SDL_FPoint c = ToScreen(m, r.x + r.w / 2, r.y + r.h / 2);
    const float w = std::hypot(m.a, m.b) * std::fabs(r.w) * box_.scale;
    const float h = std::hypot(m.c, m.d) * std::fabs(r.h) * box_.scale;
    if (w < 0.01f || h < 0.01f) return true;
    // Cheap culling: the quad's enclosing circle is off the output.
    const float reach = 0.5f * std::hypot(w, h);
    const SDL_Rect& clip = clips_.back();
    if (c.x + reach < clip.x || c.y + reach < clip.y || c.x - reach > clip.x + clip.w ||
        c.y - reach > clip.y + clip.h)
        return true;
    const TextureUse* use = slot ? UseOf(*slot) : nullptr;
    if (use && use->texture != tex) use = nullptr;
    const Uint8 a = Channel(tint.a * alpha);
    Command cmd;
    cmd.clip = clip;
    cmd.color = {Channel(tint.r), Channel(tint.g), Channel(tint.b), a};
    cmd.source = tex;
    cmd.look = cmd.color;
    SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        if (software_) {
            // Whole pixels, so the first frame (filtered and tinted on the fly) and the later
            // ones (laid from the prepared copy) put every edge in the same place.
            // The size is rounded on its own, so equal pictures anywhere are equal in size
            // and share one prepared copy.
            dst = {std::round(dst.x), std::round(dst.y), std::max(1.0f, std::round(dst.w)),
                   std::max(1.0f, std::round(dst.h))};
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            const int iw = static_cast<int>(dst.w), ih = static_cast<int>(dst.h);
            if (use && use->heldW > 0 &&
                (iw != use->heldW || ih != (use->drawnH > 0 ? use->drawnH : use->heldH)))
                return false;
            // Held scaled across, it is the copy the lines below would make: its rows are
            // mixed down on the fly, tinted or not, as they were from that copy.
            const bool across = use && use->drawnH > 0;
            const bool tinted = (cmd.color.r & cmd.color.g & cmd.color.b & cmd.color.a) != 255;
            const bool scaled = iw != tw || ih != th;
            SDL_Texture* ready =
                prescale && tinted && !across ? Prepared(tex, iw, ih, cmd.color) : nullptr;
            if (ready) {
                tex = ready;
                cmd.color = {255, 255, 255, 255};
            } else if (prescale && scaled && !across) {
                // A tint that changes every frame (a fade) is laid on the fly over a copy
                // that is only scaled.
                const SDL_Color white{255, 255, 255, 255};
                if (int64_t{iw} * ih * 4 * 2 <= cacheBudget_) {
                    if (SDL_Texture* s = Prepared(tex, iw, ih, white)) tex = s;
                } else if (ih > th) {
                    // Too big to keep at its drawn size (a full-screen background): kept
                    // scaled across only, at its own height. The rows are then only mixed
                    // down where a frame changes, with the very same sums.
                    if (SDL_Texture* s = Prepared(tex, iw, th, white)) tex = s;
                }
            }
            if (use) NoteSize(*slot, *use, iw, ih, tex == use->texture);
        }
        cmd.texture = tex;
        cmd.dst = dst;
        // An opaque picture drawn at full opacity is a plain copy: no per-pixel blending.
        cmd.blend = opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        Emit(cmd);
        return true;
    }
    if (use) {
        if (use->heldW > 0) return false;
        NoteSize(*slot, *use, 0, 0, true);
        use->mixed = true;
    }
    cmd.kind = Command::Kind::CopyTurned;
    cmd.texture = tex;
    cmd.dst = dst;
    cmd.blend = SDL_BLENDMODE_BLEND;  // a turned picture has clear corners
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    // Counter-clockwise with y up is clockwise on the y-down output, hence the sign.
    cmd.angle = -std::atan2(m.b, m.a) * 180.0 / 3.14159265358979323846;
    cmd.flip = det < 0;
    Emit(cmd);
    return true;
}

void SceneDrawer::NoteSize(TextureSlot& slot, const TextureUse& use, int w, int h, bool direct) {
    if (use.sizedDraw != draws_) {
        use.sizedDraw = draws_;
        use.wantW = w, use.wantH = h;
        use.mixed = use.direct = false;
        if (use.heldW == 0) heldCandidates_.push_back(&slot);
    } else if (w != use.wantW || h != use.wantH) {
        use.mixed = true;
    }
    use.direct = use.direct || direct;
}

void SceneDrawer::HoldDrawnSizes() {
    Registry& reg = *registry_;
    for (TextureSlot* slot : heldCandidates_) {
        const TextureUse* found = UseOf(*slot);
        if (!found || !found->texture || found->heldW > 0 || found->sizedDraw != draws_ ||
            found->mixed || found->direct || found->parked || reg.RestoresOf(slot) >= 2)
            continue;
        auto& use = const_cast<TextureUse&>(*found);
        int w = use.wantW, h = use.wantH, drawnH = 0;
        if (w <= 0 || h <= 0) continue;
        SDL_Texture* const source = use.texture;
        // Only a smaller form is worth it: an enlarged copy would hold more than the picture.
        // A picture drawn taller than stored (the full-screen background) is drawn from its
        // copy scaled across only, once there is one: that copy alone is all it needs.
        int64_t bytes = int64_t{w} * h * 4;
        if (bytes >= use.bytes) {
            int tw = 0, th = 0;
            SDL_QueryTexture(source, nullptr, nullptr, &tw, &th);
            const auto across = reg.scaled.find({source, w, th, compose::Tint{}.packed()});
            if (h <= th || across == reg.scaled.end() || !across->second.texture) continue;
            drawnH = h, h = th;
            bytes = int64_t{w} * h * 4;
        }
        SDL_Texture* held = nullptr;
        const auto copy = reg.scaled.find({source, w, h, compose::Tint{}.packed()});
        if (copy != reg.scaled.end() && copy->second.texture) {
            held = copy->second.texture;
            reg.bytes -= copy->second.bytes;
            reg.scaled.erase(copy);
        } else {
            // Drawn tinted only, from a tinted copy: the untinted one is made for it.
            held = MakeCopy(source, w, h, compose::Tint{});
            if (!held) continue;
        }
        // Its tinted copies at that size are the held picture's, tinted at its own size
        // (the very same sums); any at another size wanted the decoded picture.
        std::vector<std::pair<Registry::Key, Registry::Scaled>> tinted;
        for (auto it = reg.scaled.begin(); it != reg.scaled.end();) {
            if (std::get<0>(it->first) != source) {
                ++it;
            } else if (drawnH == 0 && std::get<1>(it->first) == w && std::get<2>(it->first) == h) {
                tinted.push_back({{held, w, h, std::get<3>(it->first)}, it->second});
                it = reg.scaled.erase(it);
            } else {
                reg.Drop(it);
            }
        }
        for (auto& [key, e] : tinted) reg.scaled.emplace(key, e);
        // This frame's commands lay the copies already, and the last frame's laid the same
        // pixels: both name the held picture from now, so nothing is drawn again for it.
        for (auto* list : {&commands_, &last_})
            for (Command& c : *list)
                if (c.source == source) c.source = held;
        SDL_DestroyTexture(source);
        reg.pictureBytes += bytes - use.bytes;
        use.bytes = bytes;
        use.texture = held;
        use.heldW = w, use.heldH = h;
        use.drawnH = drawnH;
    }
    heldCandidates_.clear();
}

void SceneDrawer::LetGo(TextureSlot& slot) {
    auto& uses = slot.uses;
    for (auto it = uses.begin(); it != uses.end(); ++it) {
        if (it->owner.owner_before(registry_) || registry_.owner_before(it->owner)) continue;
        registry_->DropScaled(it->texture);
        registry_->parked.erase(it->texture);
        if (it->texture) SDL_DestroyTexture(it->texture);
        registry_->pictureBytes -= it->bytes;
        uses.erase(it);
        break;
    }
    registry_->slots.erase(&slot);
}

void SceneDrawer::FillQuad(const Affine& m, const Rect& r, Color col, float alpha) {
    const SDL_Color sc{Channel(col.r), Channel(col.g), Channel(col.b), Channel(col.a * alpha)};
    if (sc.a == 0) return;
    const SDL_FPoint p0 = ToScreen(m, r.x, r.y), p1 = ToScreen(m, r.x + r.w, r.y);
    const SDL_FPoint p2 = ToScreen(m, r.x + r.w, r.y + r.h), p3 = ToScreen(m, r.x, r.y + r.h);
    Command cmd;
    cmd.clip = clips_.back();
    cmd.color = sc;
    cmd.blend = SDL_BLENDMODE_BLEND;
    if (m.b == 0 && m.c == 0) {
        const float x0 = std::min(p0.x, p2.x), x1 = std::max(p0.x, p2.x);
        const float y0 = std::min(p0.y, p2.y), y1 = std::max(p0.y, p2.y);
        cmd.kind = Command::Kind::FillRect;
        cmd.dst = {x0, y0, x1 - x0, y1 - y0};
    } else {
        cmd.kind = Command::Kind::FillQuad;
        cmd.quad[0] = p0, cmd.quad[1] = p1, cmd.quad[2] = p2, cmd.quad[3] = p3;
    }
    Emit(cmd);
}

void SceneDrawer::PushClip(const Affine& m, const Rect& r) {
    const SDL_FPoint p[4] = {ToScreen(m, r.x, r.y), ToScreen(m, r.x + r.w, r.y),
                             ToScreen(m, r.x + r.w, r.y + r.h), ToScreen(m, r.x, r.y + r.h)};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    const SDL_Rect own{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                       static_cast<int>(std::ceil(x1) - std::floor(x0)),
                       static_cast<int>(std::ceil(y1) - std::floor(y0))};
    clips_.push_back(Intersect(own, clips_.back()));
}

void SceneDrawer::PopClip() {
    clips_.pop_back();
}

}  // namespace eng::sdl
