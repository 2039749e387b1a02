// What the tests, tools and benchmark know of the program's page: its title, its window's size (as the program asks
// for it), and how long the harness waits for the page to do something before it says that it did not.
'use strict';

module.exports = {
  title: 'plovantricGlut',
  // The window's width and height in CSS pixels.
  windowSize: 400,
  // How long the page waits for a lost WebGL context to come back before its line says so.
  contextLostLineMs: 3000,
  waits: {
    // For a frame that draws: the first one, or the one after a change.
    drawMs: 15000,
    // For the compositor to put a drawn frame on the screen.
    onScreenMs: 100,
    // For a capture of the canvas to show the expected picture, and between tries: with two
    // test runs at once, WebKit's MiniBrowser has kept its loading bar over the page for more
    // than 10 s after Back.
    pictureMs: 30000,
    pictureRetryMs: 200,
  },
};
