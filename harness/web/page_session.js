// One page in a browser: its own static server, its browser of its own or one kept for many pages, what the page logs
// and fetches, its frames and drawing, its canvas. The tests talk to the page through this alone, whichever driver
// the engine needs (see drivers/).
'use strict';
const { execFile } = require('child_process');
const fs = require('fs');
const path = require('path');
const { setTimeout: delay } = require('node:timers/promises');
const { engineNamed, launchBrowser } = require('./browsers');
const { checkBrowser, checkPage } = require('./drivers/contract');
const { inSeconds, machineLoad } = require('./machine');
const { checkPicture } = require('./picture_check');
const { waits } = require('./program');
const { serveFolder } = require('./static_server');
const { startXServer } = require('./x_server');

// Runs in the page before its own scripts: counts animation frames, the
// WebGL calls that draw and the page's restores from the back/forward cache,
// and notes when the first frame that drew ended.
function watchFrames() {
  const watch = { frames: 0, draws: 0, firstPaintMs: null, restores: 0 };
  window.plovantricWatch = watch;
  window.addEventListener('pageshow', (event) => { watch.restores += event.persisted ? 1 : 0; });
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

// Runs in the page before its own scripts: loses the first WebGL context that
// the page creates, as a browser does that takes it for another page's or
// has no GPU to give, "as created" (before getContext returns) or "before its
// first frame" (at the first animation frame once the page is shown, before
// the page's own callback), through the extension that loseContext and
// restoreContext below use.
function loseFirstContext(when) {
  let gl = null;
  const lose = () => {
    window.plovantricLoser = gl.getExtension('WEBGL_lose_context');
    window.plovantricLoser.loseContext();
  };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const context = getContext.call(this, type, ...rest);
    if (context && /webgl/i.test(type) && !gl) {
      gl = context;
      window.plovantricLost = false;
      this.addEventListener('webglcontextlost', () => { window.plovantricLost = true; }, { once: true });
      if (when === 'as created') {
        lose();
      }
    }
    return context;
  };
  if (when === 'before its first frame') {
    let shown = false;
    window.addEventListener('pageshow', () => { shown = true; });
    const request = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => request((time) => {
      if (gl && !window.plovantricLoser) {
        if (!shown) {
          window.requestAnimationFrame(callback); // its frame comes once the page is shown
          return;
        }
        lose();
      }
      callback(time);
    });
  }
}

// Runs in the page before its own scripts, as in a browser with WebGL off.
function refuseWebGL() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return /webgl/i.test(type) ? null : getContext.call(this, type, ...rest);
  };
}

// Starts the engine's browser with those settings (launchBrowser's, in browsers.js), on an X server of its own where
// ownDisplay is true and the engine needs a display; resolves to { browser, xServer } (xServer null when none), and
// ends both if the browser does not start or fails the driver contract.
async function launchOnItsDisplay(engine, settings, ownDisplay) {
  const xServer = ownDisplay && engineNamed(engine).needsDisplay ? await startXServer() : null;
  let browser;
  try {
    browser = await launchBrowser(engine, xServer ? { ...settings, display: xServer.display } : settings);
    checkBrowser(browser);
  } catch (error) {
    await (browser && browser.close());
    await (xServer && xServer.close());
    throw error;
  }
  return { browser, xServer };
}

// Browsers kept for the page sessions that share them (PageSession.open's keptBrowsers): one for each engine and
// launch settings, started when a session first asks for it; each session's page has a browser context and a window
// of its own in it. For the undisturbed sessions, lanes: a browser on an X server of its own (for an engine that
// needs a display), which holds one session's page at a time, and is kept for the next such session once that page
// has closed, so that no window of another page comes or goes on its display while a page is there (its pages, one
// after another, share its cookies, which neither the page nor its tests set). close() ends them all.
class KeptBrowsers {
  constructor() {
    this.browsers = new Map(); // JSON of [engine, settings] -> Promise of the browser
    this.idleLanes = new Map(); // JSON of [engine, settings] -> the lanes that hold no page
    this.lanes = []; // every lane started: { key, browser, xServer }
  }

  // Resolves to the engine's browser started with those settings (launchBrowser's, in browsers.js), started once:
  // every session that asks for a browser that did not start is told why.
  browser(engine, settings) {
    const key = JSON.stringify([engine, settings]);
    if (!this.browsers.has(key)) {
      const started = launchOnItsDisplay(engine, settings, false).then(({ browser }) => browser);
      started.catch(() => {}); // said to each session that asks
      this.browsers.set(key, started);
    }
    return this.browsers.get(key);
  }

