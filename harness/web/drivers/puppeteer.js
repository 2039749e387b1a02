// Chromium and Firefox through puppeteer-core: the browser's own protocol reports the page's console, errors and requests.
'use strict';
const { pathToFileURL } = require('url');
const puppeteer = require('puppeteer-core');

// Every page's viewport: its size in CSS pixels, room for the canvas at 400 x 400 when zoomed to 200 %, on a
// device with a touch screen, where pages also meet touch events.
const viewport = { width: 1000, height: 900, hasTouch: true };

// One tab, recording what the browser reports about the page from before it loads.
class PuppeteerPage {
  constructor(page) {
    this.page = page;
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

  // What the browser renders of the canvas, saved as a PNG file.
  async screenshotCanvas(path) {
    const canvas = await this.page.$('canvas');
    if (!canvas) {
      throw new Error('the page has no canvas');
    }
    await canvas.screenshot({ path });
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
  }
}

// A running browser, in which each page opens in a tab of its own.
class PuppeteerBrowser {
  static async launch(options) {
    return new PuppeteerBrowser(await puppeteer.launch({
      ...options,
      defaultViewport: viewport,
      timeout: 30000,
      protocolTimeout: 30000,
    }));
  }

  constructor(browser) {
    this.browser = browser;
  }

  // Opens the page in a new tab: its address url on server, or its file when
  // file names it, with preload run before the page's own scripts and
  // devicePixelRatio device pixels per CSS pixel.
  async openPage({ url, file, preload, devicePixelRatio = 1 }) {
    const page = new PuppeteerPage(await this.browser.newPage());
    try {
      await page.page.evaluateOnNewDocument(preload);
      if (devicePixelRatio !== 1) {
        await page.page.setViewport({ ...viewport, deviceScaleFactor: devicePixelRatio });
      }
      await page.page.goto(file ? pathToFileURL(file).href : url, { waitUntil: 'load', timeout: 30000 });
    } catch (error) {
      await page.close();
      throw error;
    }
    return page;
  }

  // Closes the browser, and kills it when it does not close.
  async close() {
    await this.browser.close().catch(() => this.browser.process() && this.browser.process().kill('SIGKILL'));
  }
}

module.exports = { PuppeteerBrowser };
