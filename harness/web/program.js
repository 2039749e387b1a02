// What the tests, tools and benchmark know of the program's page: its title, its window's size (as the program asks
// for it), and how long the harness waits for the page to do something before it says that it did not.
'use strict';
const { scaled } = require('./machine');

module.exports = {
  title: 'plovantricGlut',
  // The window's width and height in CSS pixels.
  windowSize: 400,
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
