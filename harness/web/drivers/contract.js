// What the page session (page_session.js) asks of a driver, written once: each driver's browser and page offer these
// methods, as described here, and the session checks that they do when it opens a page.
'use strict';

// A running browser, as an engine's launch in browsers.js resolves to.
const browserMethods = [
  // openPage({ server, url, file, preload, devicePixelRatio, screen, apart }): resolves to a page (below), loaded
  // from url on server (see static_server.js), or from the file when file names it, with preload (a script's text,
  // '' for none) run before the page's own scripts; devicePixelRatio device pixels per CSS pixel; screen, when
  // given, { width, height } in CSS pixels, the size of a phone's screen with touch; apart, when true, in a browser
  // context and a window of its own (its own cookies, storage and cache), beside other pages open in the browser.
  'openPage',
  // close(): ends the browser, killing what does not end.
  'close',
];

// One loaded page in that browser.
const pageMethods = [
  // evaluate(fn, ...args): resolves to fn(...args) run in the page (awaited when async), which must survive JSON.
  'evaluate',
  // evaluateInFrame(index, fn, ...args): the same in the page's index-th frame (in the order of its markup), as
  // the driver runs it, which a frame's sandbox that stops the frame's own scripts does not stop.
  'evaluateInFrame',
  // title(): the page's title.
  'title',
  // waitFor(fn, timeoutMs, ...args): resolves once fn(...args) is true in the page; rejects after timeoutMs.
  'waitFor',
  // zoom(ratio): zooms as the browser's zoom does (ratio device pixels per CSS pixel), or rejects saying why not.
  'zoom',
  // showAgain(whileAway): hides the page behind another tab, waits for it to know, awaits whileAway(), and shows it
  // again.
  'showAgain',
  // sendInput(kind, { x, y }): one kind of input ("touch", "mouse", "keys", "wheel") at a point in CSS pixels.
  'sendInput',
  // screenshotCanvas(file): saves what the browser shows of the canvas as a PNG file.
  'screenshotCanvas',
  // printToPdf(file): saves the page as the browser prints it, as a PDF file, or rejects saying why not.
  'printToPdf',
  // hasAccessible(selector, role, name): resolves to whether the element that the CSS selector finds has that role
  // and accessible name (any name when name is null) in the browser's accessibility tree.
  'hasAccessible',
  // consoleMessages(), pageErrors(), failedRequests(): what the page logged as { type, text }, the errors its
  // scripts threw and did not catch, its requests that failed as "URL: reason".
  'consoleMessages',
  'pageErrors',
  'failedRequests',
  // close(): leaves the page.
  'close',
];

// Throws, naming what is missing, unless object offers every method named in methods.
function checkOffers(what, object, methods) {
  const missing = methods.filter((name) => typeof object[name] !== 'function');
  if (missing.length > 0) {
    throw new Error(`${what} lacks what the page session needs (see drivers/contract.js): ${missing.join(', ')}`);
  }
}

module.exports = {
  checkBrowser: (browser) => checkOffers('the browser', browser, browserMethods),
  checkPage: (page) => checkOffers('the page', page, pageMethods),
};
