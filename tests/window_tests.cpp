// The program's window and picture, seen from another client of a private X server.
#include "running_program.h"

#include "harness/dirty_buffer.h"

#include <thread>

namespace plovantric {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// What holds for every build, the Windows one under Wine included.
class EveryBuild : public RunningProgram {};
// What only the Linux build can show: the X window itself and the X display.
class LinuxBuild : public RunningProgram {};

TEST_F(EveryBuild, OpensOneWindowTitledPlovantricGlutOf400By400)
{
    startAndFindWindow();
    EXPECT_EQ(topLevelWindowsTitled(display(), windowTitle).size(), 1U);
    const auto geometry = geometryOf(display(), window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, windowSize);
    EXPECT_EQ(geometry->height, windowSize);
    EXPECT_TRUE(printedNothing());
}

TEST_F(EveryBuild, ShowsTwoWhiteShapesOnBlack)
{
    startAndFindWindow();
    EXPECT_TRUE(showsScene(windowSize, windowSize));
    const auto picture = capture(display(), window);
    ASSERT_TRUE(picture);
    // The upright rectangle, and the black gap between it and the tilted one.
    EXPECT_TRUE(passes(probeRegion(*picture, {120, 160, 70, 40}, white)));
    EXPECT_TRUE(passes(probeRegion(*picture, {190, 160, 10, 40}, black)));
    EXPECT_TRUE(printedNothing());
}

TEST_F(EveryBuild, StretchesThePictureWithTheWindow)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(windowSize, windowSize));
    ASSERT_TRUE(showsSceneResizedTo(800, 400));
    const auto picture = capture(display(), window);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(passes(probeRegion(*picture, {240, 160, 140, 40}, white)));
}

TEST_F(EveryBuild, RepaintsThePictureWhenUncovered)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(windowSize, windowSize));
    const Rgb red{255, 0, 0};
    // Cover and uncover the window while the program is stopped: the server
    // keeps nothing of the window (its background is None), so the cover's
    // red stays on the screen until the program paints again.
    ASSERT_TRUE(program->pause(responseTimeout()))
        << "the program did not stop within " << inSeconds(responseTimeout()) << " of the signal (" << machineLoad() << ")";
    {
        const CoveringWindow cover(display(), window, red);
    }
    const auto uncovered = capture(display(), window);
    program->resume();
    ASSERT_TRUE(uncovered);
    ASSERT_TRUE(passes(probeRegion(*uncovered, {0, 0, windowSize, windowSize}, red)))
        << "the server restored the window by itself, so this test proves nothing";
    EXPECT_TRUE(showsScene(windowSize, windowSize));
}

TEST_F(EveryBuild, IsStaticAndIdleWhenLeftAlone)
{
    startAndFindWindow();
    DamageWatch damage(display(), window);
    ASSERT_TRUE(showsScene(windowSize, windowSize));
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

TEST_F(EveryBuild, EndsWithStatusZeroWhenClosedByTheWindowManager)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(windowSize, windowSize));
    EXPECT_TRUE(endsWithStatusZeroWhenClosed());
    EXPECT_TRUE(topLevelWindowsTitled(display(), windowTitle).empty());
    EXPECT_TRUE(printedNothing());
}

// With no window manager to move it, the window is where the program asked.
TEST_F(LinuxBuild, PlacesTheWindowAt100And100)
{
    startAndFindWindow();
    const auto geometry = geometryOf(display(), window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, windowPlace);
    EXPECT_EQ(geometry->y, windowPlace);
}

TEST_F(LinuxBuild, DrawsThroughASingleBufferedRgbaVisual)
{
    startAndFindWindow();
    const auto visual = visualKindOf(display(), window);
    ASSERT_TRUE(visual) << "the window's visual has no GL configuration";
    EXPECT_TRUE(visual->rgba);
    EXPECT_FALSE(visual->doubleBuffered);
}

// Another renderer decides centres on the tilted shape's edges the other
// way; the expected picture follows it through its tie rule.
TEST_F(LinuxBuild, ShowsTheSceneUnderSoftpipeWithItsOwnTieRule)
{
    startAndFindWindow({}, {"GALLIUM_DRIVER=softpipe"});
    ASSERT_TRUE(showsScene(windowSize, windowSize, rightAndTopEdges));
    const auto picture = capture(display(), window);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(probePicture(*picture, expectedScene(windowSize, windowSize, leftAndBottomEdges)).ok)
        << "softpipe decided the edges' centres as llvmpipe does, so the rule was not put to the test";
}

// Mesa's software buffer is black at first and after each resize, as the
// scene's background is: only a buffer dirtied before each paint (by the
// preloaded plovantricDirtyBuffer) shows that the picture does not depend on
// what the buffer held, that is, that the program clears before it draws.
TEST_F(LinuxBuild, ShowsTheSceneWhateverTheBufferHeldBeforeEachPaint)
{
    // LD_PRELOAD splits its list at spaces, which a build path may hold: the
    // library goes by its name, found through LD_LIBRARY_PATH.
    startAndFindWindow({}, {"LD_PRELOAD=" + settings().dirtyBufferName, "LD_LIBRARY_PATH=" + settings().dirtyBufferDir});
    const std::string notCleared =
        std::string("where the picture shows ") + dirtyColourName +
        ", the colour that the buffer held before the paint, the program drew without clearing";
    // The library's report of what the buffer held before every paint so far:
    // another colour (such as the scene's black) means that this test proves
    // nothing.
    const auto heldTheDirtyColour = [this] {
        const std::string expected = dirtyBufferReport(dirtyColourName);
        if (program->standardError() == expected) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the buffer did not hold " << dirtyColourName
                                             << " before each paint, so this test proves nothing: standard error was \""
                                             << program->standardError() << "\", not \"" << expected << "\"";
    };
    EXPECT_TRUE(showsScene(windowSize, windowSize)) << notCleared;
    ASSERT_TRUE(heldTheDirtyColour());
    EXPECT_TRUE(showsSceneResizedTo(800, 400)) << notCleared;
    EXPECT_TRUE(heldTheDirtyColour()) << "(after the resize)";
}

TEST_F(LinuxBuild, EndsWithTheToolkitsErrorWhenNoDisplayCanBeReached)
{
    startWithoutDisplay();
    const auto status = program->waitForExit(responseTimeout());
    ASSERT_TRUE(status) << "still running with no display";
    EXPECT_TRUE(status->exited && status->code != 0) << describe(*status);
    EXPECT_NE(program->standardError().find("failed to open display"), std::string::npos)
        << "standard error: " << program->standardError();
}

} // namespace
} // namespace plovantric
