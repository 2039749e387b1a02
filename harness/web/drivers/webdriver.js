// WebKit through WebKitWebDriver, spoken to over W3C WebDriver's HTTP protocol, each browser on an X server of its
// own. WebDriver reports nothing the page does on its own, so a script the page's server puts before the page's own
// records the console and the errors, the server logs the requests it failed, and the canvas is captured from the X
// screen, where no other window can cover it.
'use strict';
const { execFile, spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { endProcess } = require('../ending');
const { inSeconds, machineLoad } = require('../machine');
const { waits } = require('../program');
const { withHeadScript } = require('../static_server');
const { startXServer } = require('../x_server');

const { setTimeout: delay } = require('node:timers/promises');

// Runs in the page before its own scripts: keeps what it logs and the errors
// that it does not catch (an error event that the page's own handler
// cancels is caught).
function recordConsoleAndErrors() {
  const record = { console: [], errors: [] };
  window.plovantricRecord = record;
  for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[type].bind(console);
    console[type] = (...args) => {
      record.console.push({ type, text: args.map(String).join(' ') });
      original(...args);
    };
  }
  // Judged once every handler has run, since this one runs first.
  const unlessCancelled = (event, error) =>
    setTimeout(() => event.defaultPrevented || record.errors.push(String(error && error.message ? error.message : error)));
  window.addEventListener('error', (event) => {
    if (event instanceof ErrorEvent) {
      unlessCancelled(event, event.error || event.message);
    }
  });
  window.addEventListener('unhandledrejection', (event) => unlessCancelled(event, event.reason));
}

// The TCP port on which process pid listens, from /proc, once it does.
async function listeningPort(pid, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const sockets = new Set();
    for (const fd of fs.readdirSync(`/proc/${pid}/fd`)) {
      let link = '';
      try {
        link = fs.readlinkSync(`/proc/${pid}/fd/${fd}`);
      } catch {
        continue; // closed meanwhile
      }
      const inode = /^socket:\[(\d+)\]$/.exec(link);
      if (inode) {
        sockets.add(inode[1]);
      }
    }
    // Lines of /proc/net/tcp: sl local_address rem_address st ... inode; st 0A is LISTEN.
    for (const line of fs.readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields[3] === '0A' && sockets.has(fields[9])) {
        return parseInt(fields[1].split(':')[1], 16);
      }
    }
    if (Date.now() > deadline) {
      throw new Error(`WebKitWebDriver did not listen within ${inSeconds(timeoutMs)} (${machineLoad()})`);
    }
    await delay(50);
  }
}

// The process ids whose parent is pid.
function childrenOf(pid) {
  return fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).filter((entry) => {
    let stat = '';
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      return false; // ended meanwhile
    }
    // The parent's id follows the command's name, which is in parentheses and may hold spaces.
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1] === String(pid);
  }).map(Number);
}

// Saves the rectangle of the display's screen as a PNG file, with plovantricCaptureScreen.
function captureScreen(display, left, top, width, height, file) {
  const tool = process.env.PLOVANTRIC_CAPTURE_SCREEN;
  if (!tool) {
    return Promise.reject(new Error('PLOVANTRIC_CAPTURE_SCREEN (the path of plovantricCaptureScreen) is not set'));
  }
  const args = [left, top, width, height, file].map(String);
  return new Promise((resolve, reject) => {
    execFile(tool, args, { env: { ...process.env, DISPLAY: display } }, (error, stdout, stderr) =>
      (error ? reject(new Error(`${tool}: ${stderr.trim() || error.message}`)) : resolve()));
  });
}

// WebKitWebDriver asks the system for a free port, frees it and has the
// browser listen there (WEBKIT_INSPECTOR_SERVER), so two drivers started at
// once can pick the same port, and one of them then drives the other's
// browser. Browsers are therefore started one at a time, each launch once
// the one before has its session, and so its port.
let launches = Promise.resolve();

// One WebDriver session, which is one browser window: WebKitWebDriver allows a single session.
class WebDriverBrowser {
  static launch(options) {
    const launch = launches.then(() => WebDriverBrowser.launchNow(options));
    launches = launch.catch(() => {});
    return launch;
  }