  // Resolves to a lane for the engine and those settings that holds no page: one that an earlier session gave back
  // (giveBack), or a new one.
  async lane(engine, settings) {
    const key = JSON.stringify([engine, settings]);
    const idle = this.idleLanes.get(key);
    if (idle && idle.length > 0) {
      return idle.pop();
    }
    const lane = { key, ...(await launchOnItsDisplay(engine, settings, true)) };
    this.lanes.push(lane);
    return lane;
  }

  // The lane's page has closed: the lane is kept for the next session.
  giveBack(lane) {
    if (!this.idleLanes.has(lane.key)) {
      this.idleLanes.set(lane.key, []);
    }
    this.idleLanes.get(lane.key).push(lane);
  }

  // A lane whose page would not close holds what is left of it: it is ended, not kept.
  async endLane(lane) {
    this.lanes = this.lanes.filter((kept) => kept !== lane);
    await closeLane(lane);
  }

  async close() {
    const started = [...this.browsers.values()];
    const lanes = this.lanes;
    this.browsers.clear();
    this.idleLanes.clear();
    this.lanes = [];
    await Promise.all([...started.map((browser) => browser.then((running) => running.close(), () => {})),
      ...lanes.map(closeLane)]);
  }
}

// Ends a lane's browser, then its X server.
async function closeLane(lane) {
  await lane.browser.close().catch(() => {});
  await (lane.xServer && lane.xServer.close());
}

// Runs one of poppler-utils' programs; resolves to what it printed.
function poppler(program, args) {
  return new Promise((resolve, reject) => {
    execFile(program, args, (error, stdout, stderr) =>
      (error ? reject(new Error(`${program} (poppler-utils): ${stderr.trim() || error.message}`)) : resolve(stdout)));
  });
}

class PageSession {
  // Serves folder, starts the engine's browser and loads the page's
  // index.html. Options: fromFile, to open it as a file:// address instead
  // of from the server; withoutWebGL, to load it in a browser that offers no
  // WebGL (every canvas refuses a WebGL context); devicePixelRatio, the
  // device's pixels per CSS pixel from the start; servedFrom, a folder that
  // the server serves instead, of which folder is a sub-folder, as a page
  // unpacked into a site is; screen, { width, height } in CSS pixels, a
  // phone's screen with touch; headers, sent by the server with every file,
  // or only with those below the folder headersBelow ('page/', say);
  // app, true for a page served as an app (headers then holding its
  // app-headers.txt), whose workers close() unregisters; contextLost, "as
  // created" or "before its first frame", to have the page's WebGL context
  // lost then (see loseFirstContext; waitForLoss waits for it);
  // withoutJavaScript and colours, as launchBrowser (browsers.js) takes
  // them. keptBrowsers, a KeptBrowsers: the page opens in its browser for the
  // engine and settings, in a browser context and a window of its own,
  // unless the engine gives each page a browser of its own (its
  // browserPerPage says why) or undisturbed is true. undisturbed: the page
  // depends on its visibility, focus or timers, and so opens in a browser
  // that holds no other page, on an X server of its own for an engine that
  // needs a display, where no other window comes or goes (another browser's
  // window mapped on the same display has had Firefox hide the page and show
  // it again): a lane of keptBrowsers where it has them, in a tab of the
  // lane's window, as in a browser of its own; else a browser of its own.
  static async open(engine, folder, options = {}) {
    const { devicePixelRatio, withoutJavaScript, colours, keptBrowsers = null, undisturbed = false } = options;
    const { browserPerPage } = engineNamed(engine);
    if (keptBrowsers && !browserPerPage) {
      // The engines that keep browsers set the device pixel ratio for each page.
      if (!undisturbed) {
        const browser = await keptBrowsers.browser(engine, { withoutJavaScript, colours });
        return PageSession.openIn(browser, engine, folder, { ...options, apart: true });
      }
      const lane = await keptBrowsers.lane(engine, { withoutJavaScript, colours });
      return PageSession.openIn(lane.browser, engine, folder, { ...options, lane: { keptBrowsers, lane } });
    }
    const { browser, xServer } = await launchOnItsDisplay(engine, { devicePixelRatio, withoutJavaScript, colours },
      undisturbed);
    return PageSession.openIn(browser, engine, folder, { ...options, ownsBrowser: true, xServer });
  }

