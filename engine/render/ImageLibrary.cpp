/*
 * Turns image names into SDL textures and keeps them within a count and a byte bound. Texture
 * answers from the kept ones, and on a miss has Load find the file, get its pixels from the raster
 * cache or a codec, and upload them. The counter uses_ ties the parts together: Texture stamps
 * each use with it, BeginFrame records where frames start on it, and Evict compares the two.
 * Without BeginFrame calls nothing would ever be old enough to evict.
 */
#include "engine/render/ImageLibrary.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/ImageCodecs.h"
#include "engine/render/SdlLibrary.h"
#include "engine/resources/Resources.h"

namespace engine::render {

namespace {
constexpr size_t kMaxTextures = 512;
constexpr int kMaxSide = 4096;
// Marks (as texture user data) the images without a single see-through pixel.
int opaqueTag = 0;

bool FullyOpaque(SDL_Surface* surface) {
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
    // Other alpha layouts are not examined. Answering false only costs the faster copy, while a
    // wrong true would lose transparency.
    if (surface->format->BytesPerPixel != 4) return false;
    const Uint32 mask = surface->format->Amask;
    for (int y = 0; y < surface->h; ++y) {
        // The pitch counts bytes and may exceed w * 4, so the row is located on a byte pointer
        // before the cast.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}
}  // namespace

// The tag's address is the mark, not its value.
bool ImageLibrary::IsOpaque(SDL_Texture* texture) {
    return texture && Sdl().GetTextureUserData(texture) == &opaqueTag;
}

ImageLibrary::ImageLibrary(SDL_Renderer* renderer, std::filesystem::path artRoot,
                           std::filesystem::path rasterCache)
    : ImageLibrary(renderer, std::move(artRoot),
                   rasterCache.empty() ? nullptr : std::make_unique<RasterCache>(std::move(rasterCache))) {}

ImageLibrary::ImageLibrary(SDL_Renderer* renderer, std::filesystem::path artRoot,
                           std::unique_ptr<RasterCache> cache)
    : renderer_(renderer), root_(std::move(artRoot)), cache_(std::move(cache)) {
    try {
        // IndexFolder is static and async copies root_, so the worker touches no member of this
        // object.
        byBaseNameAhead_ = std::async(std::launch::async, &ImageLibrary::IndexFolder, root_);
    } catch (const std::system_error&) {
        // No thread to spare: the first name without a folder walks them itself.
    }
}

// The renderer must still exist here, since destroying it frees its textures too.
ImageLibrary::~ImageLibrary() {
    Clear();
}

void ImageLibrary::Clear() {
    for (auto& [key, cached] : textures_)
        if (cached.texture) Sdl().DestroyTexture(cached.texture);
    textures_.clear();
    bytes_ = 0;
    ++drops_;
    byBaseNameAhead_ = {};  // waits for the walk: the folders may have changed too
    // With the future gone as well, the next lookup by base name walks the folders again on the
    // calling thread.
    byBaseName_.reset();
}

bool ImageLibrary::IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    // Refuses two dots anywhere, so "a..b" fails as well as "../a".
    if (name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '/' || c == '.';
    });
}

SDL_Texture* ImageLibrary::Texture(const std::string& name, int width, int height) {
    if (missing_.contains(name)) return nullptr;
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    // Sizes are clamped to at least 1, so 0 × 0 is free to be the one key of a PNG: requests for
    // 100 × 50 and 200 × 80 find the same texture.
    if (pngs_.contains(name)) width = height = 0;
    auto key = std::make_tuple(name, width, height);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    bool scalable = true;
    SDL_Texture* texture = Load(name, width, height, scalable);
    if (!texture) {
        missing_.insert(name);
        return nullptr;
    }
    // Only Load learns that the file is a PNG, so the first request is rekeyed after the fact.
    if (!scalable) {
        pngs_.insert(name);
        key = std::make_tuple(name, 0, 0);
    }
    int w = 0, h = 0;
    Sdl().QueryTexture(texture, nullptr, nullptr, &w, &h);
    // Counted at four bytes a pixel: 1280 × 720 is 3,686,400 bytes, so six such pictures fit under
    // kMaxBytes and a seventh goes over.
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    textures_[key] = {texture, ++uses_, bytes};
    bytes_ += bytes;
    // The new texture's stamp is later than previousFrameStart_, so Evict cannot free the one
    // about to be returned.
    if (textures_.size() > kMaxTextures || bytes_ > kMaxBytes) Evict();
    return texture;
}

SDL_Texture* ImageLibrary::Load(const std::string& name, int width, int height, bool& scalable) {
    if (!IsSafeName(name)) {
        engine::Log::Error("image '{}': not a valid image name", name);
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    std::string error;
    std::error_code ec;
    auto svg = root_ / (name + ".svg");
    auto png = root_ / (name + ".png");
    // A plain name ("opening01", "137") is found in whichever art folder holds it.
    if (name.find('/') == std::string::npos && !std::filesystem::is_regular_file(svg, ec) &&
        !std::filesystem::is_regular_file(png, ec)) {
        // Both paths take the indexed file; its extension then picks the branch below.
        if (auto found = ByBaseName().find(name); found != ByBaseName().end()) svg = png = found->second;
    }
    if (svg.extension() == ".svg" && std::filesystem::is_regular_file(svg, ec)) {
        if (auto bytes = engine::ReadFile(svg)) {
            if (cache_) {
                surface = cache_->Find(*bytes, width, height);
                cache_->NoteFirstFrame(svg, width, height);
            }
            // A cache hit leaves the codec library unopened.
            const ImageCodecs* img = surface ? nullptr : ImageCodecs::Open(error);
            if (img)
                if (SDL_RWops* rw = Sdl().RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))) {
                    surface = img->LoadSizedSVG_RW(rw, width, height);
                    // LoadSizedSVG_RW leaves the stream open, and the stream reads straight from
                    // bytes, which must outlive it.
                    Sdl().RWclose(rw);
                    if (cache_) cache_->Store(*bytes, width, height, surface);
                }
        }
    } else if (std::filesystem::is_regular_file(png, ec)) {
        scalable = false;
        if (const ImageCodecs* img = ImageCodecs::Open(error)) surface = img->Load(png.c_str());
    } else {
        engine::Log::Error("image '{}': no {}.svg or .png under {}", name, name, root_.string());
        return nullptr;
    }
    if (!surface) {
        engine::Log::Error("image '{}': cannot be read: {}", name, error.empty() ? Sdl().GetError() : error);
        return nullptr;
    }
    SDL_Texture* texture = Sdl().CreateTextureFromSurface(renderer_, surface);
    // Has to look at the pixels before the surface is freed.
    const bool opaque = texture && FullyOpaque(surface);
    Sdl().FreeSurface(surface);
    if (!texture) {
        engine::Log::Error("image '{}': {}", name, Sdl().GetError());
        return nullptr;
    }
    Sdl().SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Sdl().SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (opaque) Sdl().SetTextureUserData(texture, &opaqueTag);
    return texture;
}

