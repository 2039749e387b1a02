// The web page in a real browser: its title and canvas, its exact picture (reshaped, at device pixels, after a lost
// context, from file://, back from the back/forward cache, printed, on a phone, in forced colours, under a site's
// policy), its name for a screen reader, idle and deaf to input, silent, and saying so on the page when it cannot
// run.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { describe, it: test } = require('node:test');
const { setTimeout: delay } = require('node:timers/promises');
const { scaled, usableProcessors } = require('../../harness/web/machine');
const { PageSession } = require('../../harness/web/page_session');
const { checkPicture } = require('../../harness/web/picture_check');
const { title, windowSize: size, pictureLabel: pictureName } = require('../../harness/web/program');

function setting(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set (ctest sets it; see tests/CMakeLists.txt)`);
  }
  return value;
}

const engine = setting('PLOVANTRIC_BROWSER');
const pageFolder = setting('PLOVANTRIC_WEB_PAGE');
const checker = setting('PLOVANTRIC_CHECK_PICTURE');
const artifacts = setting('PLOVANTRIC_ARTIFACTS');
// The folder that the server serves, when the page is a sub-folder of it.
const site = process.env.PLOVANTRIC_WEB_SITE || pageFolder;
const trouble = /^plovantricGlut could not start: .+ serve its folder \(python3 -m http\.server\)/;
// The policy the page needs, as its build writes it beside the page for a site to send.
const policyFile = path.join(pageFolder, 'content-security-policy.txt');
const policyHeader = /^Content-Security-Policy: (.+)\n$/.exec(fs.readFileSync(policyFile, 'utf8'));
if (!policyHeader) {
  throw new Error(`${policyFile} holds no one line "Content-Security-Policy: ..."`);
}
const pagePolicy = policyHeader[1];

fs.rmSync(artifacts, { recursive: true, force: true });
fs.mkdirSync(artifacts, { recursive: true });

// Runs a test's body on its own page session, always closed afterwards.
async function withPage(folder, body, options = {}) {
  const session = await PageSession.open(engine, folder, { servedFrom: folder === pageFolder ? site : folder, ...options });
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

// The canvas shows the scene at that size in device pixels; the capture stays in artifacts/.
async function showsScene(session, width, height, name) {
  const shot = path.join(artifacts, `${name}-${width}x${height}.png`);
  const { ok, report } = await session.canvasShowsScene(checker, width, height, shot);
  return ok ? '' : `${report}; the expected picture is beside it`;
}

// What the page logged, threw and failed to fetch, as a list.
async function noisesOf(session) {
  return [
    ...(await session.consoleMessages()).map((message) => `console ${message.type}: ${message.text}`),
    ...(await session.pageErrors()).map((error) => `page error: ${error}`),
    ...(await session.failedRequests()).map((request) => `failed request: ${request}`),
  ];
}

// Everything that can be wrong with a page that has loaded, as a list.
async function problemsOf(session, name) {
  const problems = [];
  try {
    await session.waitForFirstPaint();
    const picture = await showsScene(session, size, size, name);
    if (picture) {
      problems.push(picture);
    }
  } catch (error) {
    problems.push(error.message);
  }
  return [...problems, ...(await noisesOf(session))];
}

// A copy of the page (its one file) broken in one way.
function brokenPage(name, breakPage) {
  const folder = path.join(artifacts, `page-${name}`);
  fs.mkdirSync(folder, { recursive: true });
  const page = fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8');
  fs.writeFileSync(path.join(folder, 'index.html'), breakPage(page));
  return folder;
}

// The page without its program's script, as when it never arrives: the last script in it.
function withoutProgram(page) {
  const start = page.lastIndexOf('<script>');
  assert.ok(start > 0, 'the page holds no script');
  return page.slice(0, start) + page.slice(page.indexOf('</script>', start) + '</script>'.length);
}

// The program's script, the last in the page, with a character that is no JavaScript where it starts, as a damaged
// copy of the page could have.
function corruptProgram(page) {
  const tag = page.lastIndexOf('<script>');
  assert.ok(tag >= 0, 'the page holds no script');
  const start = tag + '<script>'.length;
  return page.slice(0, start) + '@' + page.slice(start);
}

// The fragment shader names a variable that it does not declare.
function breakShader(page) {
  const colour = 'gl_FragColor = color';
  assert.ok(page.includes(colour), 'the page holds no fragment shader');
  return page.replace(colour, 'gl_FragColor = colour');
}

// Two browsers at a time for each processor this process may use, and at most eight: more only wait for the
// processor and time out starting (ctest counts a page suite as four processors' work: see
// cmake/PlovantricTesting.cmake). Each test has a bound of its own, from when it starts rather than while it waits
// its turn, so that a slow one is named.
const pagesAtOnce = Math.min(8, 2 * usableProcessors());
const testBoundMs = scaled(180000);
function it(name, options, body) {
  return typeof options === 'function' ? test(name, { timeout: testBoundMs }, options)
    : test(name, { timeout: testBoundMs, ...options }, body);
}

describe(`the page in ${engine}, ${pagesAtOnce} pages at a time`, { concurrency: pagesAtOnce }, () => {
  it(`is titled "${title}" and shows one ${size} x ${size} canvas and nothing else`, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      assert.equal(await session.title(), title);
      assert.deepEqual(await session.canvases(), [{ width: size, height: size, shownWidth: size, shownHeight: size }]);
      assert.equal(await session.text(), '', 'the page shows text');
    }));

  it('shows two white shapes on black, exactly, and logs nothing', () =>
    withPage(pageFolder, async (session) => {
      assert.deepEqual(await problemsOf(session, 'scene'), []);
    }));

  it('shows the same opened from its file, with no server', () =>
    withPage(pageFolder, async (session) => {
      assert.deepEqual(await problemsOf(session, 'file'), []);
    }, { fromFile: true }));

  it('stretches the picture when the toolkit reshapes the canvas to 800 x 400', () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.reshape(800, 400);
      assert.equal(await showsScene(session, 800, 400, 'reshaped'), '');
    }));

  it('ignores reshapes to sizes of 0 or less', () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      for (const [width, height] of [[0, 0], [0, 300], [-5, 300], [300, -1]]) {
        await session.askReshape(width, height);
      }
      assert.deepEqual(await session.canvases(), [{ width: size, height: size, shownWidth: size, shownHeight: size }]);
      assert.equal(await showsScene(session, size, size, 'reshaped-to-nothing'), '');
      assert.deepEqual(await noisesOf(session), []);
    }));

  for (const [width, height] of [[100000, 400], [400, 100000]]) {
    it(`caps a reshape to ${width} x ${height}, past the largest drawing buffer, the picture exact at the size it has`,
      (t) => withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        await session.reshape(width, height);
        const [canvas] = await session.canvases();
        assert.ok(canvas.width * canvas.height < width * height && canvas.width > 0 && canvas.height > 0,
          `the canvas is ${canvas.width} x ${canvas.height}`);
        assert.deepEqual([canvas.shownWidth, canvas.shownHeight], [canvas.width, canvas.height]);
        assert.equal(await session.evaluate(() => {
          const gl = document.querySelector('canvas').getContext('webgl');
          return `${gl.drawingBufferWidth} x ${gl.drawingBufferHeight}`;
        }), `${canvas.width} x ${canvas.height}`, 'the drawing buffer is smaller than the canvas');
        const inexact = height > width && PageSession.limitOf(engine, 'exactTallPicture');
        const offScreen = PageSession.limitOf(engine, 'canvasLargerThanTheScreen');
        const name = `capped-${width}x${height}`;
        if (inexact) {
          t.diagnostic(`the picture is not compared: ${inexact}`);
        } else if (offScreen) {
          t.diagnostic(`the drawing buffer is compared, not the screen: ${offScreen}`);
          const { ok, report } = await session.bufferShowsScene(checker, canvas.width, canvas.height,
            path.join(artifacts, `${name}-buffer.png`));
          assert.ok(ok, report);
        } else {
          assert.equal(await showsScene(session, canvas.width, canvas.height, name), '');
        }
      }));
  }

  for (const ratio of [2, 1.5]) {
    it(`draws at device pixels at devicePixelRatio ${ratio}, also after a reshape, in the same CSS box`,
      { skip: Number.isInteger(ratio) ? false : PageSession.limitOf(engine, 'fractionalPixelRatio') }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        const device = size * ratio;
        assert.deepEqual(await session.canvases(),
          [{ width: device, height: device, shownWidth: size, shownHeight: size }]);
        assert.equal(await showsScene(session, device, device, `ratio-${ratio}`), '');
        await session.reshape(800, 400);
        assert.equal(await showsScene(session, 800 * ratio, 400 * ratio, `ratio-${ratio}-reshaped`), '');
        assert.deepEqual(await noisesOf(session), []);
      }, { devicePixelRatio: ratio }));
  }

  it('redraws at device pixels when the browser zooms to 200 % and back to 100 %',
    { skip: PageSession.limitOf(engine, 'zoom') }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      for (const ratio of [2, 1]) {
        await session.zoom(ratio);
        const device = size * ratio;
        assert.deepEqual(await session.canvases(),
          [{ width: device, height: device, shownWidth: size, shownHeight: size }], `at ${ratio * 100} %`);
        assert.equal(await showsScene(session, device, device, `zoomed-${ratio * 100}`), '');
      }
    }));

  it('shows the picture exactly again after Back and Forward through the back/forward cache, silently', (t) =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      const offScreen = PageSession.limitOf(engine, 'screenAfterHistory');
      const address = await session.evaluate(() => window.location.href);
      for (const [restores, away] of [[1, 'away'], [2, 'forward']]) {
        const beforeAway = await session.watch();
        await session.navigate(away, 'about:blank');
        await session.navigate('back', address);
        assert.equal((await session.watch()).restores, restores, 'the page was loaded again, not restored from the cache');
        if (offScreen) {
          // The kept buffer holds the picture whether or not the page drew again, so the redraw is asked for too.
          await session.waitForDrawAfter(beforeAway, `restore ${restores}`);
          const { ok, report } = await session.bufferShowsScene(checker, size, size,
            path.join(artifacts, `restored-${restores}-buffer.png`));
          assert.ok(ok, report);
        } else {
          assert.equal(await showsScene(session, size, size, `restored-${restores}`), '');
        }
      }
      if (offScreen) {
        t.diagnostic(`the drawing buffer is compared, not the screen: ${offScreen}`);
      }
      const browsersOwn = PageSession.limitOf(engine, 'quietHistory');
      if (browsersOwn) {
        t.diagnostic(`a failed /favicon.ico is not counted: ${browsersOwn}`);
      }
      const noises = await noisesOf(session);
      assert.deepEqual(browsersOwn ? noises.filter((noise) => !/\/favicon\.ico: /.test(noise)) : noises, []);
    }));

  it('prints the picture exactly', { skip: PageSession.limitOf(engine, 'print') }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      const pictures = await session.printedPictures(path.join(artifacts, 'printed.pdf'));
      assert.equal(pictures.length, 1, `the printed page holds ${pictures.length} pictures`);
      const { ok, report } = await checkPicture(checker, pictures[0], size, size, session.ties,
        pictures[0].replace(/\.png$/, '-expected.png'));
      assert.ok(ok, report);
    }));

  it(`names the picture for a screen reader: "${pictureName}"`, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      assert.ok(await session.hasAccessible('canvas', 'image', pictureName), 'the canvas has no such role and name');
    }));

  // Each: the screen's width and height in CSS pixels, and its device pixel ratio.
  const phones = [[320, 568, 2], [320, 568, 3], [568, 320, 2]];
  for (const [width, height, ratio] of phones) {
    it(`shows the whole picture, as wide as it can, on a ${width} x ${height} touch screen at ratio ${ratio}`,
      { skip: PageSession.limitOf(engine, 'phoneScreen') }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        const shown = Math.min(size, width);
        assert.deepEqual(await session.layout(), { onScreen: [shown, shown], scrollsSideways: false });
        const [canvas] = await session.canvases();
        assert.deepEqual([canvas.width, canvas.height], [size * ratio, size * ratio]);
        const { ok, report } = await session.bufferShowsScene(checker, size * ratio, size * ratio,
          path.join(artifacts, `phone-${width}x${height}-${ratio}.png`));
        assert.ok(ok, report);
        assert.deepEqual(await noisesOf(session), []);
      }, { screen: { width, height }, devicePixelRatio: ratio }));
  }

  for (const forced of [true, false]) {
    for (const scheme of ['light', 'dark']) {
      const colours = { forced, scheme };
      const skip = (forced && PageSession.limitOf(engine, 'forcedColours')) || false;
      const setting = `${forced ? 'forced colours' : 'its own colours'}, ${scheme} scheme`;
      it(`is black before the program draws and exact after, in ${setting}`, { skip }, async () => {
        await withPage(brokenPage('no-program', withoutProgram), async (session) => {
          const { ok, report } = await session.canvasIsBlank(checker, size, size,
            path.join(artifacts, `colours-${forced}-${scheme}-blank.png`));
          assert.ok(ok, report);
        }, { colours });
        await withPage(pageFolder, async (session) => {
          assert.deepEqual(await problemsOf(session, `colours-${forced}-${scheme}`), []);
        }, { colours });
      });
    }
  }

  it(`shows the picture under the policy the page needs, from ${path.basename(policyFile)}: ${pagePolicy}`, () =>
    withPage(pageFolder, async (session) => {
      const problems = await problemsOf(session, 'policy');
      assert.deepEqual(problems, [], `under the policy in ${policyFile} (a refused script or style: its hash there ` +
        `is not the page's): ${problems.join('; ')}`);
    }, { headers: { 'Content-Security-Policy': pagePolicy } }));

  // Each: the setting, the browser's options for it, and what the page's line must say.
  const scriptless = /^plovantricGlut could not start: its script did not run\. Turn JavaScript on .+ by their hashes, as content-security-policy\.txt beside it gives them\.$/;
  // Each: the setting, the browser's options for it, what the page's line
  // must say, and whether the page's style applies (its black canvas).
  const blockers = [
    ["under the policy script-src 'self'", { headers: { 'Content-Security-Policy': "script-src 'self'" } }, scriptless, true],
    ["under the policy default-src 'self', which blocks its style too",
      { headers: { 'Content-Security-Policy': "default-src 'self'" } }, scriptless, false],
    ['with JavaScript off', { withoutJavaScript: true }, scriptless, true],
  ];
  for (const [when, options, said, styled] of blockers) {
    it(`says why on the page, as an alert, ${styled ? 'its canvas black, ' : ''}${when}`, () =>
      withPage(pageFolder, async (session) => {
        assert.match(await session.text(), said);
        assert.ok(await session.hasAccessible('#trouble', 'alert', null), 'the line is no alert');
        if (styled) {
          const shot = path.join(artifacts, `blocked-${when.replace(/\W+/g, '-')}.png`);
          const { ok, report } = await session.canvasIsBlank(checker, size, size, shot);
          assert.ok(ok, report);
        }
      }, options));
  }

  it('shows the picture again once its lost WebGL context is restored', () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.loseAndRestoreContext();
      assert.equal(await showsScene(session, size, size, 'restored'), '');
      assert.deepEqual(await noisesOf(session), []);
    }));

  it('requests no frame and draws nothing for 2 s when left alone', () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      const before = await session.watch();
      await delay(2000);
      const after = await session.watch();
      assert.equal(after.frames, before.frames, 'animation frames ran');
      assert.equal(after.draws, before.draws, 'WebGL drew');
      assert.equal(before.frames, 1, 'the first paint took more than one frame');
    }));

  for (const input of ['touch', 'mouse', 'keys', 'wheel']) {
    it(`logs nothing and draws nothing on ${input} input`, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        const before = await session.watch();
        await session.sendInput(input);
        await delay(500);
        const after = await session.watch();
        assert.deepEqual([after.frames, after.draws], [before.frames, before.draws], 'the page drew');
        assert.deepEqual(await noisesOf(session), []);
        assert.equal(await showsScene(session, size, size, `input-${input}`), '');
      }));
  }

  // Each: the folder to open, and how.
  const troubles = [
    ['in a browser with no WebGL', () => pageFolder, { withoutWebGL: true }],
    ['when its program is corrupt', () => brokenPage('corrupt', corruptProgram), {}],
    ['when the page is cut off half way', () => brokenPage('truncated', (page) => page.slice(0, page.length / 2)), {}],
    ['when its shader does not compile', () => brokenPage('shader', breakShader), {}],
  ];
  for (const [when, folder, options] of troubles) {
    it(`says on the page that it cannot start, its canvas black, ${when}`, () =>
      withPage(folder(), async (session) => {
        assert.match(await session.text(), trouble);
        const watch = await session.watch();
        assert.deepEqual([watch.frames, watch.draws], [0, 0], 'the page drew');
        assert.deepEqual(await session.pageErrors(), []);
        const shot = path.join(artifacts, `blank-${when.replace(/\W+/g, '-')}.png`);
        const { ok, report } = await session.canvasIsBlank(checker, size, size, shot);
        assert.ok(ok, report);
      }, options));
  }
});
