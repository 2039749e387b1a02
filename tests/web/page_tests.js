// The web page in a real browser: its title and canvas, its exact picture, reshaped, idle, silent, and a broken page caught.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { describe, it } = require('node:test');
const { PageSession } = require('../../harness/web/page_session');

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
const title = 'plovantricGlut';
const size = 400;

fs.rmSync(artifacts, { recursive: true, force: true });
fs.mkdirSync(artifacts, { recursive: true });

// Runs a test's body on its own page session, always closed afterwards.
async function withPage(folder, body) {
  const session = await PageSession.open(engine, folder);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

// The canvas shows the scene at that size; the capture stays in artifacts/.
async function showsScene(session, width, height, name) {
  const shot = path.join(artifacts, `${name}-${width}x${height}.png`);
  const { ok, report } = await session.canvasShowsScene(checker, width, height, shot);
  return ok ? '' : `${report}; the expected picture is beside it`;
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
  for (const message of await session.unexpectedConsoleMessages()) {
    problems.push(`console ${message.type}: ${message.text}`);
  }
  problems.push(...(await session.pageErrors()).map((error) => `page error: ${error}`));
  problems.push(...(await session.failedRequests()).map((request) => `failed request: ${request}`));
  return problems;
}

// A copy of the page with its wasm file broken in one way.
function brokenPage(name, breakWasm) {
  const folder = path.join(artifacts, `page-${name}`);
  fs.mkdirSync(folder, { recursive: true });
  for (const file of fs.readdirSync(pageFolder).filter((file) => /\.(html|js|wasm)$/.test(file))) {
    fs.copyFileSync(path.join(pageFolder, file), path.join(folder, file));
  }
  breakWasm(path.join(folder, 'plovantricGlut.wasm'));
  return folder;
}

describe(`the page in ${engine}`, { concurrency: true, timeout: 120000 }, () => {
  it(`is titled "${title}" and shows one ${size} x ${size} canvas and nothing else`, () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      assert.equal(await session.title(), title);
      assert.deepEqual(await session.canvases(), [{ width: size, height: size, shownWidth: size, shownHeight: size }]);
      assert.equal(await session.evaluate(() => document.body.innerText.trim()), '', 'the page shows text');
    }));

  it('shows two white shapes on black, exactly, and logs nothing but the emulation warnings', () =>
    withPage(pageFolder, async (session) => {
      assert.deepEqual(await problemsOf(session, 'scene'), []);
    }));

  it('stretches the picture when the toolkit reshapes the canvas to 800 x 400', () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      await session.reshape(800, 400);
      assert.equal(await showsScene(session, 800, 400, 'reshaped'), '');
    }));

  it('requests no frame and draws nothing for 2 s when left alone', () =>
    withPage(pageFolder, async (session) => {
      await session.waitForFirstPaint();
      const before = await session.watch();
      await new Promise((resolve) => setTimeout(resolve, 2000));
      const after = await session.watch();
      assert.equal(after.frames, before.frames, 'animation frames ran');
      assert.equal(after.draws, before.draws, 'WebGL drew');
      assert.equal(before.frames, 1, 'the first paint took more than one frame');
    }));

  const brokenWasmFiles = [
    ['missing', (wasm) => fs.rmSync(wasm)],
    ['corrupt', (wasm) => fs.writeFileSync(wasm, Buffer.from('not a WebAssembly module\n'))],
  ];
  for (const [name, breakWasm] of brokenWasmFiles) {
    it(`fails, with a console error, when its wasm file is ${name}`, () =>
      withPage(brokenPage(name, breakWasm), async (session) => {
        const problems = await problemsOf(session, `broken-${name}`);
        assert.ok(problems.some((problem) => problem.startsWith('no frame was drawn')), problems.join('\n'));
        assert.ok((await session.consoleErrors()).length > 0, 'no console error');
      }));
  }
});
