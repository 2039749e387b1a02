// The web page in a real browser: its title and canvas, its exact picture (reshaped, at device pixels, after a lost
// context, from file://, back from the back/forward cache, printed, on a phone, in forced colours, under a site's
// policy), its name for a screen reader, idle and deaf to input, silent, and saying so on the page when it cannot
// run.
'use strict';
const assert = require('assert/strict');
const { AsyncLocalStorage } = require('async_hooks');
const fs = require('fs');
const path = require('path');
const { after, describe, it: test } = require('node:test');
const { setTimeout: delay } = require('node:timers/promises');
const { scaled, usableProcessors } = require('../../harness/web/machine');
const { KeptBrowsers, PageSession } = require('../../harness/web/page_session');
const { checkPicture } = require('../../harness/web/picture_check');
const { title, windowSize: size, pictureLabel: pictureName, contextLostLineMs, waits } = require('../../harness/web/program');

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
// The folder that the server serves, when the page is a sub-folder of it: the web archive unpacked into a site's
// folder, whose page is the build's, byte for byte (package.WebArchiveHoldsTheBuildsPage), so that only the cases
// marked unpacked run on it.
const site = process.env.PLOVANTRIC_WEB_SITE || pageFolder;
const unpacked = site !== pageFolder;
// The page's line for visitors when it cannot start, and when the browser keeps its lost context, named by its title.
const named = (words) => new RegExp(`^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} ${words}$`);
const trouble = named(/could not start: .+\. It needs WebGL: try another browser, or reload the page\./.source);
const lostLine = named(/lost its graphics to the browser\. Click here or reload to get them back\./.source);
// The same when the page cannot ask for them back: a reload alone works.
const lostForGoodLine = named(/lost its graphics to the browser\. Reload to get them back\./.source);
// The page's markup's line, for when its script does not run.
const scriptless = named(/could not start: its script did not run\. Turn JavaScript on; if this page is in a frame that stops its scripts \(a sandbox\), open it on its own\./.source);
// The policy the page needs, as its build writes it beside the page for a site to send.
const policyFile = path.join(pageFolder, 'content-security-policy.txt');
const policyHeader = /^Content-Security-Policy: (.+)\n$/.exec(fs.readFileSync(policyFile, 'utf8'));
if (!policyHeader) {
  throw new Error(`${policyFile} holds no one line "Content-Security-Policy: ..."`);
}
const pagePolicy = policyHeader[1];
// The headers of a site that serves the page as an app, as its build writes them beside it.
const appHeadersFile = path.join(pageFolder, 'app-headers.txt');
const appHeaders = Object.fromEntries(fs.readFileSync(appHeadersFile, 'utf8').split('\n').filter(Boolean)
  .map((line) => /^([A-Za-z-]+): (.+)$/.exec(line) || assert.fail(`${appHeadersFile} has "${line}", no header`))
  .map(([, name, value]) => [name, value]));
assert.ok(appHeaders['Content-Security-Policy'] && appHeaders['Server-Timing'], `${appHeadersFile} lacks a header`);
// The app's files beside the page, which its worker keeps.
const appFiles = ['manifest.webmanifest', 'plovantricGlut.svg', 'worker.js'];

fs.rmSync(artifacts, { recursive: true, force: true });
fs.mkdirSync(artifacts, { recursive: true });

// One browser for each launch settings, shared by the cases' pages where the engine allows it (see
// PageSession.open), ended once every case has run.
const keptBrowsers = new KeptBrowsers();
after(() => keptBrowsers.close());
// The options of the case that runs (see it below): { undisturbed }.
const runningCase = new AsyncLocalStorage();

// Runs a test's body on its own page session, always closed afterwards; in a browser that holds no other page when
// the case is undisturbed. options.app serves the page as an app (with its app-headers.txt): 'first visit' as that,
// 'in control' loaded again through its worker once that controls it, so that the worker serves it from its start.
async function withPage(folder, body, options = {}) {
  const { undisturbed } = runningCase.getStore();
  const { app = null, ...rest } = options;
  const headers = app ? { ...appHeaders, ...rest.headers } : rest.headers;
  const session = await PageSession.open(engine, folder,
    { servedFrom: folder === pageFolder ? site : folder, keptBrowsers, undisturbed, ...rest, headers, app: app !== null });
  try {
    if (app === 'in control') {
      await session.loadThroughWorker();
    }
    await body(session);
  } finally {
    await session.close();
  }
}

