// Chromium and Firefox through puppeteer-core: the browser's own protocol reports the page's console, errors and requests.
'use strict';
const { pathToFileURL } = require('url');
const puppeteer = require('puppeteer-core');
const { inSeconds, machineLoad } = require('../machine');
const { waits } = require('../program');

// Every page's viewport: its size in CSS pixels, room for the canvas at 400 x 400 when zoomed to 200 %, on a
// device with a touch screen, where pages also meet touch events.
const viewport = { width: 1000, height: 900, hasTouch: true };

// One tab, recording what the browser reports about the page from before it loads.
class PuppeteerPage {
  // context: the browser context that the tab has to itself, closed with it, or null. speaksCdp: whether the browser
  // is Chromium, which puppeteer drives by its own protocol (Firefox by WebDriver BiDi).
  constructor(page, speaksCdp, context = null) {
    this.page = page;
    this.speaksCdp = speaksCdp;
    this.context = context;
    this.console = []; // { type, text }
    this.errors = [];
    this.failures = []; // "URL: reason"
    page.on('console', (message) => this.console.push({ type: message.type(), text: message.text() }));
    page.on('pageerror', (error) => this.errors.push(String(error.message || error)));
    page.on('requestfailed', (request) =>
      this.failures.push(`${request.url()}: ${(request.failure() || {}).errorText || 'failed'}`));
    page.on('response', (response) => {
      if (response.status() >= 400) {
        this.failures.push(`${response.url()}: HTTP ${response.status()}`);
      }
    });
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  // Through an element's handle, which lives in puppeteer's own world of the frame.
  async evaluateInFrame(index, fn, ...args) {
    const frame = this.page.mainFrame().childFrames()[index];
    if (!frame) {
      throw new Error(`the page has no frame ${index}`);
    }
    const root = await frame.$('html');
    return root.evaluate((element, source, values) => (0, eval)(`(${source})`)(...values), fn.toString(), args);
  }

  title() {
    return this.page.title();
  }

  // Resolves once fn(...args) is true in the page; rejects after timeoutMs.
  async waitFor(fn, timeoutMs, ...args) {
    await this.page.waitForFunction(fn, { timeout: timeoutMs, polling: 50 }, ...args);
  }

  // Zooms as the browser's zoom does: ratio device pixels per CSS pixel, the
  // viewport's CSS size shrunk to match (the device's pixels stay the same).
  zoom(ratio) {
    return this.page.setViewport({
      ...viewport,
      width: Math.round(viewport.width / ratio),
      height: Math.round(viewport.height / ratio),
      deviceScaleFactor: ratio,
    });
  }

  // A hidden page runs no animation frames, so its state is polled by the clock.
  async showAgain(whileAway) {
    const other = await this.page.browser().newPage();
    try {
      await other.bringToFront();
      await this.page.waitForFunction(() => document.hidden, { timeout: 30000, polling: 50 });
      await whileAway();
      await this.page.bringToFront();
    } finally {
      await other.close();
    }
  }

  // One kind of input at a point of the viewport, in CSS pixels (see PageSession.sendInput).
  async sendInput(kind, { x, y }) {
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

  // The page as the browser prints it, with its backgrounds, as a PDF file.
  async printToPdf(path) {
    await this.page.pdf({ path, printBackground: true });
  }

  // Whether the element that selector finds has that role and name (any
  // when null) in the browser's accessibility tree, through puppeteer's ARIA query.
  async hasAccessible(selector, role, name) {
    const found = await this.page.$$(`aria/${name === null ? '' : name}[role="${role}"]`);
    for (const element of found) {
      if (await element.evaluate((node, wanted) => node.matches(wanted), selector)) {
        return true;
      }
    }
    return false;
  }

  // What the browser renders of the canvas, saved as a PNG file.
  async screenshotCanvas(path) {
    const canvas = await this.page.$('canvas');
    if (!canvas) {
      throw new Error('the page has no canvas');
    }
    // The canvas starts at the page's top left corner; scrolling it into
    // view would wait on the page's own scripts, which may not run.
    await canvas.screenshot({ path, scrollIntoView: false });
  }

  // Chromium's reasons why the page cannot be installed as an app (Firefox's protocol here has none to give).
  async installabilityErrors() {
    if (!this.speaksCdp) {
      return null;
    }
    const protocol = await this.page.createCDPSession();
    try {
      const { installabilityErrors } = await protocol.send('Page.getInstallabilityErrors');
      return installabilityErrors.map(({ errorId, errorArguments }) =>
        [errorId, ...errorArguments.map(({ name, value }) => `${name}=${value}`)].join(' '));
    } finally {
      await protocol.detach();
    }
  }

  async consoleMessages() {
    return [...this.console];
  }

  async pageErrors() {
    return [...this.errors];
  }

  async failedRequests() {
    return [...this.failures];
  }

  async close() {
    await this.page.close().catch(() => {});
    if (this.context) {
      await this.context.close().catch(() => {});
    }
  }
}

// A running browser, in which each page opens in a tab of its own. setUpPage,
// when given, is run on each new tab before it loads: an engine's settings
// that its protocol sets for a tab rather than at launch.
class PuppeteerBrowser {
  static async launch(options, setUpPage = async () => {}) {
    try {
      return new PuppeteerBrowser(await puppeteer.launch({
        ...options,
        defaultViewport: viewport,
        timeout: waits.browserMs,
        protocolTimeout: waits.browserMs,
      }), setUpPage, options.browser !== 'firefox');
    } catch (error) {
      throw new Error(`${options.browser || 'chromium'} did not start, given ${inSeconds(waits.browserMs)} ` +
        `for its start and each answer (${machineLoad()}): ${error.message}`);
    }
  }

  constructor(browser, setUpPage, speaksCdp) {
    this.browser = browser;
    this.setUpPage = setUpPage;
    this.speaksCdp = speaksCdp;
  }

  // Opens the page in a new tab: its address url on server, or its file when
  // file names it, with preload run before the page's own scripts,
  // devicePixelRatio device pixels per CSS pixel, and on a phone's screen of
  // screen's size (CSS pixels) when given; apart, in a browser context (its
  // own cookies, storage and cache) and a window of its own.
  async openPage({ url, file, preload, devicePixelRatio = 1, screen = null, apart = false }) {
    let context = null;
    const tab = async () => {
      if (!apart) {
        return this.browser.newPage();
      }
      context = await this.browser.createBrowserContext();
      return context.newPage({ type: 'window' });
    };
    const page = new PuppeteerPage(await tab().catch(async (error) => {
      await (context && context.close().catch(() => {}));
      throw new Error(`the browser opened no tab, given ${inSeconds(waits.browserMs)} (${machineLoad()}): ` +
        error.message);
    }), this.speaksCdp, context);
    try {
      await this.setUpPage(page.page);
      if (preload) {
        await page.page.evaluateOnNewDocument(preload);
      }
      if (screen) {
        await page.page.setViewport({ ...screen, deviceScaleFactor: devicePixelRatio, isMobile: true, hasTouch: true });
      } else if (devicePixelRatio !== 1) {
        await page.page.setViewport({ ...viewport, deviceScaleFactor: devicePixelRatio });
      }
      await page.page.goto(file ? pathToFileURL(file).href : url, { waitUntil: 'load', timeout: waits.browserMs });
    } catch (error) {
      await page.close();
      throw new Error(`the page did not open in a new tab, given ${inSeconds(waits.browserMs)} for the load and ` +
        `each answer of the browser (${machineLoad()}): ${error.message}`);
    }
    return page;
  }

  // Closes the browser, and kills it when it does not close.
  async close() {
    await this.browser.close().catch(() => this.browser.process() && this.browser.process().kill('SIGKILL'));
  }
}

module.exports = { PuppeteerBrowser };