  // The same in the engine's browser that is already running (launchBrowser
  // starts one), which close() leaves open unless ownsBrowser says the
  // session is to close it, and xServer (startXServer's), the display it
  // runs on, with it. apart: the page opens in a browser context and a window
  // of its own, beside other sessions' pages. lane, { keptBrowsers, lane }:
  // the browser is that lane's, which close() gives back once the page has
  // closed.
  static async openIn(browser, engine, folder, options = {}) {
    const { ownsBrowser = false, xServer = null, apart = false, lane = null } = options;
    const { fromFile = false, withoutWebGL = false, devicePixelRatio = 1 } = options;
    const { servedFrom = folder, screen = null, headers = {}, contextLost = null } = options;
    const session = new PageSession(engine);
    session.browser = ownsBrowser ? browser : null;
    session.xServer = xServer;
    session.lane = lane;
    session.apart = apart;
    session.app = Boolean(options.app) && !fromFile;
    const below = path.relative(servedFrom, folder).split(path.sep).map(encodeURIComponent).join('/');
    try {
      session.server = await serveFolder(servedFrom, { headers, headersBelow: options.headersBelow });
      // No script at all for a browser that runs none of the page's: Firefox's protocol then hangs on the next call.
      const preload = options.withoutJavaScript ? '' : [watchFrames, ...(withoutWebGL ? [refuseWebGL] : []),
        ...(contextLost ? [loseFirstContext] : [])].map((fn) => `(${fn})(${JSON.stringify(contextLost)});`).join('\n');
      session.page = await browser.openPage({
        server: session.server,
        url: session.server.url + (below ? below + '/' : ''),
        file: fromFile ? path.join(path.resolve(folder), 'index.html') : null,
        preload,
        devicePixelRatio,
        screen,
        apart,
      });
      checkPage(session.page);
    } catch (error) {
      await session.close();
      throw error;
    }
    return session;
  }

  // Stops the page's server, as a site that is gone (the network's offline
  // switch of a browser's protocol does not reach its service workers).
  stopServer() {
    return this.server.stop();
  }

  // The requests that the server was asked, as "METHOD path", in order.
  requests() {
    return this.server.requests();
  }

  // Has the server answer in a broken way from now on (static_server.js's setFault).
  setServerFault(fault) {
    this.server.setFault(fault);
  }

  // Waits for the page's worker to control it and to have kept the page,
  // and for the page to have put in its manifest, which it does once its
  // worker runs; then has Chromium fetch the manifest and its icon, through
  // the worker, which keeps each before it hands it on.
  async waitForWorker(timeoutMs = waits.drawMs) {
    await this.waitFor(async () => navigator.serviceWorker.controller !== null &&
      document.querySelector('link[rel="manifest"]') !== null &&
      (await caches.match((await navigator.serviceWorker.ready).scope)) !== undefined, timeoutMs,
    "the page's worker controlling it, keeping it and the page's manifest put in");
    await this.installabilityErrors();
  }