  // Starts an X server, and WebKitWebDriver on it on a port the system
  // picks, and has the driver start the browser, with devicePixelRatio
  // device pixels per CSS pixel (GTK's scale, a whole number) and
  // browserArgs on its command line besides.
  static async launchNow({ driverPath, executablePath, devicePixelRatio = 1, browserArgs = [] }) {
    if (!Number.isInteger(devicePixelRatio) || devicePixelRatio < 1) {
      throw new Error(`WebKitGTK scales by whole numbers only, not by ${devicePixelRatio}`);
    }
    const xServer = await startXServer({ scale: devicePixelRatio });
    const driver = spawn(driverPath, ['--port=0'], {
      env: { ...process.env, DISPLAY: xServer.display, GDK_SCALE: String(devicePixelRatio) },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    const browser = new WebDriverBrowser(driver, xServer);
    browser.devicePixelRatio = devicePixelRatio;
    try {
      driver.stderr.on('data', (data) => { browser.driverLog += data; });
      const started = new Promise((resolve, reject) => {
        driver.once('error', reject);
        driver.once('spawn', resolve);
      });
      await started;
      browser.base = `http://127.0.0.1:${await listeningPort(driver.pid, waits.serverMs)}`;
      const session = await browser.request('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: executablePath, args: ['--automation', ...browserArgs] },
          },
        },
      });
      browser.sessionPath = `/session/${session.sessionId}`;
    } catch (error) {
      await browser.close();
      throw new Error(`WebKit did not start: ${error.message}${browser.driverLog ? `\n${browser.driverLog}` : ''}`);
    }
    return browser;
  }

  constructor(driver, xServer) {
    this.driver = driver;
    this.xServer = xServer;
    this.driverLog = '';
    this.exited = new Promise((resolve) => driver.once('exit', resolve));
    this.killAtExit = () => driver.kill('SIGKILL');
    process.on('exit', this.killAtExit);
  }

  // One WebDriver command; resolves to its value, rejects with WebDriver's
  // error, or, for an answer that is not WebDriver's JSON (a proxy's HTML
  // page, an empty object), with its status and the first line of its body.
  async request(method, path, body, timeoutMs = waits.browserMs) {
    const command = `WebDriver ${method} ${path.replace(/^\/session\/[^/]+/, '')}`;
    let response;
    let text;
    try {
      response = await fetch(this.base + path, {
        method,
        headers: { 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(timeoutMs),
      });
      text = await response.text();
    } catch (error) {
      if (error.name !== 'TimeoutError') {
        throw error;
      }
      throw new Error(`${command}: no answer within ${inSeconds(timeoutMs)} (${machineLoad()})`);
    }
    let value;
    try {
      ({ value } = JSON.parse(text));
    } catch {
      // not JSON: said below
    }
    if (response.ok && value !== undefined) {
      return value;
    }
    if (!response.ok && value && value.error) {
      throw new Error(`${command}: HTTP ${response.status}, ${value.error}: ${value.message}`);
    }
    const firstLine = text.trim().split('\n')[0] || '(an empty body)';
    throw new Error(`${command}: HTTP ${response.status}, not a WebDriver answer: ${firstLine.slice(0, 200)}`);
  }

  // Loads the page in the window: its address url on server, or its file
  // when file names it, with preload run before the page's own scripts. WebDriver
  // cannot run a script before a page's own, so the server puts it first in
  // the page's head, or, from a file, a copy of the file's folder has it.
  async openPage({ server, url, file, preload, devicePixelRatio = 1, screen = null, apart = false }) {
    if (apart) {
      throw new Error('WebKitWebDriver drives one window: no page opens in it beside another');
    }
    if (screen) {
      throw new Error("MiniBrowser's window is at least 447 CSS pixels wide, wider than a phone's screen");
    }
    if (devicePixelRatio !== this.devicePixelRatio) {
      throw new Error(`this WebKit browser has ${this.devicePixelRatio} device pixels per CSS pixel, ` +
        `the scale it started with, not ${devicePixelRatio}`);
    }
    const headScript = `(${recordConsoleAndErrors})();\n${preload}`;
    const page = new WebDriverPage(this, server);
    let address = url;
    server.setHeadScript(headScript);
    if (file) {
      page.copyFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'plovantric-page-'));
      for (const entry of fs.readdirSync(path.dirname(file), { withFileTypes: true }).filter((e) => e.isFile())) {
        fs.copyFileSync(path.join(path.dirname(file), entry.name), path.join(page.copyFolder, entry.name));
      }
      const copy = path.join(page.copyFolder, path.basename(file));
      fs.writeFileSync(copy, withHeadScript(fs.readFileSync(file, 'utf8'), headScript));
      address = pathToFileURL(copy).href;
    }
    try {
      await this.request('POST', `${this.sessionPath}/url`, { url: address });
    } catch (error) {
      await page.close();
      throw error;
    }
    return page;
  }

  // Ends the session, which closes the browser, then the driver; kills what does not end.
  async close() {
    process.off('exit', this.killAtExit);
    let browserClosed = false;
    if (this.sessionPath) {
      browserClosed = await this.request('DELETE', this.sessionPath, undefined, 10000).then(() => true, () => false);
      this.sessionPath = null;
    }
    if (!browserClosed && this.driver.exitCode === null && this.driver.signalCode === null) {
      for (const child of childrenOf(this.driver.pid)) {
        process.kill(child, 'SIGKILL');
      }
    }
    await endProcess(this.driver, this.exited);
    await this.xServer.close();
  }
}

class WebDriverPage {
  constructor(browser, server) {
    this.browser = browser;
    this.server = server;
  }

  // Runs fn(...args) in the page (awaiting it when it is async) and resolves to its result.
  evaluate(fn, ...args) {
    return this.browser.request('POST', `${this.browser.sessionPath}/execute/sync`, {
      script: `return (${fn}).apply(null, arguments);`,
      args,
    });
  }

