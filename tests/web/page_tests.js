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
// The folder that the server serves, when the page is a sub-folder of it.
const site = process.env.PLOVANTRIC_WEB_SITE || pageFolder;
// The page's line for visitors when it cannot start, and when the browser keeps its lost context.
const trouble = /^plovantricGlut could not start: .+\. It needs WebGL: try another browser, or reload the page\.$/;
const lostLine = /^plovantricGlut cannot show its picture: the browser took its graphics away\. Reload the page, or click it, to get them back\.$/;
// The page's markup's line, for when its script does not run.
const scriptless = /^plovantricGlut could not start: its script did not run\. Turn JavaScript on; if this page is in a frame that stops its scripts \(a sandbox\), open it on its own\.$/;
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

// Runs a test's body on its own page session, always closed afterwards. options.app serves the page as an app
// (with its app-headers.txt): 'first visit' as that, 'in control' loaded again through its worker once that controls
// it, so that the worker serves it from its start.
async function withPage(folder, body, options = {}) {
  const { app = null, ...rest } = options;
  const headers = app ? { ...appHeaders, ...rest.headers } : rest.headers;
  const session = await PageSession.open(engine, folder,
    { servedFrom: folder === pageFolder ? site : folder, ...rest, headers, app: app !== null });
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
  const folder = path.join(artifacts, `site-${name}`);
  fs.mkdirSync(folder, { recursive: true });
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

// A page on the server's other name, 127.0.0.1's localhost, so another origin, that holds frames (each as its tag
// gives it, with no src) of the page, or of page when given: the folder the server is to serve.
function framingPage(name, frames, page = fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8')) {
  const folder = path.join(artifacts, `framed-${name}`);
  fs.mkdirSync(path.join(folder, 'page'), { recursive: true });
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
    frame.src = location.href.replace('//127.0.0.1', '//localhost') + 'page/';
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
        // The largest the browser gives: the buffer that a canvas of the size asked for gets.
        assert.equal(`${canvas.width} x ${canvas.height}`, await session.evaluate((w, h) => {
          const probe = document.createElement('canvas');
          probe.width = w;
          probe.height = h;
          const gl = probe.getContext('webgl');
          return `${gl.drawingBufferWidth} x ${gl.drawingBufferHeight}`;
        }, width, height), 'the window is capped to less than the browser gives');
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
        await session.reshape(size, size);
        assert.deepEqual(await session.canvases(), [{ width: size, height: size, shownWidth: size, shownHeight: size }],
          'reshaped back');
        assert.equal(await showsScene(session, size, size, `${name}-back`), '');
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


  it(`names the picture for a screen reader: "${pictureName}"`, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      assert.ok(await session.hasAccessible('canvas', 'image', pictureName), 'the canvas has no such role and name');
    }));

  // Each: the screen's width and height in CSS pixels, and its device pixel ratio.
  const phones = [[320, 568, 2], [320, 568, 3], [568, 320, 2]];
  for (const [width, height, ratio] of phones) {
    it(`shows the whole picture, as big as it can, exactly, on a ${width} x ${height} touch screen at ratio ${ratio}`,
      { skip: PageSession.limitOf(engine, 'phoneScreen') }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        const shown = Math.min(size, width, height);
        assert.deepEqual(await session.layout(), { onScreen: [shown, shown], scrolls: false });
        const [canvas] = await session.canvases();
        assert.deepEqual([canvas.width, canvas.height], [shown * ratio, shown * ratio]);
        const { ok, report } = await session.bufferShowsScene(checker, shown * ratio, shown * ratio,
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
    }, { app: 'first visit' }));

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

  for (const app of [null, 'in control']) {
    it(`shows the picture again once its lost WebGL context is restored, saying nothing${withWorker(app)}`, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        await session.loseAndRestoreContext();
        assert.equal(await showsScene(session, size, size, `${app ? 'app-' : ''}restored`), '');
        assert.equal(await session.text(), '', 'the page shows text');
        assert.deepEqual(await noisesOf(session), []);
      }, { app }));
  }


  // Each: what changes while the context is lost, why the engine cannot make it change, how, and the window's
  // size after it (CSS pixels) at its device pixel ratio.
  const whileLost = [
    ['a reshape to 500 x 300', false, (session) => session.askReshape(500, 300), [500, 300], 1],
    ['a zoom to 200 %', PageSession.limitOf(engine, 'zoom'), (session) => session.zoom(2, false), [size, size], 2],
  ];
  for (const [what, skip, change, [width, height], ratio] of whileLost) {
    it(`keeps ${what} made while its WebGL context is lost and shows it exactly once restored`, { skip }, () =>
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

  // Each: how the page is asked to get its context back, and why the engine cannot do it.
  const askings = [
    ['clicked', (session) => session.sendInput('mouse'), false],
    ['shown again after another tab', (session) => session.showAgain(), PageSession.limitOf(engine, 'showAgain')],
  ];
  for (const [when, ask, skip] of askings) {
    it(`says so within ${contextLostLineMs} ms when its lost context does not come back, its canvas black, and asks ` +
      `for it back when ${when}`, { skip }, () =>
      withPage(pageFolder, async (session) => {
        await session.waitForFirstPaint();
        await session.loseContext();
        await session.waitForText(lostLine, contextLostLineMs + waits.drawMs);
        // The browser puts the line shown into its accessibility tree a moment later.
        const deadline = Date.now() + waits.drawMs;
        while (!(await session.hasAccessible('#trouble', 'alert', null))) {
          assert.ok(Date.now() < deadline, `the line is no alert within ${waits.drawMs} ms of being shown`);
          await delay(200);
        }
        const name = `lost-for-good-${when.replace(/\W+/g, '-')}`;
        const { ok, report } = await session.canvasIsBlank(checker, size, size, path.join(artifacts, `${name}.png`));
        assert.ok(ok, report);
        const before = await session.watch();
        await ask(session);
        await session.waitForDrawAfter(before, `the page ${when} with its context lost`);
        assert.equal(await session.text(), '', 'the line stayed');
        assert.equal(await showsScene(session, size, size, `${name}-back`), '');
      }));
  }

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

  // Each: the frame, what is in it, and what its line must say.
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

  it('draws or says why in each of 20 frames of the page on one page, more than the browser gives contexts to', (t) =>
    withPage(framingPage('20', Array.from({ length: 20 }, () => '<iframe width="100" height="100"></iframe>')),
      async (session) => {
        const shown = (view) => view.canvas.width === 100;
        const deadline = Date.now() + contextLostLineMs + waits.drawMs;
        for (let frame = 0; frame < 20; frame += 1) {
          await frameViewOnce(session, frame, (view) => shown(view) || view.line !== null, Math.max(0, deadline - Date.now()));
        }
        await delay(contextLostLineMs + 1000); // for the last frames' contexts to be lost and said
        let said = 0;
        for (let frame = 0; frame < 20; frame += 1) {
          const view = await session.evaluateInFrame(frame, frameView);
          if (view.line) {
            assert.match(view.line.text, lostLine, `frame ${frame}`);
            said += 1;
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