  // Loads the page again, as the browser's reload does, and waits at most
  // timeoutMs for the new page to have loaded.
  async reload(timeoutMs = waits.navigateMs) {
    await this.page.evaluate(() => {
      window.plovantricReloaded = true;
      // Once the script's answer is back, so that the reload cuts nothing off.
      setTimeout(() => window.location.reload(), 50);
    });
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      await delay(100);
      if (await this.page.evaluate(() => document.readyState === 'complete' && !window.plovantricReloaded)
        .catch(() => false)) { // the page went while asked
        return;
      }
      if (Date.now() > deadline) {
        throw new Error(`the page did not load again within ${inSeconds(timeoutMs)} (${machineLoad()})`);
      }
    }
  }

  // Served as an app: waits for the page's worker, then loads the page again
  // through it, so that the worker serves it and is in control from its start.
  async loadThroughWorker() {
    await this.waitForWorker();
    await this.reload();
    await this.waitForWorker();
  }

  // The engine's reasons why the page could not be installed as an app, an
  // empty list when it can, or null when the driver cannot ask the engine.
  installabilityErrors() {
    return this.page.installabilityErrors ? this.page.installabilityErrors() : null;
  }

  // Why the engine cannot show or be made to show a behaviour (see
  // browsers.js), or nothing when it can: for a test's skip option.
  static limitOf(engine, behaviour) {
    return (engineNamed(engine).limits || {})[behaviour];
  }

  constructor(engine) {
    this.ties = engineNamed(engine).ties;
  }

  // Runs fn(...args) in the page and resolves to its result, which must survive JSON.
  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  // The same in the page's index-th frame, even one whose own scripts do not run.
  evaluateInFrame(index, fn, ...args) {
    return this.page.evaluateInFrame(index, fn, ...args);
  }

  title() {
    return this.page.title();
  }

  // The text that the page shows.
  text() {
    return this.page.evaluate(() => document.body.innerText.trim());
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

  // The bytes of the page's files that its server sent, raw and as gzip would compress them.
  bytesSent() {
    return this.server.bytesSent();
  }

  gzipBytes() {
    return this.server.gzipBytes();
  }

  watch() {
    return this.page.evaluate(() => ({ ...window.plovantricWatch }));
  }

  // Waits at most timeoutMs for a frame that drew; rejects, saying so, when none came.
  async waitForFirstPaint(timeoutMs = waits.drawMs) {
    try {
      await this.page.waitFor(() => window.plovantricWatch.firstPaintMs !== null, timeoutMs);
    } catch (error) {
      throw new Error(`no frame was drawn within ${inSeconds(timeoutMs)} (${machineLoad()}; ${error.message})`);
    }
    // Let the compositor put the frame on the screen.
    await delay(waits.onScreenMs);
  }

  // Waits at most timeoutMs for fn(...args) to be true in the page; rejects, saying for what, when it was not.
  async waitFor(fn, timeoutMs, what, ...args) {
    try {
      await this.page.waitFor(fn, timeoutMs, ...args);
    } catch (error) {
      throw new Error(`${what}: not within ${inSeconds(timeoutMs)} (${machineLoad()}; ${error.message})`);
    }
  }

  // Waits at most timeoutMs for the page's text to match pattern; rejects, saying what it was, when it did not.
  async waitForText(pattern, timeoutMs) {
    try {
      await this.page.waitFor((source) => new RegExp(source).test(document.body.innerText.trim()), timeoutMs,
        pattern.source);
    } catch {
      throw new Error(`the page's text did not match ${pattern} within ${timeoutMs} ms: "${await this.text()}"`);
    }
  }

  // Waits at most timeoutMs for a WebGL call that draws after watch() gave
  // before; rejects, saying after what, when none came.
  async waitForDrawAfter(before, what, timeoutMs = waits.drawMs) {
    try {
      await this.page.waitFor((draws) => window.plovantricWatch.draws > draws, timeoutMs, before.draws);
    } catch {
      throw new Error(`nothing was drawn within ${inSeconds(timeoutMs)} of ${what} (${machineLoad()})`);
    }
    // Let the compositor put the frame on the screen.
    await delay(waits.onScreenMs);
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
  // resets (WEBGL_lose_context), and waits for the page to hear of it.
  async loseContext() {
    await this.page.evaluate(() => {
      const gl = document.querySelector('canvas').getContext('webgl');
      window.plovantricLoser = gl.getExtension('WEBGL_lose_context');
      // Restorable only once the event has run the page's handlers.
      gl.canvas.addEventListener('webglcontextlost', () => { window.plovantricLost = true; }, { once: true });
      window.plovantricLost = false;
      window.plovantricLoser.loseContext();
    });
    await this.waitForLoss();
  }

  // Waits for the page to have heard of the loss that loseContext or the contextLost option made.
  waitForLoss() {
    return this.waitFor(() => window.plovantricLost, waits.drawMs, 'the page hearing of its lost context');
  }

  // Restores the context lost through loseContext, as the browser does once
  // the GPU is back, and waits for the frame drawn after that.
  async restoreContext() {
    const before = await this.watch();
    await this.page.evaluate(() => window.plovantricLoser.restoreContext());
    await this.waitForDrawAfter(before, 'the context was restored');
  }

  async loseAndRestoreContext() {
    await this.loseContext();
    await this.restoreContext();
  }

  // Zooms the page as the browser's zoom does: ratio device pixels per CSS
  // pixel, the viewport's CSS size shrunk to match (the device's pixels stay
  // the same); waits for the frame drawn at that ratio, unless drawn is false
  // (a page that cannot draw), then for the page to have that ratio.
  async zoom(ratio, drawn = true) {
    const before = await this.watch();
    await this.page.zoom(ratio);
    if (drawn) {
      await this.waitForDrawAfter(before, `the zoom to ${ratio * 100} %`);
    } else {
      await this.page.waitFor((wanted) => window.devicePixelRatio === wanted, waits.drawMs, ratio);
    }
  }

  // Leaves the page for about:blank ("away"), or goes through the tab's
  // history ("back", "forward"), and waits at most timeoutMs for address to
  // have loaded.
  async navigate(how, address, timeoutMs = waits.navigateMs) {
    await this.page.evaluate((step) => {
      // Once the script's answer is back, so that the navigation cuts nothing off.
      setTimeout(() => (step === 'away' ? window.location.assign('about:blank') : window.history[step]()), 50);
    }, how);
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      await delay(100);
      const here = await this.page.evaluate(() => document.readyState === 'complete' && window.location.href)
        .catch(() => null); // the page went while asked
      if (here === address) {
        return;
      }
      if (Date.now() > deadline) {
        throw new Error(`${how}: ${address} did not load within ${inSeconds(timeoutMs)} (the tab shows ${here}; ` +
          `${machineLoad()})`);
      }
    }
  }

  // Prints the page to pdfPath, as the browser prints it, and resolves to
  // the pictures in that PDF, as PNG files beside it, as they were put in
  // (not the masks that give a picture its transparency: Chromium prints a
  // canvas with a filter as a picture and a mask).
  async printedPictures(pdfPath) {
    await this.page.printToPdf(pdfPath);
    const prefix = pdfPath.replace(/\.pdf$/, '');
    const pdfimages = (args) => poppler('pdfimages', args);
    // Its lines after the two of headings: page, number, type, ...
    const masks = (await pdfimages(['-list', pdfPath])).trim().split('\n').slice(2)
      .map((line) => line.trim().split(/\s+/)).filter((fields) => fields[2] !== 'image').map((fields) => Number(fields[1]));
    await pdfimages(['-png', pdfPath, prefix]);
    const folder = path.dirname(pdfPath);
    return fs.readdirSync(folder).filter((name) => name.startsWith(`${path.basename(prefix)}-`) && name.endsWith('.png'))
      .filter((name) => !masks.includes(Number(/-(\d+)\.png$/.exec(name)[1])))
      .sort().map((name) => path.join(folder, name));
  }

  // Prints the page to pdfPath, as the browser prints it, and resolves to
  // the bounding box of the black areas on its first page, seen at 96 dots
  // per inch (a CSS pixel's size at the print's scale), as { width, height,
  // black }, black the share of the box that is black: a browser may print a
  // black box as no picture (Firefox) or shrink the page to the paper. An
  // area's rows are runs of 64 black pixels or more, which no text has.
  async printedBlack(pdfPath) {
    await this.page.printToPdf(pdfPath);
    const prefix = pdfPath.replace(/\.pdf$/, '');
    await poppler('pdftoppm', ['-gray', '-r', '96', '-singlefile', pdfPath, prefix]);
    // A binary PGM file: "P5", its width, height and largest value, a blank after each, then a byte a pixel.
    const file = fs.readFileSync(`${prefix}.pgm`);
    const header = /^P5\s+(\d+)\s+(\d+)\s+\d+\s/.exec(file.toString('latin1', 0, 64));
    const [width, height] = [Number(header[1]), Number(header[2])];
    const greys = file.subarray(header[0].length);
    const box = { left: width, top: height, right: -1, bottom: -1 };
    let inRuns = 0;
    for (let y = 0; y < height; y += 1) {
      for (let x = 0, run = 0; x <= width; x += 1) {
        if (x < width && greys[y * width + x] < 16) {
          run += 1;
        } else if (run >= 64) {
          Object.assign(box, { left: Math.min(box.left, x - run), right: Math.max(box.right, x - 1),
            top: Math.min(box.top, y), bottom: y });
          inRuns += run;
          run = 0;
        } else {
          run = 0;
        }
      }
    }
    const size = { width: box.right - box.left + 1, height: box.bottom - box.top + 1 };
    return { ...size, black: size.width > 0 ? inRuns / (size.width * size.height) : 0 };
  }

  // Whether the element that selector finds has that role and accessible name.
  hasAccessible(selector, role, name) {
    return this.page.hasAccessible(selector, role, name);
  }

  // The page's layout as a phone's user sees it, in CSS pixels: the canvas's
  // box as shown on the screen (scaled by the pinch zoom the browser chose)
  // and whether the page is wider or taller than the screen.
  layout() {
    return this.page.evaluate(() => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      const scale = window.visualViewport.scale;
      return {
        onScreen: [box.width * scale, box.height * scale],
        scrolls: document.documentElement.scrollWidth > document.documentElement.clientWidth ||
          document.documentElement.scrollHeight > document.documentElement.clientHeight,
      };
    });
  }

  // Hides the page behind another tab and shows it again, as a user who
  // looks at another tab and comes back, in a browser of the session's own,
  // where the other tab hides no other session's page; whileAway(), when
  // given, is awaited while the page is hidden.
  showAgain(whileAway = async () => {}) {
    if (this.apart) {
      return Promise.reject(new Error('showAgain opens another tab in the browser, which other pages share: ' +
        'open the page undisturbed, in a browser of its own'));
    }
    return this.page.showAgain(whileAway);
  }

  // Sends the page one kind of input over the centre of the element that
  // selector finds (its canvas when not given), in the page's frame-th frame
  // when frame is given: "touch" (a tap), "mouse" (a move and a click),
  // "keys" (a letter and an arrow key) or "wheel" (a turn of the wheel).
  async sendInput(kind, selector = 'canvas', frame = null) {
    const centreOf = (found) => {
      const box = document.querySelector(found).getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    };
    const centre = await (frame === null ? this.page.evaluate(centreOf, selector)
      : this.page.evaluateInFrame(frame, centreOf, selector));
    if (frame !== null) {
      const frameBox = await this.page.evaluate((index) => {
        const box = document.querySelectorAll('iframe')[index].getBoundingClientRect();
        return { x: box.left, y: box.top };
      }, frame);
      centre.x += frameBox.x;
      centre.y += frameBox.y;
    }
    await this.page.sendInput(kind, centre);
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
  // scene or timeoutMs pass: a browser captured from the screen may not have
  // put the page there yet on a busy machine, or may still be taking its
  // own loading bar off it (WebKit's MiniBrowser draws one over the page).
  // On a mismatch the expected picture is left beside the last capture, its
  // name ending in -expected.png. Resolves to { ok, report }.
  canvasShowsScene(checker, width, height, shotPath, timeoutMs = waits.pictureMs) {
    return this.canvasShows(checker, width, height, this.ties, shotPath, timeoutMs);
  }

  // The same for what the canvas's drawing buffer holds, whatever size the
  // canvas is shown at, judged once; the canvas of the page's frame-th frame
  // when frame is given.
  async bufferShowsScene(checker, width, height, shotPath, frame = null) {
    const read = () => document.querySelector('canvas').toDataURL('image/png');
    const picture = await (frame === null ? this.page.evaluate(read) : this.page.evaluateInFrame(frame, read));
    fs.writeFileSync(shotPath, Buffer.from(picture.replace(/^data:image\/png;base64,/, ''), 'base64'));
    return checkPicture(checker, shotPath, width, height, this.ties, shotPath.replace(/\.png$/, '-expected.png'));
  }

  // The same for a canvas that must show nothing yet: black all over.
  canvasIsBlank(checker, width, height, shotPath, timeoutMs = waits.pictureMs) {
    return this.canvasShows(checker, width, height, 'blank', shotPath, timeoutMs);
  }

  async canvasShows(checker, width, height, picture, shotPath, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      await this.screenshotCanvas(shotPath);
      const verdict = await checkPicture(
        checker, shotPath, width, height, picture, shotPath.replace(/\.png$/, '-expected.png'));
      if (verdict.ok) {
        return verdict;
      }
      if (Date.now() > deadline) {
        return { ...verdict, report: `${verdict.report}, still after ${inSeconds(timeoutMs)} (${machineLoad()})` };
      }
      await delay(waits.pictureRetryMs);
    }
  }

  async close() {
    if (this.page && this.app) {
      // So that no worker outlives its case in a browser kept for the next one.
      await this.page.evaluate(() => navigator.serviceWorker.getRegistrations()
        .then((all) => Promise.all(all.map((registration) => registration.unregister())))).catch(() => {});
    }
    if (this.page) {
      const page = this.page;
      this.page = null;
      try {
        await page.close();
      } catch (error) {
        if (this.lane) {
          await this.lane.keptBrowsers.endLane(this.lane.lane);
          this.lane = null;
        }
        throw error;
      }
    }
    if (this.lane) {
      this.lane.keptBrowsers.giveBack(this.lane.lane);
      this.lane = null;
    }
    if (this.browser) {
      await this.browser.close();
      this.browser = null;
    }
    if (this.xServer) {
      await this.xServer.close();
      this.xServer = null;
    }
    if (this.server) {
      await this.server.close();
      this.server = null;
    }
  }
}

module.exports = { KeptBrowsers, PageSession };
