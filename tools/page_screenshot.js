// Loads the web page in a browser, saves what its canvas shows as a PNG file once it has painted, and prints the file's path.
'use strict';
const path = require('path');
const { PageSession } = require('../harness/web/page_session');
const { windowSize } = require('../harness/web/program');

async function main() {
  const [engine, folder, output, checker] = process.argv.slice(2);
  if (!output) {
    console.error('usage: page_screenshot.js chromium|firefox|webkit PAGE_FOLDER OUTPUT.png [PICTURE_CHECKER]');
    console.error('With the picture checker, it also says whether the canvas shows the scene, and fails if not.');
    return 2;
  }
  const session = await PageSession.open(engine, folder);
  try {
    await session.waitForFirstPaint();
    let verdict = { ok: true };
    if (checker) {
      verdict = await session.canvasShowsScene(checker, windowSize, windowSize, output);
    } else {
      await session.screenshotCanvas(output);
    }
    for (const message of await session.consoleMessages()) {
      console.error(`the page's console: ${message.type}: ${message.text}`);
    }
    if (!verdict.ok) {
      console.error(verdict.report);
      return 1;
    }
  } finally {
    await session.close();
  }
  console.log(path.resolve(output));
  return 0;
}

main().then((status) => process.exit(status), (error) => {
  console.error(error.message);
  process.exit(1);
});