const ImageLibrary::NameIndex& ImageLibrary::ByBaseName() {
    // get() waits for the worker and empties the future, so its result is moved into byBaseName_
    // and later calls answer from there.
    if (!byBaseName_)
        byBaseName_.emplace(byBaseNameAhead_.valid() ? byBaseNameAhead_.get() : IndexFolder(root_));
    return *byBaseName_;
}

ImageLibrary::NameIndex ImageLibrary::IndexFolder(const std::filesystem::path& root) {
    NameIndex index;
    std::error_code ec;
    // A missing root gives an empty index, and an error on the way ends the walk with what was
    // found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto& path = it->path();
        if (!it->is_regular_file(ec) || (path.extension() != ".svg" && path.extension() != ".png")) continue;
        auto [entry, added] = index.emplace(path.stem().string(), path);
        // The first file found under a name stays, except that an SVG replaces a PNG.
        if (!added && entry->second.extension() == ".png" && path.extension() == ".svg") entry->second = path;
    }
    return index;
}

void ImageLibrary::BeginFrame() {
    if (++frames_ == 2 && cache_) cache_->EndFirstFrame();
    // If uses_ was 5 at the last call and is 9 now, stamps 6 to 9 belong to the frame just ended
    // and stay; 5 and below may go.
    previousFrameStart_ = frameStart_;
    frameStart_ = uses_;
    // Tries again what Evict could not free during the last frame, when too many pictures were
    // still recent.
    if (textures_.size() > kMaxTextures || bytes_ > kMaxBytes) Evict();
}

void ImageLibrary::Evict() {
    // The least recently drawn first, down to the bounds; what this frame and the one before drew stays.
    std::vector<std::pair<uint64_t, decltype(textures_)::iterator>> byUse;
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.lastUse <= previousFrameStart_) byUse.push_back({it->second.lastUse, it});
    std::sort(byUse.begin(), byUse.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    bool dropped = false;
    for (const auto& [use, it] : byUse) {
        // The list may run out first, so two frames that draw more than the bounds allow leave the
        // library above them.
        if (textures_.size() <= kMaxTextures && bytes_ <= kMaxBytes) break;
        Sdl().DestroyTexture(it->second.texture);
        bytes_ -= it->second.bytes;
        // Erasing from a map leaves the other iterators in byUse valid.
        textures_.erase(it);
        dropped = true;
    }
    if (dropped) ++drops_;
}

}  // namespace engine::render
