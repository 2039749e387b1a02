// The browser engines the page is proven in: how each is found and started, through which driver, and how its WebGL
// decides edge centres.
'use strict';
const fs = require('fs');
const path = require('path');
const { PuppeteerBrowser } = require('./drivers/puppeteer');
const { WebDriverBrowser } = require('./drivers/webdriver');

const isRoot = process.getuid && process.getuid() === 0;

const engines = {
  // Headless, with WebGL on SwiftShader, Chromium's software renderer.
  chromium: {
    names: ['chromium', 'chromium-browser', 'google-chrome'],
    // Centres exactly on an edge go to left edges and to bottom ones, as in
    // Mesa's llvmpipe: measured at 400 x 400, 800 x 400 and odd sizes.
    ties: 'left-bottom',
    limits: {
      exactTallPicture: "SwiftShader's sub-pixel grid at 8192 rows puts a few edge pixels on the other side " +
        '(1 to 4 at widths of 200 to 1000)',
    },
    launch: (executablePath, settings) => PuppeteerBrowser.launch({
      executablePath,
      headless: true,
      args: [
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        // Chromium will not start as root with its sandbox; users are not root.
        ...(isRoot ? ['--no-sandbox'] : []),
      ],
    }, async (page) => {
      if (settings.withoutJavaScript) {
        await page.setJavaScriptEnabled(false);
      }
      if (settings.colours) {
        // Chromium's emulation of forced colours paints as a contrast theme
        // does; puppeteer's own emulation knows only the colour scheme.
        const protocol = await page.createCDPSession();
        await protocol.send('Emulation.setEmulatedMedia', { features: [
          { name: 'forced-colors', value: settings.colours.forced ? 'active' : 'none' },
          { name: 'prefers-color-scheme', value: settings.colours.scheme },
        ] });
      }
    }),
  },
  // On a display (headless Firefox has no WebGL here), with WebGL on Mesa's
  // llvmpipe, whose rule it therefore has.
  firefox: {
    names: ['firefox-esr', 'firefox'],
    ties: 'left-bottom',
    needsDisplay: true,
    limits: {
      manyContexts: 'Firefox gives each of 20 frames a WebGL context here, so none meets a context taken away',
      quietHistory: 'Firefox asks the server for /favicon.ico when it goes back to a page, whatever icon the page names',
      // At a ratio that is no whole number of halves (see the page tests).
      quarterRatio: 'at ratios 1.25 and 2.75 Firefox shows a canvas of whole CSS and device pixels resampled in its ' +
        'captures (311 pixels off at 415 x 275 at 1.25, 684 at 913 x 605 at 2.75; exact at 1.5)',
      install: 'Firefox here fetches no manifest, so installs nothing from it, and its protocol here (WebDriver BiDi) ' +
        'has no such question',
    },
    launch: (executablePath, settings) => PuppeteerBrowser.launch({
      browser: 'firefox',
      executablePath,
      headless: false,
      ...(settings.display ? { env: { ...process.env, DISPLAY: settings.display } } : {}),
      extraPrefsFirefox: {
        // A touch screen, as the viewport says (Firefox takes that from here).
        'dom.w3c_touch_events.enabled': 1,
        'dom.w3c_touch_events.legacy_apis.enabled': true,
        ...(settings.withoutJavaScript ? { 'javascript.enabled': false } : {}),
        ...(settings.colours ? firefoxColours(settings.colours) : {}),
      },
    }),
  },
  // WebKitGTK's MiniBrowser, driven by WebKitWebDriver, each on a private X
  // server of its own, with WebGL on Mesa's llvmpipe.
  webkit: {
    names: ['MiniBrowser'],
    // Why each page has a browser of its own, where the other engines' pages share one (see KeptBrowsers in
    // page_session.js). One kept browser ran web.webkit in 30 to 43 s, against 13 to 19 s for a browser per page (3
    // January 2027, 15 cores, 4 runs), and in an earlier trial its window kept what the page before had left in it,
    // which showed in the next page's capture from the screen.
    browserPerPage: 'WebKitWebDriver drives one window, so the pages of a kept browser would run one at a time',
    // Debian keeps MiniBrowser in WebKitGTK's library folder, off PATH.
    folders: ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1',
      '/usr/libexec/webkit2gtk-4.1'],
    ties: 'left-bottom',
    // What WebKit cannot show or be made to show here, and why: the page
    // tests skip these behaviours in WebKit, saying so.
    limits: {
      zoom: "WebKit's page zoom leaves devicePixelRatio at 1 and stretches the canvas's pixels itself, " +
        'so the page cannot redraw at device pixels',
      fractionalPixelRatio: 'WebKitGTK on X11 scales by whole numbers only (GDK_SCALE)',
      canvasLargerThanTheScreen: "the canvas is captured from the X screen (WebDriver's own screenshot of it " +
        'reads the drawing buffer after it was shown), which cannot show a canvas larger than the largest window',
      print: 'WebKitWebDriver does not print (it knows no print command)',
      showAgain: "a new tab of MiniBrowser's that WebDriver switches to leaves the page visible (no visibilitychange)",
      phoneScreen: "MiniBrowser's window is at least 447 CSS pixels wide, wider than a phone's screen",
      forcedColours: 'WebKit has no forced colours (contrast themes)',
      exactWidePicture: "Mesa's llvmpipe puts an edge pixel on the other side at 16383 x 1200 (none at 16384 x 400)",
      install: 'MiniBrowser fetches no manifest, so installs nothing from it, and WebKitWebDriver has no such question',
      pageFromTheBrowsersCache: "the worker's fetch of the page from the browser's own cache, on its install, goes " +
        'to the server here, under WebKitWebDriver, so the page comes twice',
      screenAfterHistory: "after Back or Forward, MiniBrowser can leave its loading bar over the top of the page " +
        'on the screen, where the canvas is captured from',
    },
    launch: (executablePath, settings) => WebDriverBrowser.launch({
      driverPath: executableNamed('WebKitWebDriver'),
      executablePath,
      devicePixelRatio: settings.devicePixelRatio,
      browserArgs: [
        ...(settings.withoutJavaScript ? ['--enable-javascript-markup=false'] : []),
        ...(settings.colours && settings.colours.scheme === 'dark' ? ['--dark-mode'] : []),
      ],
    }),
  },
};

