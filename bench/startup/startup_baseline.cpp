// The start-up baseline: a bare process that opens SDL2 and a CJK font and
// measures one line of Chinese text, the least a game with text can do.
//
//   startup_baseline FONT_FILE [FACE_INDEX]
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: startup_baseline FONT_FILE [FACE_INDEX]\n", stderr);
        return 2;
    }
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "startup_baseline: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFontIndex(argv[1], 32, argc > 2 ? std::atol(argv[2]) : 0);
    if (!font) {
        std::fprintf(stderr, "startup_baseline: %s\n", TTF_GetError());
        return 1;
    }
    int w = 0, h = 0;
    TTF_SizeUTF8(font, "陽光毒男在中環", &w, &h);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return w > 0 ? 0 : 1;
}
