// Measures the web page against a hand-written WebGL page (the limit) and a clear-only page (the floor), in Chromium, Firefox and WebKit.
'use strict';
const path = require('path');
const { launchBrowser } = require('../harness/web/browsers');
const { PageSession } = require('../harness/web/page_session');

const engines = ['chromium', 'firefox', 'webkit'];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

// One load: navigation start to the end of the first frame that drew, and the bytes the page's server sent, raw and
// gzipped.
async function measureOnce(browser, engine, page) {
  const session = await PageSession.openIn(browser, engine, page.folder);
  try {
    await session.waitForFirstPaint();
    const { firstPaintMs } = await session.watch();
    return { firstPaintMs, bytes: session.bytesSent(), gzipBytes: session.gzipBytes() };
  } finally {
    await session.close();
  }
}

// Before any timing: the pages that draw the scene show it exactly.
async function proveThePicture(browser, engine, page, checker, logs) {
  const session = await PageSession.openIn(browser, engine, page.folder);
  try {
    await session.waitForFirstPaint();
    const shot = path.join(logs, `${engine}-${page.name.replace(/\W+/g, '-')}.png`);
    const { ok, report } = await session.canvasShowsScene(checker, 400, 400, shot);
    if (!ok) {
      throw new Error(`${page.name} in ${engine}: ${report}`);
    }
  } finally {
    await session.close();
  }
}

function printTable(rounds, engineResults, pages) {
  const cell = (text) => String(text).padStart(14);
  console.log(`\n${rounds} loads of each page in each browser, alternating; each drawing page showed the scene first\n`);
  console.log(''.padEnd(36) + pages.map((page) => cell(page.name)).join(''));
  for (const engine of engines) {
    const results = engineResults[engine];
    const firstFrame = pages.map((page) => median(results[page.name].map((load) => load.firstPaintMs)));
    const bytes = pages.map((page) => median(results[page.name].map((load) => load.bytes)));
    const gzipBytes = pages.map((page) => median(results[page.name].map((load) => load.gzipBytes)));
    console.log(`${engine}: first frame, median, ms`.padEnd(36) + firstFrame.map((v) => cell(v.toFixed(1))).join(''));
    console.log("  the page's ratio to each".padEnd(36) + cell('') +
      firstFrame.slice(1).map((v) => cell((firstFrame[0] / v).toFixed(2))).join(''));
    console.log(`${engine}: bytes transferred`.padEnd(36) + bytes.map((v) => cell(v)).join(''));
    console.log('  gzipped'.padEnd(36) + gzipBytes.map((v) => cell(v)).join(''));
  }
}

async function main() {
  const [programPage, checker, logs, roundsText = '10'] = process.argv.slice(2);
  const rounds = Number(roundsText);
  if (!logs || !(rounds >= 1)) {
    console.error('usage: page_bench.js PROGRAM_PAGE_FOLDER PICTURE_CHECKER LOG_FOLDER [ROUNDS]');
    console.error('Firefox and WebKit need a display: run it on one, such as plovantricWithXServer gives.');
    return 2;
  }
  const pages = [
    { name: 'program page', folder: programPage, drawsTheScene: true },
    { name: 'hand-written', folder: path.join(__dirname, 'pages', 'webgl'), drawsTheScene: true },
    { name: 'clear only', folder: path.join(__dirname, 'pages', 'clear'), drawsTheScene: false },
  ];
  const browsers = {};
  const engineResults = {};
  try {
    for (const engine of engines) {
      browsers[engine] = await launchBrowser(engine);
      engineResults[engine] = Object.fromEntries(pages.map((page) => [page.name, []]));
      for (const page of pages.filter((page) => page.drawsTheScene)) {
        await proveThePicture(browsers[engine], engine, page, checker, logs);
      }
    }
    // Alternate pages and browsers, so that whatever else the machine does falls on all alike.
    for (let round = 0; round < rounds; round += 1) {
      for (const engine of engines) {
        for (const page of pages) {
          engineResults[engine][page.name].push(await measureOnce(browsers[engine], engine, page));
        }
      }
    }
  } finally {
    for (const browser of Object.values(browsers)) {
      await browser.close();
    }
  }
  printTable(rounds, engineResults, pages);
  return 0;
}

main().then((status) => process.exit(status), (error) => {
  console.error(error.message);
  process.exit(1);
});
