// One page in one browser: its own static server and browser, what the page logs and fetches, its frames and drawing, its canvas.
'use strict';
const path = require('path');
const { engineNamed, launchBrowser } = require('./browsers');
const { checkPicture } = require('./picture_check');
const { serveFolder } = require('./static_server');

// Emscripten's own warnings about its GL emulation, which it logs whenever
// the emulation is linked in; anything else on the console is the page's.
const emulationWarnings = [
  'WARNING: using emscripten GL emulation. This is a collection of limited workarounds, do not expect it to work.',
  'WARNING: using emscripten GL emulation unsafe opts. If weirdness happens, try -s GL_UNSAFE_OPTS=0',
  'WARNING: using emscripten GL immediate mode emulation. This is very limited in what it supports',
];

// Runs in the page before its own scripts: counts animation frames and the
// WebGL calls that draw, and notes when the first frame that drew ended.
function watchFrames() {
  const watch = { frames: 0, draws: 0, firstPaintMs: null };
  window.plovantricWatch = watch;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      watch.frames += 1;
      const drawsBefore = watch.draws;
      callback(time);
      if (watch.firstPaintMs === null && watch.draws > drawsBefore) {
        watch.firstPaintMs = performance.now();
      }
    });
  for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    for (const name of ['clear', 'drawArrays', 'drawElements']) {
      const original = context && context.prototype[name];
      if (original) {
        context.prototype[name] = function (...args) {
          watch.draws += 1;
          return original.apply(this, args);
        };
      }
    }
  }
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Closes a browser, and kills it when it does not close.
async function closeBrowser(browser) {
  await browser.close().catch(() => browser.process() && browser.process().kill('SIGKILL'));
}

class PageSession {
  // Serves folder, starts the engine's browser and loads the page's index.html.
  // With servedFrom, the server serves that folder instead, of which folder
  // is a sub-folder, as a page unpacked into a site is.
  static async open(engine, folder, { servedFrom = folder } = {}) {
    const browser = await launchBrowser(engine);
    try {
      return await PageSession.openIn(browser, engine, folder, { ownsBrowser: true, servedFrom });
    } catch (error) {
      await closeBrowser(browser);
      throw error;
    }
  }

  // The same in the engine's browser that is already running, which close()
  // leaves open unless ownsBrowser says the session is to close it.
  static async openIn(browser, engine, folder, { ownsBrowser = false, servedFrom = folder } = {}) {
    const session = new PageSession(engine);
    session.browser = ownsBrowser ? browser : null;
    const below = path.relative(servedFrom, folder).split(path.sep).map(encodeURIComponent).join('/');
    try {
      session.server = await serveFolder(servedFrom);
      session.page = await browser.newPage();
      session.record();
      await session.page.evaluateOnNewDocument(watchFrames);
      await session.page.goto(session.server.url + (below ? below + '/' : ''), { waitUntil: 'load', timeout: 30000 });
    } catch (error) {
      await session.close();
      throw error;
    }
    return session;
  }

  constructor(engine) {
    this.ties = engineNamed(engine).ties;
    this.consoleMessages = []; // { type, text }
    this.pageErrors = [];
    this.failedRequests = []; // "URL: reason"
  }

  record() {
    this.page.on('console', (message) => this.consoleMessages.push({ type: message.type(), text: message.text() }));
    this.page.on('pageerror', (error) => this.pageErrors.push(String(error.message || error)));
    this.page.on('requestfailed', (request) =>
      this.failedRequests.push(`${request.url()}: ${(request.failure() || {}).errorText || 'failed'}`));
    this.page.on('response', (response) => {
      if (response.status() >= 400) {
        this.failedRequests.push(`${response.url()}: HTTP ${response.status()}`);
      }
    });
  }

  // Console messages other than the emulation's known warnings.
  unexpectedConsoleMessages() {
    return this.consoleMessages.filter(
      (message) => !(message.type === 'warn' && emulationWarnings.includes(message.text)));
  }

  consoleErrors() {
    return this.consoleMessages.filter((message) => message.type === 'error');
  }

  watch() {
    return this.page.evaluate(() => ({ ...window.plovantricWatch }));
  }

  // Waits at most timeoutMs for a frame that drew; rejects, saying so, when none came.
  async waitForFirstPaint(timeoutMs = 15000) {
    try {
      await this.page.waitForFunction(() => window.plovantricWatch.firstPaintMs !== null, {
        timeout: timeoutMs,
        polling: 50,
      });
    } catch (error) {
      throw new Error(`no frame was drawn within ${timeoutMs} ms (${error.message})`);
    }
    // Let the compositor put the frame on the screen.
    await delay(100);
  }

  // Resizes the canvas through the toolkit, as a window manager resizes the
  // desktop window, and waits at most timeoutMs for the frame drawn after it.
  async reshape(width, height, timeoutMs = 15000) {
    const before = await this.watch();
    await this.page.evaluate((w, h) => window.Module._glutReshapeWindow(w, h), width, height);
    try {
      await this.page.waitForFunction(
        (draws) => window.plovantricWatch.draws > draws, { timeout: timeoutMs, polling: 50 }, before.draws);
    } catch {
      throw new Error(`nothing was drawn within ${timeoutMs} ms of the reshape to ${width} x ${height}`);
    }
    await delay(100);
  }

  canvases() {
    return this.page.evaluate(() =>
      Array.from(document.querySelectorAll('canvas'), (canvas) => {
        const box = canvas.getBoundingClientRect();
        return { width: canvas.width, height: canvas.height, shownWidth: box.width, shownHeight: box.height };
      }));
  }

  // Saves what the page shows of its canvas as a PNG file.
  async screenshotCanvas(path) {
    const canvas = await this.page.$('canvas');
    if (!canvas) {
      throw new Error('the page has no canvas');
    }
    await canvas.screenshot({ path });
  }

  // Saves what the canvas shows as shotPath (a .png file) and has the picture
  // checker judge it with the engine's tie rule. On a mismatch the expected
  // picture is left beside it, its name ending in -expected.png. Resolves to
  // { ok, report }.
  async canvasShowsScene(checker, width, height, shotPath) {
    await this.screenshotCanvas(shotPath);
    return checkPicture(checker, shotPath, width, height, this.ties, shotPath.replace(/\.png$/, '-expected.png'));
  }

  async close() {
    if (this.browser) {
      await closeBrowser(this.browser);
      this.browser = null;
    } else if (this.page) {
      await this.page.close().catch(() => {});
    }
    this.page = null;
    if (this.server) {
      await this.server.close();
      this.server = null;
    }
  }
}

module.exports = { PageSession, closeBrowser, emulationWarnings };
