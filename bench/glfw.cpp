// An alternative a user might pick: the same window and scene through GLFW 3, single-buffered, drawn on refresh only.
#include "same_scene.h"

#include "harness/program_window.h"

#include <GLFW/glfw3.h>

int main()
{
    if (glfwInit() == GLFW_FALSE) {
        return 1;
    }
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_FALSE);
    // Hidden until it is placed, as GLFW 3.3 has no hint for the position.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window =
        glfwCreateWindow(plovantric::windowSize, plovantric::windowSize, plovantric::windowTitle, nullptr, nullptr);
    if (window == nullptr) {
        return 1;
    }
    glfwSetWindowPos(window, plovantric::windowPlace, plovantric::windowPlace);
    glfwMakeContextCurrent(window);
    setTheSameView();
    glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { drawTheSameScene(); });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow*, int width, int height) { glViewport(0, 0, width, height); });
    glfwShowWindow(window);
    while (glfwWindowShouldClose(window) == GLFW_FALSE) {
        glfwWaitEvents();
    }
    glfwTerminate();
    return 0;
}