// A site of its own, which a test may change: a copy of the page's folder, the page and the app's files.
function siteCopy(name) {
  const folder = caseFolder(`site-${name}`);
  for (const file of ['index.html', ...appFiles]) {
    fs.copyFileSync(path.join(pageFolder, file), path.join(folder, file));
  }
  return folder;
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

// A new folder in artifacts/ of that name, for one case's own page: a page rewritten while another case's server reads
// it has been read empty ("the page has no canvas").
const madeFolders = new Set();
function caseFolder(name) {
  assert.ok(!madeFolders.has(name), `two cases make a page in ${name}/: give each its own name`);
  madeFolders.add(name);
  const folder = path.join(artifacts, name);
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

// A copy of the page (its one file) broken in one way.
function brokenPage(name, breakPage) {
  const folder = caseFolder(`page-${name}`);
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

// A page on the server's other name, 127.0.0.1's localhost, so another origin (the same one when sameOrigin), that
// holds frames (each as its tag gives it, with no src) of the page, or of page when given: the folder the server is
// to serve.
function framingPage(name, frames, page = fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8'),
  sameOrigin = false) {
  const folder = caseFolder(`framed-${name}`);
  fs.mkdirSync(path.join(folder, 'page'));
  fs.writeFileSync(path.join(folder, 'page', 'index.html'), page);
  for (const file of appFiles) {
    fs.copyFileSync(path.join(pageFolder, file), path.join(folder, 'page', file));
  }
  fs.writeFileSync(path.join(folder, 'index.html'), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>frames</title><link rel="icon" href="data:,">
<style>body { margin: 0; } iframe { border: 0; vertical-align: top; }</style></head>
<body>${frames.join('\n')}<script>
// Once this page has loaded, so that its load does not wait for its frames'.
addEventListener('load', () => {
  for (const frame of document.querySelectorAll('iframe')) {
    frame.src = location.href.replace('//127.0.0.1', '//${sameOrigin ? '127.0.0.1' : 'localhost'}') + 'page/';
  }
});
</script></body></html>`);
  return folder;
}

// What a frame's viewport shows of the page in it, in its CSS pixels: the canvas's box and buffer, whether the page
// scrolls, and the line, if shown, with whether all of it is in view.
function frameView() {
  const canvas = document.querySelector('canvas');
  const box = canvas.getBoundingClientRect();
  const line = document.getElementById('trouble');
  const lineBox = line.getBoundingClientRect();
  const root = document.documentElement;
  return {
    canvas: { width: canvas.width, height: canvas.height, left: box.left, top: box.top, shownWidth: box.width,
      shownHeight: box.height },
    scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
    line: line.hidden ? null : { text: line.innerText.trim(), inView: lineBox.top >= 0 && lineBox.left >= 0 &&
      lineBox.bottom <= window.innerHeight && lineBox.right <= window.innerWidth && lineBox.height > 0 },
  };
}

// The largest side of at most side CSS pixels that is a whole number of device pixels at ratio (an exact binary
// fraction here), as the toolkit sizes the window: a box of a fraction of a CSS pixel is shown resampled.
function wholeSide(side, ratio) {
  return Number.isInteger(side * ratio) ? side : wholeSide(side - 1, ratio);
}

// Why the engine cannot show a picture exactly at that ratio, or false: Firefox cannot at 1.25 and 2.75.
function quarterRatio(ratio) {
  return !Number.isInteger(ratio * 2) && PageSession.limitOf(engine, 'quarterRatio');
}

// How a canvas (as session.canvases() gives it) is shown other than on exactly its buffer's device pixels at that
// ratio, as a list: the browser's layout keeps a CSS box to a 64th of a pixel.
function wholeDevicePixels(canvas, ratio) {
  return [['width', canvas.width, canvas.shownWidth], ['height', canvas.height, canvas.shownHeight]]
    .filter(([, pixels, shown]) => Math.abs(shown * ratio - pixels) > 0.05)
    .map(([side, pixels, shown]) => `its ${side} is ${shown} CSS pixels at ${ratio}, not ${pixels} device pixels`);
}

// Waits at most timeoutMs for frame's view to satisfy done; resolves to the last view.
async function frameViewOnce(session, frame, done, timeoutMs = waits.drawMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const view = await session.evaluateInFrame(frame, frameView).catch((error) => ({ error: error.message }));
    if ((!view.error && done(view)) || Date.now() > deadline) {
      return view;
    }
    await delay(200);
  }
}

// Whether frame's canvas buffer holds the scene at side x side, judged again until it does or the harness's wait
// for a frame ends: '' or the report on the last capture, kept in artifacts/ as name.png.
async function frameShowsScene(session, frame, side, name) {
  const deadline = Date.now() + waits.drawMs;
  for (;;) {
    const { ok, report } = await session.bufferShowsScene(checker, side, side, path.join(artifacts, `${name}.png`), frame);
    if (ok || Date.now() > deadline) {
      return ok ? '' : report;
    }
    await delay(200);
  }
}

// The end of a case's name for the page served as an app with its worker in control (app 'in control', see withPage).
const withWorker = (app) => (app ? ', with its worker in control' : '');

// A copy of the page in a browser that offers no WebGL: every canvas refuses a WebGL context.
function withoutWebGL(page) {
  return page.replace('<head>', '<head><script>HTMLCanvasElement.prototype.getContext = () => null;</script>');
}

// The processors the suite is given: ctest's count for it (PLOVANTRIC_PAGE_PROCESSORS, from
// cmake/PlovantricTesting.cmake), or, run on its own, those this process may use; no more than those in either case.
function processorsGiven() {
  const text = process.env.PLOVANTRIC_PAGE_PROCESSORS;
  if (text === undefined) {
    return usableProcessors();
  }
  if (!/^[1-9][0-9]*$/.test(text)) {
    throw new Error(`PLOVANTRIC_PAGE_PROCESSORS must be a whole number of processors, not "${text}"`);
  }
  return Math.min(Number(text), usableProcessors());
}
// Three pages at a time for each processor the suite is given: a page mostly waits (for its frame, the screen, a
// timer), and three keep about one processor busy. Each test has a bound of its own, from when it starts rather than
// while it waits its turn, so that a slow one is named.
const pagesAtOnce = 3 * processorsGiven();
const testBoundMs = scaled(180000);
// A case, as node:test's it, with options of its own:
// - undisturbed: this case depends on visibility, focus or timers: it runs where no other browser window comes or
//   goes (its pages each in a browser that holds no other page meanwhile, on a display of its own: see
//   PageSession.open);
// - unpacked: this case proves what unpacking the web archive into a site's sub-folder changes, and so runs on the
//   unpacked page too (package.WebArchive.*), where the other cases, which the same bytes pass in web.*, do not.
let cases = 0;
function it(name, options, body) {
  const [own, run] = typeof options === 'function' ? [{}, options] : [options, body];
  const { undisturbed = false, unpacked: alsoUnpacked = false, ...testOptions } = own;
  if (unpacked && !alsoUnpacked) {
    return undefined;
  }
  cases += 1;
  return test(name, { timeout: testBoundMs, ...testOptions }, (t) => runningCase.run({ undisturbed }, () => run(t)));
}

const where = unpacked ? `unpacked into a sub-folder of ${site} (only what that changes), ` : '';
describe(`the page in ${engine}, ${where}${pagesAtOnce} pages at a time`, { concurrency: pagesAtOnce }, () => {
  it(`is titled "${title}" and shows one ${size} x ${size} canvas and nothing else`, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      assert.equal(await session.title(), title);
      assert.deepEqual(await session.canvases(), [{ width: size, height: size, shownWidth: size, shownHeight: size }]);
      assert.equal(await session.text(), '', 'the page shows text');
    }));

  // Unpacked: from a sub-folder, every file that the page asks for is there.
  it('shows two white shapes on black, exactly, and logs nothing', { unpacked: true }, () =>
    withPage(pageFolder, async (session) => {
      assert.deepEqual(await problemsOf(session, 'scene'), []);
    }));

  it('shows the same opened from its file, with no server', { unpacked: true }, () =>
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

  // Each: the size asked for and the ratio (a cap that rounded 8192 / 3 up, in Chromium, would never end).
  const caps = [[100000, 400, 1], [400, 100000, 1], [100000, 400, 3], [400, 100000, 3]];
  for (const [width, height, ratio] of caps) {
    it(`caps a reshape to ${width} x ${height} at devicePixelRatio ${ratio}, past the largest drawing buffer, the ` +
      'picture exact at the size it has', (t) => withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        await session.reshape(width, height);
        const [canvas] = await session.canvases();
        assert.ok(canvas.width * canvas.height < width * height * ratio * ratio && canvas.width > 0 && canvas.height > 0,
          `the canvas is ${canvas.width} x ${canvas.height}`);
        assert.deepEqual(wholeDevicePixels(canvas, ratio), [], 'the box is not the buffer\'s device pixels');
        assert.equal(await session.evaluate(() => {
          const gl = document.querySelector('canvas').getContext('webgl');
          return `${gl.drawingBufferWidth} x ${gl.drawingBufferHeight}`;
        }), `${canvas.width} x ${canvas.height}`, 'the drawing buffer is smaller than the canvas');
        // The largest the browser gives, the buffer that a canvas of the size asked for gets, in whole CSS pixels.
        const largest = await session.evaluate((w, h) => {
          const probe = document.createElement('canvas');
          probe.width = w;
          probe.height = h;
          const gl = probe.getContext('webgl');
          return [gl.drawingBufferWidth, gl.drawingBufferHeight];
        }, width * ratio, height * ratio);
        assert.deepEqual([canvas.width, canvas.height], largest.map((side) => Math.floor(side / ratio) * ratio),
          `the browser gives ${largest.join(' x ')} device pixels`);
        const inexact = (height > width && PageSession.limitOf(engine, 'exactTallPicture')) ||
          (width > height && ratio > 1 && PageSession.limitOf(engine, 'exactWidePicture'));
        const offScreen = PageSession.limitOf(engine, 'canvasLargerThanTheScreen');
        const name = `capped-${width}x${height}-${ratio}`;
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
        await session.reshape(size, size);
        assert.deepEqual(await session.canvases(),
          [{ width: size * ratio, height: size * ratio, shownWidth: size, shownHeight: size }], 'reshaped back');
        assert.equal(await showsScene(session, size * ratio, size * ratio, `${name}-back`), '');
      }, { devicePixelRatio: ratio }));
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

  // Each: a window's size in CSS pixels and a ratio at which it is no whole number of device pixels.
  for (const [width, height, ratio] of [[333, 333, 1.5], [333, 222, 1.25], [333, 222, 2.75]]) {
    it(`draws a ${width} x ${height} window at devicePixelRatio ${ratio} on whole device pixels, exactly`,
      { skip: PageSession.limitOf(engine, 'fractionalPixelRatio') || quarterRatio(ratio) }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        await session.reshape(width, height);
        const [canvas] = await session.canvases();
        const device = [wholeSide(width, ratio) * ratio, wholeSide(height, ratio) * ratio];
        assert.deepEqual([canvas.width, canvas.height], device);
        assert.deepEqual(wholeDevicePixels(canvas, ratio), [], 'the box is not the buffer\'s device pixels');
        assert.equal(await showsScene(session, ...device, `fraction-${width}x${height}-${ratio}`), '');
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

  for (const app of [null, 'in control']) {
    it('shows the picture exactly again after Back and Forward through the back/forward cache, silently' +
      withWorker(app), (t) =>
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
              path.join(artifacts, `${app ? 'app-' : ''}restored-${restores}-buffer.png`));
            assert.ok(ok, report);
          } else {
            assert.equal(await showsScene(session, size, size, `${app ? 'app-' : ''}restored-${restores}`), '');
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
      }, { app }));
  }


  for (const app of [null, 'in control']) {
    it(`prints the picture exactly${withWorker(app)}`, { skip: PageSession.limitOf(engine, 'print') }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        const pictures = await session.printedPictures(path.join(artifacts, `${app ? 'app-' : ''}printed.pdf`));
        assert.equal(pictures.length, 1, `the printed page holds ${pictures.length} pictures`);
        const { ok, report } = await checkPicture(checker, pictures[0], size, size, session.ties,
          pictures[0].replace(/\.png$/, '-expected.png'));
        assert.ok(ok, report);
      }, { app }));
  }


  it('prints its canvas black while its context is lost', { skip: PageSession.limitOf(engine, 'print') }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.loseContext();
      // Chromium prints a picture and a mask, Firefox a black box, on the page shrunk to the paper; the line, if it
      // came meanwhile, is no black area.
      const printed = await session.printedBlack(path.join(artifacts, 'printed-lost.pdf'));
      assert.ok(printed.width > size / 2 && printed.width === printed.height && printed.black > 0.99,
        `the printed page's black is no square canvas: ${JSON.stringify(printed)}`);
    }));

  it(`names the picture for a screen reader: "${pictureName}"`, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      assert.ok(await session.hasAccessible('canvas', 'image', pictureName), 'the canvas has no such role and name');
    }));

  // Each: the screen's width and height in CSS pixels, and its device pixel ratio.
  const phones = [[320, 568, 2], [320, 568, 3], [568, 320, 2], [393, 851, 2.75]];
  for (const [width, height, ratio] of phones) {
    it(`shows the whole picture, as big as it can, exactly, on a ${width} x ${height} touch screen at ratio ${ratio}`,
      { skip: PageSession.limitOf(engine, 'phoneScreen') || quarterRatio(ratio) }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        // The side on whole device pixels: 393 CSS pixels at 2.75 are 1080.75, 392 are 1078.
        const device = wholeSide(Math.min(size, width, height), ratio) * ratio;
        const { onScreen, scrolls } = await session.layout();
        assert.equal(scrolls, false, 'the page scrolls');
        assert.deepEqual(wholeDevicePixels({ width: device, height: device, shownWidth: onScreen[0],
          shownHeight: onScreen[1] }, ratio), [], 'the picture on the screen is not as big as it can be');
        const [canvas] = await session.canvases();
        assert.deepEqual([canvas.width, canvas.height], [device, device]);
        assert.equal(await showsScene(session, device, device, `phone-${width}x${height}-${ratio}`), '');
        assert.deepEqual(await noisesOf(session), []);
      }, { screen: { width, height }, devicePixelRatio: ratio }));
  }

  for (const forced of [true, false]) {
    for (const scheme of ['light', 'dark']) {
      const colours = { forced, scheme };
      const skip = (forced && PageSession.limitOf(engine, 'forcedColours')) || false;
      const setting = `${forced ? 'forced colours' : 'its own colours'}, ${scheme} scheme`;
      it(`is black before the program draws and exact after, in ${setting}`, { skip }, async () => {
        await withPage(brokenPage(`no-program-${forced}-${scheme}`, withoutProgram), async (session) => {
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

  // Unpacked: the archive's policy lets its page run from where it is unpacked.
  it(`shows the picture under the policy the page needs, from ${path.basename(policyFile)}: ${pagePolicy}`,
    { unpacked: true }, () =>
    withPage(pageFolder, async (session) => {
      const problems = await problemsOf(session, 'policy');
      assert.deepEqual(problems, [], `under the policy in ${policyFile} (a refused script or style: its hash there ` +
        `is not the page's): ${problems.join('; ')}`);
      // Nothing else is allowed: a request of a kind that the policy does not name, from the page.
      assert.equal(await session.evaluate(() => fetch('/').then(() => 'fetched', () => 'refused')), 'refused',
        'the policy lets the page fetch');
    }, { headers: { 'Content-Security-Policy': pagePolicy } }));

  // Each: where the page is served from without its app, and the options for it.
  const withoutApp = [['a site that serves it alone', {}],
    ['a site that sends its own policy', { headers: { 'Content-Security-Policy': pagePolicy } }]];
  for (const [where, options] of withoutApp) {
    it(`asks for none of the app's files from ${where}, and registers no worker`, { undisturbed: true }, () =>
      withPage(pageFolder, async (session) => {
        assert.deepEqual(await problemsOf(session, `no-app-${where.replace(/\W+/g, '-')}`), []);
        await delay(1000); // for a registration that the page's load started, which must not come
        assert.equal(session.requests().length, 1, `more than the page: ${session.requests().join(', ')}`);
        assert.deepEqual(await session.evaluate(async () => [(await navigator.serviceWorker.getRegistrations()).length,
          document.querySelectorAll('link[rel="manifest"]').length]), [0, 0], 'registrations, manifests');
        assert.deepEqual(await noisesOf(session), []);
      }, options));
  }

  it('installs as an app where the engine says, fetching each file once on a first visit, silently', (t) =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.waitForWorker();
      const errors = await session.installabilityErrors();
      if (errors === null) {
        t.diagnostic(`not asked whether it installs: ${PageSession.limitOf(engine, 'install')}`);
      } else {
        assert.deepEqual(errors, [], 'the engine would not install it');
      }
      const requests = session.requests();
      t.diagnostic(`requests of the first visit: ${requests.join(', ')}`);
      const again = requests.filter((request, index) => requests.indexOf(request) !== index);
      const pageTwice = PageSession.limitOf(engine, 'pageFromTheBrowsersCache');
      if (pageTwice) {
        t.diagnostic(`the page may come twice: ${pageTwice}`);
      }
      assert.deepEqual(again, pageTwice && again.length === 1 && again[0] === requests[0] ? again : [],
        `fetched twice, of ${requests.join(', ')}`);
      assert.ok(requests.some((request) => request.endsWith('/worker.js')), `no worker fetched: ${requests.join(', ')}`);
      assert.deepEqual(await noisesOf(session), []);
      // In a browser of its own: Chromium installs nothing from a browser context of a kept browser's ('in-incognito').
    }, { app: 'first visit', keptBrowsers: null }));

  it('shows the picture exactly, silently, loaded again after one visit with its site gone', () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.waitForWorker();
      await session.stopServer();
      await session.reload();
      assert.deepEqual(await problemsOf(session, 'offline'), []);
      assert.equal(await session.text(), '', 'the page shows text');
    }, { app: 'first visit' }));

  it('replaces its kept page with a new release on the first visit online, and keeps that one for offline', () => {
    const folder = siteCopy('release');
    const page = path.join(folder, 'index.html');
    return withPage(folder, async (session) => {
      await session.waitForFirstPaint();
      await session.waitForWorker();
      const release = `${title} (the next release)`;
      fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace(`<title>${title}</title>`, `<title>${release}</title>`));
      await session.reload();
      assert.equal(await session.title(), release, 'online, the kept page in place of the new release');
      await session.waitForWorker();
      await session.stopServer();
      await session.reload();
      assert.equal(await session.title(), release, 'offline, the page before the new release');
      assert.deepEqual(await problemsOf(session, 'release'), []);
    }, { app: 'first visit' });
  });

  // Each: what the site gives once the page was kept, and how.
  const brokenSites = [
    ['a page cut off half way, whole as sent', (session, page) =>
      fs.writeFileSync(page, fs.readFileSync(page).subarray(0, fs.statSync(page).size >> 1))],
    ['a page whose connection is cut half way', (session) => session.setServerFault('cut')],
    ['HTTP 500 to every request', (session) => session.setServerFault('error')],
  ];
  for (const [given, breakSite] of brokenSites) {
    it(`shows its kept page exactly, and nothing else, when the site gives ${given}`, () => {
      const folder = siteCopy(given.replace(/\W+/g, '-'));
      return withPage(folder, async (session) => {
        await session.waitForFirstPaint();
        await session.waitForWorker();
        breakSite(session, path.join(folder, 'index.html'));
        await session.reload();
        await session.waitForFirstPaint();
        assert.equal(await showsScene(session, size, size, `kept-${given.replace(/\W+/g, '-')}`), '');
        assert.equal(await session.text(), '', 'the page shows text');
        // The manifest too is the kept one (Chromium reads it again): the site's failed requests aside, nothing said.
        await session.waitForWorker();
        assert.deepEqual((await noisesOf(session)).filter((noise) => !noise.startsWith('failed request: ')), []);
      }, { app: 'first visit' });
    });
  }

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

  // Each: how long after the loss the browser gives the context back, in ms, under the line's delay.
  for (const afterMs of [0, contextLostLineMs / 2]) {
    it(`shows the picture again once its lost WebGL context is restored ${afterMs} ms after the loss, saying nothing ` +
      'at any moment', { undisturbed: true }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        // Whether the line was ever shown, from before the loss; the page's clock times the restore, as it times
        // the line.
        await session.evaluate(() => {
          const line = document.getElementById('trouble');
          window.plovantricLineShown = false;
          new MutationObserver(() => { window.plovantricLineShown ||= !line.hidden; })
            .observe(line, { attributes: true, childList: true, characterData: true, subtree: true });
        });
        await session.loseContext();
        const before = await session.watch();
        await session.evaluate((ms) => { setTimeout(() => window.plovantricLoser.restoreContext(), ms); }, afterMs);
        await session.waitForDrawAfter(before, 'the context was restored');
        // Past the moment the line would come, had the loss not been given back.
        await delay(contextLostLineMs + 1000);
        assert.equal(await session.evaluate(() => window.plovantricLineShown), false, 'the line was shown');
        assert.equal(await showsScene(session, size, size, `restored-after-${afterMs}`), '');
        assert.equal(await session.text(), '', 'the page shows text');
        assert.deepEqual(await noisesOf(session), []);
      }));
  }

  it('is black from the moment its WebGL context is lost, before its line comes', { undisturbed: true }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.loseContext();
      const { ok, report } = await session.canvasIsBlank(checker, size, size, path.join(artifacts, 'lost-at-once.png'));
      assert.ok(ok, report);
      // Black by that capture, the line still to come: not the browser's own placeholder until the line.
      assert.equal(await session.text(), '', 'the canvas was black only once the line came');
    }));
  it(`shows the picture again once its lost WebGL context is restored, saying nothing${withWorker('in control')}`,
    { undisturbed: true }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.loseAndRestoreContext();
      assert.equal(await showsScene(session, size, size, 'app-restored'), '');
      assert.equal(await session.text(), '', 'the page shows text');
      assert.deepEqual(await noisesOf(session), []);
    }, { app: 'in control' }));


  // Each: what changes while the context is lost, why the engine cannot make it change, how, and the window's
  // size after it (CSS pixels) at its device pixel ratio.
  const whileLost = [
    ['a reshape to 500 x 300', false, (session) => session.askReshape(500, 300), [500, 300], 1],
    ['a zoom to 200 %', PageSession.limitOf(engine, 'zoom'), (session) => session.zoom(2, false), [size, size], 2],
  ];
  for (const [what, skip, change, [width, height], ratio] of whileLost) {
    it(`keeps ${what} made while its WebGL context is lost and shows it exactly once restored`,
      { skip, undisturbed: true }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        await session.loseContext();
        await change(session);
        await session.restoreContext();
        assert.deepEqual(await session.canvases(),
          [{ width: width * ratio, height: height * ratio, shownWidth: width, shownHeight: height }]);
        assert.equal(await showsScene(session, width * ratio, height * ratio, `lost-${what.replace(/\W+/g, '-')}`), '');
        assert.deepEqual(await noisesOf(session), []);
      }));
  }

  // Each: when the context is lost, how the page is asked to get it back, and why the engine cannot do it.
  const askings = [
    ['after its first frame', 'clicked on its picture', (session) => session.sendInput('mouse'), false],
    ['after its first frame', 'clicked on its line, where it says to click',
      (session) => session.sendInput('mouse', '#trouble'), false],
    ['before its first frame', 'clicked on its line', (session) => session.sendInput('mouse', '#trouble'), false],
    ['after its first frame', 'shown again after another tab', (session) => session.showAgain(),
      PageSession.limitOf(engine, 'showAgain')],
  ];
  for (const [lost, when, ask, skip] of askings) {
    it(`says so within ${contextLostLineMs} ms when its context lost ${lost} does not come back, its canvas black, ` +
      `and gets it back when ${when}`, { skip, undisturbed: true }, () =>
      withPage(pageFolder, async (session) => {
        if (lost === 'before its first frame') {
          await session.waitForLoss();
        } else {
          await session.waitForFirstPaint();
          await session.loseContext();
        }
        await session.waitForText(lostLine, contextLostLineMs + waits.drawMs);
        // The browser puts the line shown into its accessibility tree a moment later.
        const deadline = Date.now() + waits.drawMs;
        while (!(await session.hasAccessible('#trouble', 'alert', null))) {
          assert.ok(Date.now() < deadline, `the line is no alert within ${waits.drawMs} ms of being shown`);
          await delay(200);
        }
        const name = `lost-for-good-${lost.replace(/\W+/g, '-')}-${when.replace(/\W+/g, '-')}`;
        const { ok, report } = await session.canvasIsBlank(checker, size, size, path.join(artifacts, `${name}.png`));
        assert.ok(ok, report);
        const before = await session.watch();
        await ask(session);
        await session.waitForDrawAfter(before, `the page ${when} with its context lost`);
        assert.equal(await session.text(), '', 'the line stayed');
        assert.equal(await showsScene(session, size, size, `${name}-back`), '');
      }, { contextLost: lost === 'before its first frame' ? lost : null }));
  }

  it('says to reload when its context is lost as it is created, with nothing to ask for it back, its canvas black',
    { undisturbed: true }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForLoss();
      await session.waitForText(lostForGoodLine, contextLostLineMs + waits.drawMs);
      const { ok, report } = await session.canvasIsBlank(checker, size, size, path.join(artifacts, 'lost-as-created.png'));
      assert.ok(ok, report);
      assert.deepEqual(await session.pageErrors(), []);
    }, { contextLost: 'as created' }));

  it('asks for a context lost while it is hidden back when it is shown again, and shows the picture',
    { skip: PageSession.limitOf(engine, 'showAgain'), undisturbed: true }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      const before = await session.watch();
      await session.showAgain(() => session.loseContext());
      await session.waitForDrawAfter(before, 'the page shown again with its context lost');
      assert.equal(await showsScene(session, size, size, 'lost-while-hidden-back'), '');
      assert.equal(await session.text(), '', 'the page shows text');
    }));

  for (const app of [null, 'in control']) {
    it('shows the whole picture, exactly, at 200 x 200 in a 300 x 200 frame from another origin, with no scrolling, ' +
      `and at 120 x 120 once the frame is 120 high${withWorker(app)}`, () =>
      withPage(framingPage(`300x200${app ? '-app' : ''}`, ['<iframe width="300" height="200"></iframe>']), async (session) => {
        if (app) {
          // The frame's page registers its worker; loaded again, the frame's page comes through it.
          const controlled = () => navigator.serviceWorker.controller !== null;
          const deadline = Date.now() + waits.drawMs;
          while (!(await session.evaluateInFrame(0, controlled).catch(() => false))) {
            assert.ok(Date.now() < deadline, `the frame's worker did not control it within ${waits.drawMs} ms`);
            await delay(200);
          }
          await session.reload();
          await frameViewOnce(session, 0, (seen) => seen.canvas.width === 200);
          assert.ok(await session.evaluateInFrame(0, controlled), "the frame's page, loaded again, is not its worker's");
        }
        const view = await frameViewOnce(session, 0, (seen) => seen.canvas.width === 200);
        assert.deepEqual(view, { canvas: { width: 200, height: 200, left: 0, top: 0, shownWidth: 200, shownHeight: 200 },
          scrolls: false, line: null });
        assert.equal(await frameShowsScene(session, 0, 200, `framed-300x200${app ? '-app' : ''}`), '');
        // The frame made smaller, as a site's layout or a turned phone does: the window follows.
        await session.evaluate(() => { document.querySelector('iframe').height = '120'; });
        const smaller = await frameViewOnce(session, 0, (seen) => seen.canvas.width === 120);
        assert.deepEqual(smaller.canvas, { width: 120, height: 120, left: 0, top: 0, shownWidth: 120, shownHeight: 120 },
          'in the frame made 300 x 120');
        assert.equal(await frameShowsScene(session, 0, 120, `framed-300x120${app ? '-app' : ''}`), '');
      }, { app: app && 'first visit', headersBelow: 'page/' }));
  }

  it(`fits the window to every room from 1 to ${size - 1} CSS pixels high or wide: as big as the room's short side`,
    () => withPage(framingPage('every-room', ['<iframe width="400" height="400"></iframe>',
      '<iframe width="400" height="400"></iframe>'], undefined, true), async (session) => {
      // In the page, so that each room takes a frame: the first frame made shorter, the second narrower, a side at a
      // time, the window read once the frame's page has had its resize event (the toolkit's handler runs first).
      await session.evaluate((largest, waitMs) => {
        const frames = [...document.querySelectorAll('iframe')];
        const next = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
        const started = () => frames.every((frame) => frame.contentWindow.Module && frame.contentWindow.Module.started);
        (async () => {
          for (const until = Date.now() + waitMs; !started(); await next(50)) {
            if (Date.now() > until) {
              throw new Error(`the frames' pages did not start within ${waitMs} ms`);
            }
          }
          // Laid out once at least: a frame's first layout at a size is no resize (Chromium).
          await Promise.all(frames.map(({ contentWindow: view }) =>
            new Promise((resolve) => view.requestAnimationFrame(() => view.requestAnimationFrame(resolve)))));
          const wrong = [];
          for (let side = largest; side >= 1; side -= 1) {
            const resized = frames.map((frame) => new Promise((resolve) => {
              frame.contentWindow.addEventListener('resize', () => resolve(true), { once: true });
              setTimeout(() => resolve(false), waitMs);
            }));
            frames[0].height = String(side);
            frames[1].width = String(side);
            const heard = await Promise.all(resized);
            frames.forEach((frame, index) => {
              const canvas = frame.contentWindow.document.querySelector('canvas');
              const room = `${frame.width} x ${frame.height}`;
              if (!heard[index]) {
                wrong.push(`${room}: no resize event within ${waitMs} ms`);
              } else if (canvas.width !== side || canvas.height !== side) {
                wrong.push(`${room}: ${canvas.width} x ${canvas.height}`);
              }
            });
          }
          return wrong;
        })().then((wrong) => { window.plovantricFit = wrong; }, (error) => { window.plovantricFit = [error.message]; });
      }, size - 1, waits.drawMs);
      await session.waitFor(() => window.plovantricFit, testBoundMs / 2, 'the window fitted to every room');
      assert.deepEqual(await session.evaluate(() => window.plovantricFit), []);
    }));

  // Each: the frame, what is in it, what its line must say, and the side of the black square that the page's
  // style alone gives the canvas there.
  const smallTroubles = [
    ['a 300 x 200 frame whose sandbox stops all scripts', '<iframe width="300" height="200" sandbox=""></iframe>',
      undefined, scriptless, 200],
    ['a 568 x 320 frame, a phone held sideways, in a browser with no WebGL', '<iframe width="568" height="320"></iframe>',
      withoutWebGL(fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8')), trouble, 320],
  ];
  for (const [where, frame, page, said, side] of smallTroubles) {
    it(`says why it cannot start where it is seen, in ${where}`, () =>
      withPage(framingPage(where.replace(/\W+/g, '-'), [frame], page), async (session) => {
        const view = await frameViewOnce(session, 0, (seen) => seen.line !== null && said.test(seen.line.text));
        assert.ok(view.line, `no line shows: ${JSON.stringify(view)}`);
        assert.match(view.line.text, said);
        assert.ok(view.line.inView, 'the line is not all in view');
        assert.deepEqual([view.canvas.shownWidth, view.canvas.shownHeight], [side, side], 'the black square');
      }));
  }

  it('draws or says why, all in view, in each of 20 frames of the page on one page, more than the browser gives ' +
    'contexts to, and draws again in one that says why once clicked there', { undisturbed: true }, (t) =>
    withPage(framingPage('20', Array.from({ length: 20 }, () => '<iframe width="100" height="100"></iframe>')),
      async (session) => {
        const shown = (view) => view.canvas.width === 100;
        const deadline = Date.now() + contextLostLineMs + waits.drawMs;
        for (let frame = 0; frame < 20; frame += 1) {
          await frameViewOnce(session, frame, (view) => shown(view) || view.line !== null, Math.max(0, deadline - Date.now()));
        }
        await delay(contextLostLineMs + 1000); // for the last frames' contexts to be lost and said
        let said = 0;
        let saying = null;
        for (let frame = 0; frame < 20; frame += 1) {
          const view = await session.evaluateInFrame(frame, frameView);
          if (view.line) {
            assert.match(view.line.text, lostLine, `frame ${frame}`);
            assert.ok(view.line.inView, `frame ${frame}: the line is not all in view`);
            said += 1;
            saying = saying === null ? frame : saying;
          } else {
            const shot = path.join(artifacts, `framed-20-${frame}.png`);
            const { ok, report } = await session.bufferShowsScene(checker, 100, 100, shot, frame);
            assert.ok(ok, `frame ${frame}: ${report}`);
          }
        }
        t.diagnostic(`${said} of 20 frames say that the browser took their graphics away`);
        const allDraw = PageSession.limitOf(engine, 'manyContexts');
        if (allDraw) {
          t.diagnostic(`no frame need say why: ${allDraw}`);
        } else {
          assert.ok(said > 0, 'every frame drew: the browser took no context away');
        }
        if (saying !== null) {
          // As its line says (the browser may then take another frame's context, as it should).
          await session.sendInput('mouse', '#trouble', saying);
          assert.equal(await frameShowsScene(session, saying, 100, `framed-20-${saying}-clicked`), '',
            `frame ${saying} drew nothing once clicked`);
          const view = await frameViewOnce(session, saying, (seen) => seen.line === null);
          assert.equal(view.line, null, `frame ${saying} still says why once it drew`);
        }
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

  // An unpacked page on which no case ran would pass.
  assert.ok(cases > 0, 'no case runs here: none is marked unpacked');
});
