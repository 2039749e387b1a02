// An alternative a user might pick: the same window and scene through SDL2, single-buffered, drawn on exposure only.
#include "same_scene.h"

#include "harness/program_window.h"

#include <SDL.h>

// Creates a window and GL context, then blocks in SDL's event queue, drawing on exposure and
// resetting the viewport on a size change. Closing the only window arrives as SDL_QUIT; a failed
// set-up returns 1.
int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    // Must come before the window is created, because SDL chooses the window's pixel format from
    // these attributes.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
    SDL_Window* window = SDL_CreateWindow(plovantric::windowTitle, plovantric::windowPlace, plovantric::windowPlace,
                                          plovantric::windowSize, plovantric::windowSize, SDL_WINDOW_OPENGL);
    if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) {
        return 1;
    }
    setTheSameView();
    // SDL_WaitEvent returns 0 on an error, which also ends the loop.
    for (SDL_Event event; SDL_WaitEvent(&event) != 0;) {
        if (event.type == SDL_QUIT) {
            break;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            drawTheSameScene();
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            glViewport(0, 0, event.window.data1, event.window.data2);
        }
    }
    SDL_Quit();
    return 0;
}
