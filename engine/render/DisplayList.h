#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::render {

// One frame's drawing as a list of fills and texture copies, kept so the next
// frame repaints only where the two lists differ: a steady screen costs a walk
// of its tree and no pixels, a changing counter only its own box.
//
// A repaint is exact: inside a damaged rectangle every command that reaches it
// is drawn again in order over the background. Fills and 1:1 copies give the
// same pixels clipped or not; a scaled, turned or mirrored copy may not, so a
// damaged rectangle grows to hold every such copy it touches whole.
class DisplayList {
public:
    struct Command {
        SDL_Texture* texture = nullptr;  // nothing: a fill
        SDL_Rect source{};               // empty: the whole texture
        SDL_FRect target{};
        double degrees = 0;
        int flip = SDL_FLIP_NONE;
        SDL_Color color{255, 255, 255, 255};
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Rect clip{};  // the canvas part it may touch
        bool clipped = false;

        // Derived when added.
        SDL_Rect bounds{};  // every pixel it can change
        SDL_Rect covers{};  // pixels it certainly overwrites whole (opaque and unblended)
        bool exact = true;  // gives the same pixels under any clip
        bool Same(const Command& other) const;
    };

    void Clear() { commands_.clear(); }
    // Drops commands that can touch nothing.
    void Add(Command command);
    const std::vector<Command>& commands() const { return commands_; }

    // The canvas rectangles where drawing this list over `before`'s pixels would change
    // something: nothing when both lists draw the same.
    std::vector<SDL_Rect> Damage(const DisplayList& before, const SDL_Rect& canvas) const;
    // Index of the last command that overwrites all of `area` (earlier ones need not be drawn),
    // or nothing (-1): the background shows under the first.
    int CoveringCommand(const SDL_Rect& area) const;

    void swap(DisplayList& other) noexcept { commands_.swap(other.commands_); }

private:
    std::vector<Command> commands_;
};

}  // namespace engine::render
