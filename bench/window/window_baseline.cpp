// The window's baseline: a bare process that opens SDL2's video, a window of the game's size
// with the same renderer, draws one line of Chinese text with the CJK font and presents it,
// writing the line bench_first_screen waits for. The least a game with a window and text does.
//
//   window_baseline FONT_FILE [FACE_INDEX]
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: window_baseline FONT_FILE [FACE_INDEX]\n", stderr);
        return 2;
    }
    const Uint64 start = SDL_GetPerformanceCounter();
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "window_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 432,
                                          768, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    TTF_Font* font = TTF_OpenFontIndex(argv[1], 32, argc > 2 ? std::atol(argv[2]) : 0);
    if (!renderer || !font) {
        std::fprintf(stderr, "window_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "陽光毒男在中環", {255, 255, 255, 255});
    SDL_Texture* texture = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
    SDL_SetRenderDrawColor(renderer, 20, 23, 28, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect box{40, 360, text ? text->w : 0, text ? text->h : 0};
    SDL_RenderCopy(renderer, texture, nullptr, &box);
    SDL_RenderPresent(renderer);
    std::fprintf(stderr, "First screen shown after %.1f ms\n",
                 static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                     static_cast<double>(SDL_GetPerformanceFrequency()));
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
