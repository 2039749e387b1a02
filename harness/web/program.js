// What the tests, tools and benchmark know of the program's page: its title, its window's size (as the program asks
// for it) and its picture's name for a screen reader, as product.txt gives them, and how long the harness waits for
// the page to do something before it says that it did not.
'use strict';
const fs = require('fs');
const path = require('path');
const { scaled } = require('./machine');

// product.txt's "key = value" lines, as the build reads them (cmake/ProductFacts.cmake): a line that starts with a
// blank goes on with the value above it; comments and blank lines end one.
function productFacts() {
  const facts = {};
  let key = null;
  for (const line of fs.readFileSync(path.join(__dirname, '..', '..', 'product.txt'), 'utf8').split('\n')) {
    const fact = /^([a-z_]+) = (.+)$/.exec(line);
    const more = /^[ \t]+(.+)$/.exec(line);
    if (fact) {
      [, key] = fact;
      facts[key] = fact[2];
    } else if (more && key) {
      facts[key] += ' ' + more[1];
    } else {
      key = null;
    }
  }
  return facts;
}
const facts = productFacts();

module.exports = {
  title: facts.title,
  // The window's width and height in CSS pixels.
  windowSize: Number(/^(\d+) x \d+$/.exec(facts.window_size)[1]),
  pictureLabel: facts.picture_label,
  // How long the page waits for a lost WebGL context to come back before its line says so.
  contextLostLineMs: 3000,
  // Those that give up grow with the environment's factor (machine.js).
  waits: {
    // For a frame that draws: the first one, or the one after a change.
    drawMs: scaled(15000),
    // For the compositor to put a drawn frame on the screen.
    onScreenMs: 100,
    // For a capture of the canvas to show the expected picture, and between tries: with two
    // test runs at once, WebKit's MiniBrowser has kept its loading bar over the page for more
    // than 10 s after Back.
    pictureMs: scaled(30000),
    pictureRetryMs: 200,
    // For a browser to start, to answer its driver, to load the page, and for the tab's history to move.
    browserMs: scaled(30000),
    navigateMs: scaled(15000),
    // For a private X server, and WebKit's driver, to be ready.
    serverMs: scaled(15000),
  },
};