  // WebDriver's scripts run in its own world, in the frame it is switched to.
  async evaluateInFrame(index, fn, ...args) {
    const session = this.browser.sessionPath;
    const frames = await this.browser.request('POST', `${session}/elements`, { using: 'css selector', value: 'iframe, object, embed' });
    if (!frames[index]) {
      throw new Error(`the page has no frame ${index}`);
    }
    await this.browser.request('POST', `${session}/frame`, { id: frames[index] });
    try {
      return await this.evaluate(fn, ...args);
    } finally {
      await this.browser.request('POST', `${session}/frame/parent`, {});
    }
  }

  title() {
    return this.browser.request('GET', `${this.browser.sessionPath}/title`);
  }

  // Resolves once fn(...args) is true in the page; rejects after timeoutMs.
  async waitFor(fn, timeoutMs, ...args) {
    const deadline = Date.now() + timeoutMs;
    while (!(await this.evaluate(fn, ...args))) {
      if (Date.now() > deadline) {
        throw new Error(`waiting failed: ${inSeconds(timeoutMs)} exceeded`);
      }
      await delay(50);
    }
  }

  // What the X screen shows where the canvas is, as a user sees it: WebKit's
  // own screenshot of the canvas reads the WebGL buffer after it was shown.
  async screenshotCanvas(file) {
    const place = await this.evaluate(() => {
      const canvas = document.querySelector('canvas');
      if (!canvas) {
        return null;
      }
      const box = canvas.getBoundingClientRect();
      // The browser's toolbar lies above the view and nothing beside it.
      return {
        left: window.screenX + (window.outerWidth - window.innerWidth) + box.left,
        top: window.screenY + (window.outerHeight - window.innerHeight) + box.top,
        width: box.width,
        height: box.height,
        scale: window.devicePixelRatio,
      };
    });
    if (!place) {
      throw new Error('the page has no canvas');
    }
    const pixels = (css) => Math.round(css * place.scale);
    await captureScreen(this.browser.xServer.display, pixels(place.left), pixels(place.top), pixels(place.width),
      pixels(place.height), file);
  }

  // WebKitWebDriver does not print (it answers that it knows no such command).
  async printToPdf(file) {
    const pdf = await this.browser.request('POST', `${this.browser.sessionPath}/print`, {});
    fs.writeFileSync(file, Buffer.from(pdf, 'base64'));
  }

  // Whether the element that selector finds has that role and name, as
  // WebDriver computes them from the browser's accessibility tree.
  async hasAccessible(selector, role, name) {
    const session = this.browser.sessionPath;
    const found = await this.browser.request('POST', `${session}/element`, { using: 'css selector', value: selector });
    const element = `${session}/element/${Object.values(found)[0]}`;
    return (await this.browser.request('GET', `${element}/computedrole`)) === role &&
      (name === null || (await this.browser.request('GET', `${element}/computedlabel`)) === name);
  }

  async consoleMessages() {
    return (await this.record()).console;
  }

  async pageErrors() {
    return (await this.record()).errors;
  }

  async record() {
    const record = await this.evaluate(() => window.plovantricRecord || null);
    if (!record) {
      throw new Error("the page's console was not recorded: the server's script did not run before the page's own");
    }
    return record;
  }

  // The requests that the page's server answered with an error: WebDriver does not see requests.
  async failedRequests() {
    return this.server.failedRequests();
  }

  zoom() {
    return Promise.reject(new Error("WebKit's page zoom leaves devicePixelRatio as it is"));
  }

  showAgain() {
    return Promise.reject(new Error("a tab of MiniBrowser's that WebDriver switches to leaves the page visible"));
  }

  // One kind of input at a point of the viewport, in CSS pixels (see
  // PageSession.sendInput), through WebDriver's actions.
  async sendInput(kind, centre) {
    const x = Math.round(centre.x);
    const y = Math.round(centre.y);
    const pointer = (pointerType, moves) => ({ type: 'pointer', id: pointerType, parameters: { pointerType }, actions: moves });
    const press = (value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }];
    const inputs = {
      touch: pointer('touch', [
        { type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
      mouse: pointer('mouse', [
        { type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerMove', x: x + 10, y: y + 10, origin: 'viewport' },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
      // WebDriver's code for the left arrow key.
      keys: { type: 'key', id: 'keyboard', actions: [...press('a'), ...press('\uE012')] },
      wheel: { type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', x, y, deltaX: 0, deltaY: 120, origin: 'viewport' }] },
    };
    if (!inputs[kind]) {
      throw new Error(`no input "${kind}": use one of ${Object.keys(inputs).join(', ')}`);
    }
    await this.browser.request('POST', `${this.browser.sessionPath}/actions`, { actions: [inputs[kind]] });
    await this.browser.request('DELETE', `${this.browser.sessionPath}/actions`);
  }

  // Leaves the window for the next page.
  async close() {
    if (this.browser.sessionPath) {
      await this.browser.request('POST', `${this.browser.sessionPath}/url`, { url: 'about:blank' }).catch(() => {});
    }
    if (this.copyFolder) {
      fs.rmSync(this.copyFolder, { recursive: true, force: true });
      this.copyFolder = null;
    }
  }
}

module.exports = { WebDriverBrowser };
