// The browser engines the page is proven in: how each is found and started, and how its WebGL decides edge centres.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const engines = {
  // Headless, with WebGL on SwiftShader, Chromium's software renderer.
  chromium: {
    names: ['chromium', 'chromium-browser', 'google-chrome'],
    // Centres exactly on an edge go to left edges and to bottom ones, as in
    // Mesa's llvmpipe: measured at 400 x 400, 800 x 400 and odd sizes.
    ties: 'left-bottom',
    launchOptions: (executablePath) => ({
      executablePath,
      headless: true,
      args: [
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        // Chromium will not start as root with its sandbox; users are not root.
        ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      ],
    }),
  },
  // On a display (headless Firefox has no WebGL here), with WebGL on Mesa's
  // llvmpipe, whose rule it therefore has.
  firefox: {
    names: ['firefox-esr', 'firefox'],
    ties: 'left-bottom',
    launchOptions: (executablePath) => ({
      browser: 'firefox',
      executablePath,
      headless: false,
      // A touch screen, as the viewport says (Firefox takes that from here).
      extraPrefsFirefox: { 'dom.w3c_touch_events.enabled': 1, 'dom.w3c_touch_events.legacy_apis.enabled': true },
    }),
  },
};

function engineNamed(name) {
  const engine = engines[name];
  if (!engine) {
    throw new Error(`no browser engine "${name}": use one of ${Object.keys(engines).join(', ')}`);
  }
  return engine;
}

// PLOVANTRIC_CHROMIUM or PLOVANTRIC_FIREFOX when set, else the first of the
// engine's usual names on PATH.
function executableOf(name) {
  const setting = process.env[`PLOVANTRIC_${name.toUpperCase()}`];
  if (setting) {
    return setting;
  }
  for (const folder of (process.env.PATH || '').split(path.delimiter).filter(Boolean)) {
    for (const candidate of engineNamed(name).names) {
      const file = path.join(folder, candidate);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`${name} not found on PATH (tried ${engineNamed(name).names.join(', ')})`);
}

// Every page's viewport: its size in CSS pixels, room for the canvas at 400 x 400 when zoomed to 200 %, on a
// device with a touch screen, where pages also meet touch events.
const viewport = { width: 1000, height: 900, hasTouch: true };

function launchBrowser(name) {
  const options = engineNamed(name).launchOptions(executableOf(name));
  if (!options.headless && !process.env.DISPLAY) {
    throw new Error(`${name} needs a display here: run it on an X server (DISPLAY is not set)`);
  }
  return puppeteer.launch({
    ...options,
    defaultViewport: viewport,
    timeout: 30000,
    protocolTimeout: 30000,
  });
}

module.exports = { engines, engineNamed, launchBrowser, viewport };