// Firefox's preferences for forced colours (its own colours in place of the
// page's, as a contrast theme gives) and a colour scheme, light or dark.
function firefoxColours({ forced, scheme }) {
  const [background, foreground] = scheme === 'dark' ? ['#000000', '#ffffff'] : ['#ffffff', '#000000'];
  return {
    'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1,
    ...(forced ? {
      'browser.display.document_color_use': 2,
      'browser.display.use_system_colors': false,
      'browser.display.background_color': background,
      'browser.display.foreground_color': foreground,
    } : {}),
  };
}

function engineNamed(name) {
  const engine = engines[name];
  if (!engine) {
    throw new Error(`no browser engine "${name}": use one of ${Object.keys(engines).join(', ')}`);
  }
  return engine;
}

// The first executable file of those names in those folders; throws, naming them, when there is none.
function executableIn(folders, names) {
  for (const folder of folders) {
    for (const candidate of names) {
      const file = path.join(folder, candidate);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`${names.join(', ')} not found in ${folders.join(path.delimiter)}`);
}

const pathFolders = () => (process.env.PATH || '').split(path.delimiter).filter(Boolean);

function executableNamed(name) {
  return executableIn(pathFolders(), [name]);
}

// PLOVANTRIC_CHROMIUM, PLOVANTRIC_FIREFOX or PLOVANTRIC_WEBKIT when set, else
// the first of the engine's usual names in its folders or on PATH.
function executableOf(name) {
  const setting = process.env[`PLOVANTRIC_${name.toUpperCase()}`];
  if (setting) {
    return setting;
  }
  const engine = engineNamed(name);
  return executableIn([...(engine.folders || []), ...pathFolders()], engine.names);
}

// Starts the engine's browser; resolves to a browser as drivers/contract.js
// describes. Settings: devicePixelRatio, for an engine that sets it for the
// whole browser rather than for a page; withoutJavaScript, to run no script
// of a page's; colours, { forced, scheme }: forced colours on or off and the
// colour scheme, "light" or "dark"; display, the X display (":5") for an
// engine that needs one, instead of DISPLAY's.
function launchBrowser(name, settings = {}) {
  const engine = engineNamed(name);
  if (engine.needsDisplay && !settings.display && !process.env.DISPLAY) {
    throw new Error(`${name} needs a display here: run it on an X server (DISPLAY is not set)`);
  }
  return engine.launch(executableOf(name), settings);
}

module.exports = { engines, engineNamed, launchBrowser };
