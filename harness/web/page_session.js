// One page in one browser: its own static server and browser, what the page logs and fetches, its frames and drawing, its canvas.
'use strict';
const { engineNamed, launchBrowser, viewport } = require('./browsers');
const { checkPicture } = require('./picture_check');
const path = require('path');
const { pathToFileURL } = require('url');
const { serveFolder } = require('./static_server');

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

// Runs in the page before its own scripts, as in a browser with WebGL off.
function refuseWebGL() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return /webgl/i.test(type) ? null : getContext.call(this, type, ...rest);
  };
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Closes a browser, and kills it when it does not close.
async function closeBrowser(browser) {
  await browser.close().catch(() => browser.process() && browser.process().kill('SIGKILL'));
}

class PageSession {
  // Serves folder, starts the engine's browser and loads the page's
  // index.html. Options: fromFile, to open it as a file:// address instead
  // of from the server; withoutWebGL, to load it in a browser that offers no
  // WebGL (every canvas refuses a WebGL context); devicePixelRatio, the
  // device's pixels per CSS pixel from the start; servedFrom, a folder that
  // the server serves instead, of which folder is a sub-folder, as a page
  // unpacked into a site is.
  static async open(engine, folder, options = {}) {
    const browser = await launchBrowser(engine);
    try {
      return await PageSession.openIn(browser, engine, folder, { ...options, ownsBrowser: true });
    } catch (error) {
      await closeBrowser(browser);
      throw error;
    }
  }

  // The same in the engine's browser that is already running, which close()
  // leaves open unless ownsBrowser says the session is to close it.
  static async openIn(browser, engine, folder, options = {}) {
    const { ownsBrowser = false, fromFile = false, withoutWebGL = false, devicePixelRatio = 1 } = options;
    const { servedFrom = folder } = options;
    const session = new PageSession(engine);
    session.browser = ownsBrowser ? browser : null;
    const below = path.relative(servedFrom, folder).split(path.sep).map(encodeURIComponent).join('/');
    try {
      session.server = await serveFolder(servedFrom);
      session.page = await browser.newPage();
      session.record();
      await session.page.evaluateOnNewDocument(watchFrames);
      if (devicePixelRatio !== 1) {
        await session.page.setViewport({ ...viewport, deviceScaleFactor: devicePixelRatio });
      }
      if (withoutWebGL) {
        await session.page.evaluateOnNewDocument(refuseWebGL);
      }
      const address = fromFile
        ? pathToFileURL(path.join(path.resolve(folder), 'index.html')).href
        : session.server.url + (below ? below + '/' : '');
      await session.page.goto(address, { waitUntil: 'load', timeout: 30000 });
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

  // Waits at most timeoutMs for a WebGL call that draws after watch() gave
  // before; rejects, saying after what, when none came.
  async waitForDrawAfter(before, what, timeoutMs = 15000) {
    try {
      await this.page.waitForFunction(
        (draws) => window.plovantricWatch.draws > draws, { timeout: timeoutMs, polling: 50 }, before.draws);
    } catch {
      throw new Error(`nothing was drawn within ${timeoutMs} ms of ${what}`);
    }
    // Let the compositor put the frame on the screen.
    await delay(100);
  }

  // Asks the toolkit to resize the canvas, as a window manager resizes the
  // desktop window, and waits for nothing.
  askReshape(width, height) {
    return this.page.evaluate((w, h) => window.Module._glutReshapeWindow(w, h), width, height);
  }

  // The same, waiting for the frame drawn after it.
  async reshape(width, height) {
    const before = await this.watch();
    await this.askReshape(width, height);
    await this.waitForDrawAfter(before, `the reshape to ${width} x ${height}`);
  }

  // Loses the canvas's WebGL context, as when the GPU process crashes or
  // resets, and restores it (WEBGL_lose_context) when the browser allows;
  // waits for the frame drawn after that.
  async loseAndRestoreContext() {
    const before = await this.watch();
    await this.page.evaluate(() => {
      const gl = document.querySelector('canvas').getContext('webgl');
      const extension = gl.getExtension('WEBGL_lose_context');
      gl.canvas.addEventListener('webglcontextlost', () => setTimeout(() => extension.restoreContext(), 0), { once: true });
      extension.loseContext();
    });
    await this.waitForDrawAfter(before, 'the context was lost and restored');
  }

  // Zooms the page as the browser's zoom does: ratio device pixels per CSS
  // pixel, the viewport's CSS size shrunk to match (the device's pixels stay
  // the same); waits for the frame drawn at that ratio.
  async zoom(ratio) {
    const before = await this.watch();
    await this.page.setViewport({
      ...viewport,
      width: Math.round(viewport.width / ratio),
      height: Math.round(viewport.height / ratio),
      deviceScaleFactor: ratio,
    });
    await this.waitForDrawAfter(before, `the zoom to ${ratio * 100} %`);
  }

  // Sends the page one kind of input over its canvas's centre: "touch" (a
  // tap), "mouse" (a move and a click), "keys" (a letter and an arrow key)
  // or "wheel" (a turn of the wheel).
  async sendInput(kind) {
    const { x, y } = await this.page.evaluate(() => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    const inputs = {
      touch: () => this.page.touchscreen.tap(x, y),
      mouse: async () => {
        await this.page.mouse.move(x, y);
        await this.page.mouse.click(x + 10, y + 10);
      },
      keys: async () => {
        await this.page.keyboard.press('a');
        await this.page.keyboard.press('ArrowLeft');
      },
      wheel: async () => {
        await this.page.mouse.move(x, y);
        await this.page.mouse.wheel({ deltaY: 120 });
      },
    };
    if (!inputs[kind]) {
      throw new Error(`no input "${kind}": use one of ${Object.keys(inputs).join(', ')}`);
    }
    await inputs[kind]();
  }

  title() {
    return this.page.title();
  }

  // The text that the page shows.
  text() {
    return this.page.evaluate(() => document.body.innerText.trim());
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

  // The same for a canvas that must show nothing yet: black all over.
  async canvasIsBlank(checker, width, height, shotPath) {
    await this.screenshotCanvas(shotPath);
    return checkPicture(checker, shotPath, width, height, 'blank', shotPath.replace(/\.png$/, '-expected.png'));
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

module.exports = { PageSession, closeBrowser };
