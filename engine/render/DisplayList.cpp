/*
 * Compares the drawing commands of two frames and finds the canvas rectangles to paint again. Add
 * fills in each command's derived fields and drops commands that touch nothing; Damage uses
 * `bounds` and `exact` to find and widen the changed areas, and CoveringCommand uses `covers` to
 * tell where drawing an area may start. Commands stay in drawing order, so later ones lie on top.
 * Rectangles are half-open: x + w is the first column outside.
 */
#include "engine/render/DisplayList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/SdlLibrary.h"

namespace engine::render {

namespace {
constexpr size_t kMaxDamage = 16;  // more rectangles than this merge into one

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// An empty rectangle adds nothing wherever it lies; otherwise the {0, 0, 0, 0} that Damage starts
// its sums from would stretch each of them to the origin.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return !Empty(Intersection(a, b));
}

bool Inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Integer box around a float box, one pixel to spare for how the renderer rounds.
SDL_Rect Around(float x0, float y0, float x1, float y1) {
    // Rounds outwards: 10.2 to 20.5 gives l = 9 and r = 22, a width of 13.
    const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
    const int r = static_cast<int>(std::ceil(x1)) + 1, b = static_cast<int>(std::ceil(y1)) + 1;
    return {l, t, r - l, b - t};
}

// Integer box inside a float box, one pixel to spare.
SDL_Rect Within(const SDL_FRect& f) {
    // Rounds inwards, so it never claims a pixel that is only partly covered: x = 10, w = 20 gives
    // 11 to 29. A box 2 pixels wide comes out empty.
    const int l = static_cast<int>(std::floor(f.x)) + 1, t = static_cast<int>(std::floor(f.y)) + 1;
    const int r = static_cast<int>(std::floor(f.x + f.w)) - 1,
              b = static_cast<int>(std::floor(f.y + f.h)) - 1;
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
}  // namespace

bool DisplayList::Command::Same(const Command& o) const {
    // Textures are compared by pointer and numbers exactly. The derived fields are left out
    // because they follow from these, and an unclipped command's unused clip does not count.
    return texture == o.texture && SameRect(source, o.source) && target.x == o.target.x &&
           target.y == o.target.y && target.w == o.target.w && target.h == o.target.h &&
           degrees == o.degrees && flip == o.flip && color.r == o.color.r && color.g == o.color.g &&
           color.b == o.color.b && color.a == o.color.a && blend == o.blend && clipped == o.clipped &&
           (!clipped || SameRect(clip, o.clip));
}

void DisplayList::Add(Command c) {
    const SDL_FRect& t = c.target;
    // A full turn counts as none: the remainder of 360 is 0, so such a command keeps the tighter
    // box below.
    const bool turned = std::fabs(std::remainder(c.degrees, 360.0)) > 1e-9;
    if (turned) {
        // The box of the turned rectangle about its centre.
        const double rad = c.degrees * std::numbers::pi / 180.0;
        // Half the width and height of the upright box around the turned one: a 100 × 20 target at
        // 90 degrees gives ex = 10 and ey = 50.
        const float ex =
            static_cast<float>(std::fabs(t.w * 0.5 * std::cos(rad)) + std::fabs(t.h * 0.5 * std::sin(rad)));
        const float ey =
            static_cast<float>(std::fabs(t.w * 0.5 * std::sin(rad)) + std::fabs(t.h * 0.5 * std::cos(rad)));
        const float cx = t.x + t.w * 0.5f, cy = t.y + t.h * 0.5f;
        c.bounds =
            Around(cx - ex - 2, cy - ey - 2, cx + ex + 2, cy + ey + 2);  // turned pixels spread a little
    } else {
        c.bounds = Around(t.x, t.y, t.x + t.w, t.y + t.h);
    }
    if (c.clipped) c.bounds = Intersection(c.bounds, c.clip);
    if (Empty(c.bounds)) return;

    c.exact = true;
    if (c.texture) {
        int tw = 0, th = 0;
        Sdl().QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
        // An empty source means the whole texture, so its real size is compared. A 64 × 64 texture
        // drawn at 64 × 64 is exact; at 32 × 32 it is scaled, and Damage will repaint it whole.
        const int sw = Empty(c.source) ? tw : c.source.w, sh = Empty(c.source) ? th : c.source.h;
        c.exact =
            !turned && c.flip == SDL_FLIP_NONE && sw == static_cast<int>(t.w) && sh == static_cast<int>(t.h);
    }
    // Left empty unless the command surely overwrites its pixels. Claiming too little only costs
    // extra drawing; claiming too much would skip commands that still show.
    c.covers = {};
    if (c.blend == SDL_BLENDMODE_NONE && !turned && c.flip == SDL_FLIP_NONE) {
        c.covers = Within(t);
        if (c.clipped) c.covers = Intersection(c.covers, c.clip);
    }
    commands_.push_back(c);
}

std::vector<SDL_Rect> DisplayList::Damage(const DisplayList& before, const SDL_Rect& canvas) const {
    const auto& now = commands_;
    const auto& old = before.commands_;
    // Equal commands at both ends are set aside: from A B C D to A X C D the prefix is 1 and the
    // suffix 2, leaving X against B.
    size_t prefix = 0;
    while (prefix < now.size() && prefix < old.size() && now[prefix].Same(old[prefix])) ++prefix;
    size_t suffix = 0;
    // Subtracting the prefix keeps a command from being counted at both ends: from A A to A the
    // prefix is 1 and the suffix must stay 0.
    while (suffix < now.size() - prefix && suffix < old.size() - prefix &&
           now[now.size() - 1 - suffix].Same(old[old.size() - 1 - suffix]))
        ++suffix;

    std::vector<SDL_Rect> damage;
    const size_t nowEnd = now.size() - suffix, oldEnd = old.size() - suffix;
    // Equal lists come here too, with nothing between prefix and suffix, and give no damage.
    if (nowEnd - prefix == oldEnd - prefix) {
        // The same number of commands changed in place (a counter, a moving bar): each pair apart.
        for (size_t i = prefix; i < nowEnd; ++i)
            if (!now[i].Same(old[i])) damage.push_back(Union(now[i].bounds, old[i].bounds));
    } else {
        // Commands were added or removed, so pairs no longer match up. One box holds the middle of
        // both lists: the old part to wipe, the new part to draw.
        SDL_Rect all{};
        for (size_t i = prefix; i < nowEnd; ++i) all = Union(all, now[i].bounds);
        for (size_t i = prefix; i < oldEnd; ++i) all = Union(all, old[i].bounds);
        damage.push_back(all);
    }

    // Grow each rectangle over the inexact copies it touches, merge overlapping ones, until stable.
    for (bool changed = true; changed;) {
        // A rectangle that grew may now touch another copy or rectangle, hence another pass. It
        // ends because rectangles only grow within the canvas or merge.
        changed = false;
        for (auto& d : damage) {
            d = Intersection(d, canvas);
            for (const auto& c : now)
                if (!c.exact && Overlap(c.bounds, d) && !Inside(Intersection(c.bounds, canvas), d)) {
                    d = Intersection(Union(d, c.bounds), canvas);
                    changed = true;
                }
        }
        for (size_t i = 0; i < damage.size(); ++i)
            for (size_t j = damage.size(); j-- > i + 1;)
                if (Overlap(damage[i], damage[j])) {
                    damage[i] = Union(damage[i], damage[j]);
                    // j runs downwards, so erasing does not shift the entries still to be visited.
                    damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                }
        if (damage.size() > kMaxDamage) {
            SDL_Rect all{};
            for (const auto& d : damage) all = Union(all, d);
            damage.assign(1, all);
            changed = true;
        }
    }
    // Damage wholly off the canvas was cut to nothing above.
    std::erase_if(damage, Empty);
    return damage;
}

// Searches from the top, so the most commands can be skipped. Empty `covers`, {0, 0, 0, 0}, cannot
// hold an area that has pixels.
int DisplayList::CoveringCommand(const SDL_Rect& area) const {
    for (size_t i = commands_.size(); i-- > 0;)
        if (Inside(area, commands_[i].covers)) return static_cast<int>(i);
    return -1;
}

}  // namespace engine::render
