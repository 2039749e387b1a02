// WebKit through WebKitWebDriver, spoken to over W3C WebDriver's HTTP protocol, each browser on an X server of its
// own. WebDriver reports nothing the page does on its own, so a script the page's server puts before the page's own
// records the console and the errors, the server logs the requests it failed, and the canvas is captured from the X
// screen, where no other window can cover it.
'use strict';
const { execFile, spawn } = require('child_process');
const fs = require('fs');
const { startXServer } = require('../x_server');

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs in the page before its own scripts: keeps what it logs and the errors it does not catch.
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
  window.addEventListener('error', (event) => {
    if (event instanceof ErrorEvent) {
      record.errors.push(String(event.error ? event.error.message || event.error : event.message));
    }
  });
  window.addEventListener('unhandledrejection', (event) =>
    record.errors.push(String(event.reason && event.reason.message ? event.reason.message : event.reason)));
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
      throw new Error(`WebKitWebDriver did not listen within ${timeoutMs} ms`);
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

function captureScreen(display, left, top, width, height, path) {
  const tool = process.env.PLOVANTRIC_CAPTURE_SCREEN;
  if (!tool) {
    return Promise.reject(new Error('PLOVANTRIC_CAPTURE_SCREEN (the path of plovantricCaptureScreen) is not set'));
  }
  return new Promise((resolve, reject) => {
    execFile(tool, [left, top, width, height, path].map(String), { env: { ...process.env, DISPLAY: display } },
      (error, stdout, stderr) =>
      error ? reject(new Error(`${tool}: ${stderr.trim() || error.message}`)) : resolve());
  });
}

// One WebDriver session, which is one browser window: WebKitWebDriver allows a single session.
class WebDriverBrowser {
  // Starts an X server, and WebKitWebDriver on it on a port the system
  // picks, and has the driver start the browser.
  static async launch({ driverPath, executablePath, args = [], env = {} }) {
    const xServer = await startXServer();
    const driver = spawn(driverPath, ['--port=0'], {
      env: { ...process.env, ...env, DISPLAY: xServer.display },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    const browser = new WebDriverBrowser(driver, xServer);
    try {
      driver.stderr.on('data', (data) => { browser.driverLog += data; });
      const started = new Promise((resolve, reject) => {
        driver.once('error', reject);
        driver.once('spawn', resolve);
      });
      await started;
      browser.base = `http://127.0.0.1:${await listeningPort(driver.pid, 15000)}`;
      const session = await browser.request('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: executablePath, args: ['--automation', ...args] },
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

  // One WebDriver command; resolves to its value, rejects with WebDriver's error.
  async request(method, path, body, timeoutMs = 30000) {
    const response = await fetch(this.base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const { value } = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path.replace(/^\/session\/[^/]+/, '')}: ${value.error}: ${value.message}`);
    }
    return value;
  }

  // Loads the page in the window, with preloadSource run before the page's own scripts.
  async openPage(server, preloadSource) {
    server.setHeadScript(`(${recordConsoleAndErrors})();\n${preloadSource}`);
    await this.request('POST', `${this.sessionPath}/url`, { url: server.url });
    return new WebDriverPage(this, server);
  }

  // Ends the session, which closes the browser, then the driver; kills what does not end.
  async close() {
    process.off('exit', this.killAtExit);
    let browserClosed = false;
    if (this.sessionPath) {
      browserClosed = await this.request('DELETE', this.sessionPath, undefined, 10000).then(() => true, () => false);
      this.sessionPath = null;
    }
    if (this.driver.exitCode === null && this.driver.signalCode === null) {
      if (!browserClosed) {
        for (const child of childrenOf(this.driver.pid)) {
          process.kill(child, 'SIGKILL');
        }
      }
      this.driver.kill('SIGTERM');
      const ended = await Promise.race([this.exited.then(() => true), delay(5000).then(() => false)]);
      if (!ended) {
        this.driver.kill('SIGKILL');
        await this.exited;
      }
    }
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

  title() {
    return this.browser.request('GET', `${this.browser.sessionPath}/title`);
  }

  // Resolves once fn(...args) is true in the page; rejects after timeoutMs.
  async waitFor(fn, timeoutMs, ...args) {
    const deadline = Date.now() + timeoutMs;
    while (!(await this.evaluate(fn, ...args))) {
      if (Date.now() > deadline) {
        throw new Error(`waiting failed: ${timeoutMs} ms exceeded`);
      }
      await delay(50);
    }
  }

  // What the X screen shows where the canvas is. WebKit's own screenshot of
  // the canvas reads the WebGL buffer after it was shown, when it is black.
  async screenshotCanvas(path) {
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
      pixels(place.height), path);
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

  // Leaves the window for the next page.
  async close() {
    if (this.browser.sessionPath) {
      await this.browser.request('POST', `${this.browser.sessionPath}/url`, { url: 'about:blank' }).catch(() => {});
    }
  }
}

module.exports = { WebDriverBrowser };
