// One page in one browser: its own static server and browser, what the page logs and fetches, its frames and drawing,
// its canvas. The tests talk to the page through this alone, whichever driver the engine needs (see drivers/).
'use strict';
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

class PageSession {
  // Serves folder, starts the engine's browser and loads the page's index.html.
  static async open(engine, folder) {
    const browser = await launchBrowser(engine);
    try {
      return await PageSession.openIn(browser, engine, folder, { ownsBrowser: true });
    } catch (error) {
      await browser.close();
      throw error;
    }
  }

  // The same in the engine's browser that is already running (launchBrowser
  // starts one), which close() leaves open unless ownsBrowser says the
  // session is to close it.
  static async openIn(browser, engine, folder, { ownsBrowser = false } = {}) {
    const session = new PageSession(engine);
    session.browser = ownsBrowser ? browser : null;
    try {
      session.server = await serveFolder(folder);
      session.page = await browser.openPage(session.server, `(${watchFrames})();`);
    } catch (error) {
      await session.close();
      throw error;
    }
    return session;
  }

  constructor(engine) {
    this.ties = engineNamed(engine).ties;
  }

  // Runs fn(...args) in the page and resolves to its result, which must survive JSON.
  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  title() {
    return this.page.title();
  }

  // What the page logged, as { type, text }, type as the console method's name ("warn", "error", ...).
  consoleMessages() {
    return this.page.consoleMessages();
  }

  // The errors that the page's scripts threw and did not catch.
  pageErrors() {
    return this.page.pageErrors();
  }

  // The page's requests that failed, as "URL: reason".
  failedRequests() {
    return this.page.failedRequests();
  }

  // The bytes of the page's files that its server sent.
  bytesSent() {
    return this.server.bytesSent();
  }

  // Console messages other than the emulation's known warnings.
  async unexpectedConsoleMessages() {
    return (await this.consoleMessages()).filter(
      (message) => !(message.type === 'warn' && emulationWarnings.includes(message.text)));
  }

  async consoleErrors() {
    return (await this.consoleMessages()).filter((message) => message.type === 'error');
  }

  watch() {
    return this.page.evaluate(() => ({ ...window.plovantricWatch }));
  }

  // Waits at most timeoutMs for a frame that drew; rejects, saying so, when none came.
  async waitForFirstPaint(timeoutMs = 15000) {
    try {
      await this.page.waitFor(() => window.plovantricWatch.firstPaintMs !== null, timeoutMs);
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
      await this.page.waitFor((draws) => window.plovantricWatch.draws > draws, timeoutMs, before.draws);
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
  screenshotCanvas(path) {
    return this.page.screenshotCanvas(path);
  }

  // Saves what the canvas shows as shotPath (a .png file) and has the picture
  // checker judge it with the engine's tie rule, again until it shows the
  // scene or timeoutMs pass: a browser may still be taking its own loading
  // bar off the screen (WebKit's MiniBrowser draws one over the page). On a
  // mismatch the expected picture is left beside the last capture, its name
  // ending in -expected.png. Resolves to { ok, report }.
  async canvasShowsScene(checker, width, height, shotPath, timeoutMs = 3000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      await this.screenshotCanvas(shotPath);
      const verdict = await checkPicture(
        checker, shotPath, width, height, this.ties, shotPath.replace(/\.png$/, '-expected.png'));
      if (verdict.ok || Date.now() > deadline) {
        return verdict;
      }
      await delay(200);
    }
  }

  async close() {
    if (this.browser) {
      await this.browser.close();
      this.browser = null;
    } else if (this.page) {
      await this.page.close();
    }
    this.page = null;
    if (this.server) {
      await this.server.close();
      this.server = null;
    }
  }
}

module.exports = { PageSession, emulationWarnings };
