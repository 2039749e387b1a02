// The web page in a real browser: its title and canvas, its exact picture (reshaped, at device pixels, after a lost
// context, from file://), idle and deaf to input, silent, and saying so on the page when it cannot run.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { describe, it } = require('node:test');
const { setTimeout: delay } = require('node:timers/promises');
const { PageSession } = require('../../harness/web/page_session');
const { title, windowSize: size } = require('../../harness/web/program');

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

describe(`the page in ${engine}`, { concurrency: true, timeout: 120000 }, () => {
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

  it('caps a reshape past the largest drawing buffer, the picture exact at the size it has',
    { skip: PageSession.limitOf(engine, 'canvasWiderThanTheScreen') }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.reshape(100000, 400);
      const [canvas] = await session.canvases();
      assert.ok(canvas.width < 100000 && canvas.width > 0 && canvas.height > 0, `the canvas is ${canvas.width} wide`);
      assert.deepEqual([canvas.shownWidth, canvas.shownHeight], [canvas.width, canvas.height]);
      assert.equal(await showsScene(session, canvas.width, canvas.height, 'capped'), '');
    }));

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

  it('redraws at device pixels when the browser zooms to 200 %', { skip: PageSession.limitOf(engine, 'zoom') }, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.zoom(2);
      assert.deepEqual(await session.canvases(), [{ width: 800, height: 800, shownWidth: size, shownHeight: size }]);
      assert.equal(await showsScene(session, 800, 800, 'zoomed'), '');
    }));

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
