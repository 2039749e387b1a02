// Chromium and Firefox through puppeteer-core: the browser's own protocol reports the page's console, errors and requests.
'use strict';
const puppeteer = require('puppeteer-core');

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
      defaultViewport: { width: 1000, height: 700 },
      timeout: 30000,
      protocolTimeout: 30000,
    }));
  }

  constructor(browser) {
    this.browser = browser;
  }

  // Opens url in a new tab, with preloadSource run before the page's own scripts.
  async openPage(server, preloadSource) {
    const page = new PuppeteerPage(await this.browser.newPage());
    try {
      await page.page.evaluateOnNewDocument(preloadSource);
      await page.page.goto(server.url, { waitUntil: 'load', timeout: 30000 });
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
