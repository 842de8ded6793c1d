/*
 * Opens the game's font at the sizes asked for, measures text with it and prepares the first
 * frame's texts on a worker thread. OpenFacesAhead reads the texts an earlier run listed and
 * starts the worker, which opens faces and rasterises those texts; TakeAheadText hands them out
 * during the first frame, while NoteFirstFrameText collects what is drawn for the destructor to
 * list for the next run. What the worker fills has no lock: other methods join it before touching
 * that. Find stands apart and chooses the face from a configuration file or fontconfig.
 */
#include "engine/render/FontLibrary.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/render/SdlLibrary.h"
#include "engine/render/SdlSubsystems.h"
#include "engine/render/SystemFonts.h"
#include "engine/render/TtfLibrary.h"
#include "engine/resources/Resources.h"
#include "engine/text/Utf8.h"

namespace engine::render {

namespace {
// Both how many faces the worker opens and the most that faces_ holds; a fifth size reuses one of
// the four.
constexpr size_t kOpenFaces = 4;
constexpr size_t kMaxWidths = 8192;
constexpr int kAheadSize = 24;  // any size: the face is set to the size asked for
constexpr const char* kWarmUpText = "開始 Start 1";
constexpr size_t kMaxListedTexts = 64;
constexpr size_t kMaxListedBytes = 512;

// Each size goes through this before it becomes part of a key, so sizes 2 and 4 share one entry.
int ClampSize(int pixelSize) {
    return std::clamp(pixelSize, 4, 512);
}

// The size's raw bytes, then the text. The front has a fixed length, so users copy the size out
// with memcpy and find the text at `sizeof size`. The list file holds decimal numbers instead.
std::string TextKey(std::string_view text, int pixelSize) {
    std::string key(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
    return key += text;
}
}  // namespace

FontLibrary::FontLibrary(Face face) : face_(std::move(face)) {}

FontLibrary::~FontLibrary() {
    // First of all, because the worker uses this object's members.
    JoinAhead();
    DropAheadTexts();
    // Written only when something was drawn and the list differs, order included, from the one
    // read at the start; an unchanged start writes nothing.
    if (!textList_.empty() && !drawnTexts_.empty() && drawnTexts_ != listedTexts_) WriteTextList();
    if (faces_.empty() && ahead_.empty()) return;  // SDL_ttf may never have been opened
    // Once SDL_ttf has been shut down its fonts must no longer be closed.
    if (Ttf().WasInit() == 0) return;
    for (auto& face : faces_) Ttf().CloseFont(face.font);
    for (auto* font : ahead_) Ttf().CloseFont(font);
}

void FontLibrary::OpenFacesAhead(std::filesystem::path firstFrameTexts) {
    // Too late once Font has opened a face, and pointless without a font file. When the first call
    // is refused textList_ stays empty, which also turns off noting and writing texts.
    if (aheadWorker_.joinable() || !faces_.empty() || face_.file.empty()) return;
    textList_ = std::move(firstFrameTexts);
    if (!textList_.empty()) listedTexts_ = ReadTextList();
    // The worker also waits for SDL_ttf when it is still being opened; a failure to open it is
    // reported by the first Font().
    aheadWorker_ = std::thread([this] {
        if (!SdlSubsystems::EnsureText(aheadError_)) return;
        while (ahead_.size() < kOpenFaces) {
            TTF_Font* font = OpenAtSize(kAheadSize, aheadError_);
            if (!font) break;
            // Shaping once makes the shaper read the face's layout tables and plan its shaping,
            // work the first frame's texts would otherwise wait for; the plans do not depend on size.
            int w = 0, h = 0;
            Ttf().SizeUTF8(font, kWarmUpText, &w, &h);
            ahead_.push_back(font);
        }
        // The faces are this worker's until it is joined: one of them rasterises the listed texts.
        if (ahead_.empty()) return;
        TTF_Font* font = ahead_.front();
        for (const std::string& key : listedTexts_) {
            int size = 0;
            std::memcpy(&size, key.data(), sizeof size);
            if (Ttf().SetFontSize(font, size) != 0) break;
            if (SDL_Surface* surface =
                    Ttf().RenderUTF8_Blended(font, key.c_str() + sizeof size, SDL_Color{255, 255, 255, 255}))
                aheadTexts_.emplace(key, surface);
        }
        // Font takes a face from ahead_ at kAheadSize without setting it again, so the one resized
        // for the texts is set back, or given up when that fails.
        if (!listedTexts_.empty() && Ttf().SetFontSize(font, kAheadSize) != 0) {
            Ttf().CloseFont(font);
            ahead_.erase(ahead_.begin());
        }
    });
}

// Passes ownership to the caller, who has to free the surface: its entry is removed, so a second
// request for the same text answers null.
SDL_Surface* FontLibrary::TakeAheadText(std::string_view text, int pixelSize) {
    if (!firstFrame_) return nullptr;
    // Waits for the worker to finish altogether, even if this text is ready, since the map cannot
    // be read while it is being filled.
    JoinAhead();
    auto it = aheadTexts_.find(TextKey(text, ClampSize(pixelSize)));
    if (it == aheadTexts_.end()) return nullptr;
    SDL_Surface* surface = it->second;
    aheadTexts_.erase(it);
    return surface;
}

// Takes only what ReadTextList will accept again: no line breaks, which would split an entry,
// nothing empty, and the same length limit.
void FontLibrary::NoteFirstFrameText(std::string_view text, int pixelSize) {
    if (textList_.empty() || !firstFrame_ || drawnTexts_.size() >= kMaxListedTexts || text.empty() ||
        text.size() > kMaxListedBytes || text.find_first_of("\r\n") != std::string_view::npos)
        return;
    std::string key = TextKey(text, ClampSize(pixelSize));
    if (std::find(drawnTexts_.begin(), drawnTexts_.end(), key) == drawnTexts_.end())
        drawnTexts_.push_back(std::move(key));
}

// Frees the surfaces that no text asked for, such as those of a screen that has changed since the
// list was written. TakeAheadText and NoteFirstFrameText do nothing from here on.
void FontLibrary::EndFirstFrame() {
    if (!firstFrame_) return;
    firstFrame_ = false;
    JoinAhead();
    DropAheadTexts();
}

void FontLibrary::DropAheadTexts() {
    for (auto& [key, surface] : aheadTexts_) Sdl().FreeSurface(surface);
    aheadTexts_.clear();
}

// One line a text: "SIZE TEXT" (UTF-8, no line breaks). A line that is not is reported and skipped.
std::vector<std::string> FontLibrary::ReadTextList() const {
    std::vector<std::string> keys;
    std::error_code ec;
    // No list yet, as on a first run, is normal and not logged.
    if (!std::filesystem::is_regular_file(textList_, ec)) return keys;
    auto text = engine::ReadFile(textList_);
    if (!text) return keys;
    std::istringstream lines(*text);
    std::string line;
    for (int number = 1; std::getline(lines, line) && keys.size() < kMaxListedTexts; ++number) {
        // Only the first space divides the line, so the text may contain more.
        const size_t space = line.find(' ');
        int size = 0;
        const std::string_view body =
            space == std::string::npos ? std::string_view() : std::string_view(line).substr(space + 1);
        try {
            size_t used = 0;
            size = space == std::string::npos ? 0 : std::stoi(line.substr(0, space), &used);
            // The number must reach right up to the space: "24px Hi" reads as 24 with `used` 2,
            // but the space is at 4, so it is refused.
            if (used != space) size = 0;
        } catch (const std::exception&) {
            size = 0;
        }
        // A size of 0 marks a bad number and fails here because ClampSize(0) is 4; anything else
        // outside 4..512 fails the same way.
        if (size != ClampSize(size) || body.empty() || body.size() > kMaxListedBytes ||
            body.find('\r') != std::string_view::npos || !engine::text::IsValidUtf8(body)) {
            engine::Log::Error("fonts: {} line {}: not \"SIZE TEXT\"; skipped", textList_.string(), number);
            continue;
        }
        keys.push_back(TextKey(body, size));
    }
    return keys;
}

void FontLibrary::WriteTextList() const {
    std::string out;
    for (const std::string& key : drawnTexts_) {
        int size = 0;
        std::memcpy(&size, key.data(), sizeof size);
        out += fmt::format("{} {}\n", size, std::string_view(key).substr(sizeof size));
    }
    std::error_code ec;
    std::filesystem::create_directories(textList_.parent_path(), ec);
    // Written beside the list and renamed over it, so a reader finds either the old list or the
    // complete new one. The process id keeps two running games out of each other's temporary file.
    const std::filesystem::path temp = textList_.string() + fmt::format(".{}.tmp", ::getpid());
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << out;
    // Closed before the check, since a failed write of buffered data may show only now.
    file.close();
    if (file) std::filesystem::rename(temp, textList_, ec);
    if (!file || ec) {
        engine::Log::Error("fonts: cannot write {}{}", textList_.string(),
                           ec ? ": " + ec.message() : std::string());
        std::filesystem::remove(temp, ec);
    }
}

void FontLibrary::JoinAhead() {
    if (aheadWorker_.joinable()) aheadWorker_.join();
}

// Called from both the worker and Font, so it reads only face_ and reports through the caller's
// `error`.
TTF_Font* FontLibrary::OpenAtSize(int pixelSize, std::string& error) const {
    TTF_Font* font = Ttf().OpenFontIndex(face_.file.c_str(), pixelSize, face_.faceIndex);
    if (!font) {
        error = Ttf().GetError();
        return nullptr;
    }
    Ttf().SetFontHinting(font, TTF_HINTING_LIGHT);
    return font;
}

namespace {
// The face a configuration file names; nothing (logged) when the file is missing or bad.
std::optional<FontLibrary::Face> ConfiguredFace(const std::filesystem::path& configFile) {
    std::error_code ec;
    if (!std::filesystem::exists(configFile, ec)) {
        engine::Log::Info("fonts: no {}; asking fontconfig", configFile.string());
        return std::nullopt;
    }
    auto text = engine::ReadFile(configFile);
    if (!text) {
        engine::Log::Error("fonts: {} cannot be read; asking fontconfig", configFile.string());
        return std::nullopt;
    }
    engine::json::ParseError error;
    auto root = engine::json::Parse(*text, &error);
    auto entry = root ? root->Get("default") : nullptr;
    if (!entry || !entry->IsObject() || entry->Get("file")->Value().empty()) {
        engine::Log::Error("fonts: {}: {}; asking fontconfig", configFile.string(),
                           root ? "needs \"default\": {\"file\": ..., \"faceIndex\": n}" : error.ToString());
        return std::nullopt;
    }
    FontLibrary::Face face;
    face.file = entry->Get("file")->Value();
    // A relative name counts from the configuration file's directory, not from the working
    // directory.
    if (face.file.is_relative()) face.file = configFile.parent_path() / face.file;
    const std::string index = entry->Get("faceIndex")->Value();
    face.faceIndex = index.empty() ? 0 : std::strtol(index.c_str(), nullptr, 10);
    return face;
}
}  // namespace

// A configured face is used only if its file exists; ConfiguredFace does not check that. `error`
// is set only when nothing is returned.
std::optional<FontLibrary::Face> FontLibrary::Find(const std::filesystem::path& configFile,
                                                   std::string& error,
                                                   const std::vector<std::filesystem::path>& fontDirs) {
    if (auto face = ConfiguredFace(configFile)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(face->file, ec)) return face;
        engine::Log::Info("fonts: {} (named in {}) is not installed; asking fontconfig", face->file.string(),
                          configFile.string());
    }
    std::string reason;
    auto face = SystemFonts::ForLanguage("zh-tw", reason, fontDirs);
    // A reason means fontconfig could not be asked; no face and no reason means it was asked and
    // knew none. The two need different advice.
    if (!face && !reason.empty()) {
        error = "no font to draw text with: " + configFile.string() +
                " names none that is installed, and fontconfig cannot be asked (" + reason + ")";
        return std::nullopt;
    }
    if (!face) {
        error =
            "no installed font covers Traditional Chinese: install fonts-noto-cjk, or name a font file in " +
            configFile.string();
        return std::nullopt;
    }
    engine::Log::Info("fonts: fontconfig's font for Traditional Chinese: {} face {}", face->file.string(),
                      face->faceIndex);
    return face;
}

// The font stays the library's and should not be kept: once four are open, a request for another
// size may resize the very one returned earlier.
TTF_Font* FontLibrary::Font(int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    for (auto& face : faces_)
        if (face.size == pixelSize) {
            face.lastUse = ++uses_;
            return face.font;
        }
    // After one failed opening no further one is tried, so the error is logged once and not for
    // each text drawn. Sizes already open are still served above.
    if (failed_) return nullptr;
    if (faces_.size() >= kOpenFaces) {
        // Set the least recently used face to the new size.
        auto& face = *std::min_element(faces_.begin(), faces_.end(),
                                       [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        if (Ttf().SetFontSize(face.font, pixelSize) == 0) {
            face.size = pixelSize;
            face.lastUse = ++uses_;
            return face.font;
        }
        engine::Log::Error("fonts: cannot set {} face {} to {} px: {}", face_.file.string(), face_.faceIndex,
                           pixelSize, Ttf().GetError());
        return nullptr;
    }
    // From here ahead_ and aheadError_ belong to this thread. An empty ahead_ means that there was
    // no worker, that it failed or that its faces are used up; then a face is opened here.
    JoinAhead();
    std::string error = aheadError_;
    TTF_Font* font = nullptr;
    if (!ahead_.empty()) {
        font = ahead_.back();
        ahead_.pop_back();
        if (pixelSize != kAheadSize && Ttf().SetFontSize(font, pixelSize) != 0) {
            error = Ttf().GetError();
            Ttf().CloseFont(font);
            font = nullptr;
        }
    } else if (SdlSubsystems::EnsureText(error)) {
        font = OpenAtSize(pixelSize, error);
    }
    if (!font) {
        failed_ = true;
        engine::Log::Error("fonts: cannot open {} face {}: {}", face_.file.string(), face_.faceIndex, error);
        return nullptr;
    }
    faces_.push_back({font, pixelSize, ++uses_});
    return font;
}

float FontLibrary::Width(std::string_view text, int pixelSize) {
    if (text.empty()) return 0;
    pixelSize = ClampSize(pixelSize);
    // A member, so its buffer is reused between calls. It also gives SizeUTF8 the terminating null
    // that a string_view need not have.
    widthKey_.assign(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
    widthKey_ += text;
    if (auto it = widths_.find(widthKey_); it != widths_.end()) return it->second;
    TTF_Font* font = Font(pixelSize);
    if (!font) return 0;
    int w = 0, h = 0;
    if (Ttf().SizeUTF8(font, widthKey_.c_str() + sizeof pixelSize, &w, &h) != 0) return 0;
    // Emptied whole when full, with no record of use; texts still in use are simply measured
    // again.
    if (widths_.size() >= kMaxWidths) widths_.clear();
    widths_.emplace(widthKey_, static_cast<float>(w));
    return static_cast<float>(w);
}

float FontLibrary::LineHeight(int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    if (auto it = lineSkips_.find(pixelSize); it != lineSkips_.end()) return static_cast<float>(it->second);
    TTF_Font* font = Font(pixelSize);
    // Without a font the pixel size stands in, so lines keep some height; it is not cached.
    if (!font) return static_cast<float>(pixelSize);
    return static_cast<float>(lineSkips_[pixelSize] = Ttf().FontLineSkip(font));
}

}  // namespace engine::render
