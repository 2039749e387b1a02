// The program under a storm of resizes and repaint requests, and through a whole session for the memory checkers.
#include "running_program.h"

#include <thread>
#include <utility>

namespace plovantric {
namespace {

using std::chrono::milliseconds;

// Many requests in a burst, and the program's memory through them.
class Storm : public RunningProgram {};
// One whole session in a few steps, short enough to run under a memory checker.
class Session : public RunningProgram {};

// The program has caught up when it has drawn nothing for a spell. Bounded by
// time, not by attempts: a program that draws without pause returns each
// attempt at once, and a slow machine may need many spells to settle.
::testing::AssertionResult becomesQuiet(DamageWatch& damage)
{
    constexpr auto spell = milliseconds(300);
    const auto bound = responseTimeout() * 3;
    const auto started = std::chrono::steady_clock::now();
    do {
        if (damage.waitForReports(spell) == 0) {
            return ::testing::AssertionSuccess();
        }
    } while (std::chrono::steady_clock::now() - started < bound);
    const auto waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    return ::testing::AssertionFailure() << "the program kept drawing for " << inSeconds(waited) << ", never quiet for "
                                         << inSeconds(spell) << " (" << machineLoad() << ")";
}

TEST_F(Storm, SurvivesResizesAndRepaintRequestsInBursts)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(windowSize, windowSize));
    DamageWatch damage(display(), window);

    // Varied sizes from 1 x 1 up to what the screen holds at (100, 100),
    // from a fixed sequence so that a failure can be repeated.
    unsigned seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245U + 12345U;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(below));
    };
    for (int i = 0; i < 299; ++i) {
        resize(display(), window, 1 + next(1000), 1 + next(800));
    }
    // The last size is odd both ways, so that pixel centres fall exactly on
    // shape edges and the picture's tie rule is put to the test.
    const std::pair<int, int> last{555, 333};
    resize(display(), window, last.first, last.second);
    ASSERT_TRUE(waitForSize(display(), window, last.first, last.second, responseTimeout()));
    ASSERT_TRUE(becomesQuiet(damage));
    ASSERT_TRUE(program->running());

    const long residentBefore = program->residentKiB();
    for (int i = 0; i < 600; ++i) {
        requestRepaint(display(), window);
    }
    XSync(display(), False);
    EXPECT_GT(damage.waitForReports(responseTimeout()), 0)
        << "no repaint within " << inSeconds(responseTimeout()) << " of the burst (" << machineLoad() << ")";
    ASSERT_TRUE(becomesQuiet(damage));
    const long residentAfter = program->residentKiB();

    ASSERT_TRUE(program->running());
    EXPECT_LE(residentAfter - residentBefore, 2048)
        << "resident memory grew from " << residentBefore << " KiB to " << residentAfter << " KiB across the repaints";
    EXPECT_TRUE(showsScene(last.first, last.second));
    EXPECT_TRUE(printedNothing());
}

TEST_F(Session, RepaintsResizesAndEndsCleanlyWhenClosed)
{
    startAndFindWindow();
    ASSERT_TRUE(showsScene(windowSize, windowSize));
    DamageWatch damage(display(), window);
    for (int i = 0; i < 10; ++i) {
        requestRepaint(display(), window);
        ASSERT_GT(damage.waitForReports(responseTimeout()), 0)
            << "no repaint within " << inSeconds(responseTimeout()) << " of request " << i << " (" << machineLoad() << ")";
    }
    EXPECT_TRUE(showsSceneResizedTo(800, 400));
    EXPECT_TRUE(endsWithStatusZeroWhenClosed());
    EXPECT_TRUE(printedNothing());
}

} // namespace
} // namespace plovantric
