// Runs the program on a private X server, saves its window as a PNG file and closes it.
#include "harness/command_line.h"
#include "harness/picture.h"
#include "harness/program_process.h"
#include "harness/program_window.h"
#include "harness/window.h"
#include "harness/x_server.h"

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    using namespace plovantric;
    std::string executable;
    std::string outputName;
    CommandLine commandLine("PROGRAM OUTPUT.png");
    commandLine.text("PROGRAM", executable);
    commandLine.text("OUTPUT.png", outputName);
    if (!commandLine.parse(argc, argv)) {
        return 2;
    }
    const std::filesystem::path output = std::filesystem::absolute(outputName);
    try {
        // The server's log and the program's output go beside the picture.
        const std::filesystem::path logs = output.string() + ".logs";
        std::filesystem::create_directories(logs);
        const XServer server((logs / "xvfb.log").string());
        ProgramProcess program(ProgramCommand{{}, executable, {}}, {}, server.displayName(), logs.string());
        // The first paint: the picture that the scene should show.
        const Picture expected = expectedScene(windowSize, windowSize, leftAndBottomEdges);
        const Picture shot =
            captureThenClose(server.display(), program, windowTitle, expected, windowWait, responseWait);
        if (!writePng(shot, output.string())) {
            std::cerr << "cannot write the window's picture into " << output.string() << "\n";
            return 1;
        }
        if (const ProbeResult probe = probePicture(shot, expected); !probe.ok) {
            std::cerr << "the window, saved in " << output.string()
                      << ", does not show the expected picture: " << probe.report << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    std::cout << output.string() << "\n";
    return 0;
}
