// The program's window and picture, seen from another client of a private X server.
#include "running_program.h"

#include <thread>

namespace plovantric {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int sceneSize = 400;

TEST_F(RunningProgram, OpensOneWindowTitledPlovantricGlutOf400By400)
{
    startAndFindWindow();
    EXPECT_EQ(topLevelWindowsTitled(display(), "plovantricGlut").size(), 1U);
    const auto geometry = geometryOf(display(), window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 400);
    EXPECT_EQ(geometry->height, 400);
    EXPECT_TRUE(printedNothing());
}

// With no window manager to move it, the window is where the program asked.
TEST_F(RunningProgram, PlacesTheWindowAt100And100)
{
    startAndFindWindow();
    const auto geometry = geometryOf(display(), window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 100);
    EXPECT_EQ(geometry->y, 100);
}

TEST_F(RunningProgram, DrawsThroughASingleBufferedRgbaVisual)
{
    startAndFindWindow();
    const auto visual = visualKindOf(display(), window);
    ASSERT_TRUE(visual) << "the window's visual has no GL configuration";
    EXPECT_TRUE(visual->rgba);
    EXPECT_FALSE(visual->doubleBuffered);
}

TEST_F(RunningProgram, ShowsTwoWhiteShapesOnBlack)
{
    startAndFindWindow();
    EXPECT_TRUE(showsScene(sceneSize, sceneSize));
    const auto picture = capture(display(), window);
    ASSERT_TRUE(picture);
    // The upright rectangle, and the black gap between it and the tilted one.
    EXPECT_TRUE(passes(probeRegion(*picture, {120, 160, 70, 40}, white)));
    EXPECT_TRUE(passes(probeRegion(*picture, {190, 160, 10, 40}, black)));
    EXPECT_TRUE(printedNothing());
}

TEST_F(RunningProgram, StretchesThePictureWithTheWindow)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(sceneSize, sceneSize));
    resize(display(), window, 800, 400);
    ASSERT_TRUE(waitForSize(display(), window, 800, 400, responseTimeout()));
    EXPECT_TRUE(showsScene(800, 400));
    const auto picture = capture(display(), window);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(passes(probeRegion(*picture, {240, 160, 140, 40}, white)));
}

TEST_F(RunningProgram, RepaintsThePictureWhenUncovered)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(sceneSize, sceneSize));
    const Rgb red{255, 0, 0};
    // Cover and uncover the window while the program is stopped: the server
    // keeps nothing of the window (its background is None), so the cover's
    // red stays on the screen until the program paints again.
    program->pause();
    {
        const CoveringWindow cover(display(), window, red);
    }
    const auto uncovered = capture(display(), window);
    ASSERT_TRUE(uncovered);
    const ProbeResult coverLeft = probeRegion(*uncovered, {0, 0, sceneSize, sceneSize}, red);
    program->resume();
    ASSERT_TRUE(passes(coverLeft)) << "the server restored the window by itself, so this test proves nothing";
    EXPECT_TRUE(showsScene(sceneSize, sceneSize));
}

TEST_F(RunningProgram, IsStaticAndIdleWhenLeftAlone)
{
    startAndFindWindow();
    DamageWatch damage(display(), window);
    ASSERT_TRUE(showsScene(sceneSize, sceneSize));
    // Let any first paints that raced the watch arrive, then start counting.
    std::this_thread::sleep_for(milliseconds(500));
    damage.takeReports();
    const long ticksBefore = program->processorTicks();
    std::this_thread::sleep_for(seconds(2));
    EXPECT_EQ(damage.takeReports(), 0) << "the program drew while nothing asked it to";
    // A program that waits for events uses no processor time at all; allow
    // one clock tick for the read of its own statistics landing on an edge.
    EXPECT_LE(program->processorTicks() - ticksBefore, 1);
}

TEST_F(RunningProgram, EndsWithStatusZeroWhenClosedByTheWindowManager)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(sceneSize, sceneSize));
    sendCloseRequest(display(), window);
    const auto status = program->waitForExit(responseTimeout());
    ASSERT_TRUE(status) << "still running after the close request";
    EXPECT_TRUE(status->exited && status->code == 0) << describe(*status);
    EXPECT_TRUE(topLevelWindowsTitled(display(), "plovantricGlut").empty());
    EXPECT_TRUE(printedNothing());
}

TEST_F(RunningProgram, EndsWithTheToolkitsErrorWhenNoDisplayCanBeReached)
{
    start({}, false);
    const auto status = program->waitForExit(responseTimeout());
    ASSERT_TRUE(status) << "still running with no display";
    EXPECT_TRUE(status->exited && status->code != 0) << describe(*status);
    EXPECT_NE(program->standardError().find("failed to open display"), std::string::npos)
        << "standard error: " << program->standardError();
}

} // namespace
} // namespace plovantric
