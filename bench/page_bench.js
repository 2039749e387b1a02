// Measures the web page against a hand-written WebGL page (the limit) and a clear-only page (the floor), in Chromium,
// Firefox and WebKit, and the page served as an app, loaded again with its worker in control, beside it; other builds
// of the page given after the rounds are measured beside it in the same run.
'use strict';
const fs = require('fs');
const path = require('path');
const { launchBrowser } = require('../harness/web/browsers');
const { otherWorkBefore } = require('../harness/web/machine');
const { PageSession } = require('../harness/web/page_session');
const { windowSize } = require('../harness/web/program');
const { median, pairedRatio } = require('./statistics');

const engines = ['chromium', 'firefox', 'webkit'];
// An engine whose clock gives the page no finer than this many ms gets more rounds, so that its medians do not sit
// on one tick of it.
const coarseClockMs = 0.5;
const coarseClockRounds = 4;

// Before the pictures are proven and before each round, with the browsers open but no page loading, the benchmark
// refuses to measure while other work keeps the processors busy (otherWorkBefore).

// The headers of a site that serves the page in folder as an app, from its app-headers.txt.
function appHeaders(folder) {
  return Object.fromEntries(fs.readFileSync(path.join(folder, 'app-headers.txt'), 'utf8').split('\n').filter(Boolean)
    .map((line) => /^([A-Za-z-]+): (.+)$/.exec(line).slice(1)));
}

// One load: navigation start to the end of the first frame that drew, and the bytes the page's server sent, raw and
// gzipped. A page served as an app (page.app, its headers) is visited first, which gives the bytes (all the app's
// files, the worker's and the manifest's too), then loaded again with its worker in control, which gives the time,
// and once more with its server stopped, whose bytes are those that the server sent for it.
async function measureOnce(browser, engine, page) {
  const session = await PageSession.openIn(browser, engine, page.folder, page.app ? { headers: page.app, app: true } : {});
  try {
    if (!page.app) {
      await session.waitForFirstPaint();
      const { firstPaintMs } = await session.watch();
      return { firstPaintMs, bytes: session.bytesSent(), gzipBytes: session.gzipBytes() };
    }
    await session.waitForWorker();
    const firstVisit = { bytes: session.bytesSent(), gzipBytes: session.gzipBytes() };
    await session.reload();
    await session.waitForFirstPaint();
    const { firstPaintMs } = await session.watch();
    await session.waitForWorker();
    const before = session.bytesSent();
    await session.stopServer();
    await session.reload();
    await session.waitForFirstPaint();
    return { firstPaintMs, ...firstVisit, offlineBytes: session.bytesSent() - before };
  } finally {
    await session.close();
  }
}

// Before any timing: the pages that draw the scene show it exactly. Resolves to the smallest step of the engine's
// clock that the page sees, in ms.
async function proveThePicture(browser, engine, page, checker, logs) {
  const session = await PageSession.openIn(browser, engine, page.folder, page.app ? { headers: page.app, app: true } : {});
  try {
    if (page.app) {
      await session.loadThroughWorker();
    }
    await session.waitForFirstPaint();
    const shot = path.join(logs, `${engine}-${page.name.replace(/\W+/g, '-')}.png`);
    const { ok, report } = await session.canvasShowsScene(checker, windowSize, windowSize, shot);
    if (!ok) {
      throw new Error(`${page.name} in ${engine}: ${report}`);
    }
    return await session.evaluate(() => {
      let step = Infinity;
      for (let ticks = 0, last = performance.now(); ticks < 20;) {
        const now = performance.now();
        if (now > last) {
          step = Math.min(step, now - last);
          ticks += 1;
          last = now;
        }
      }
      return step;
    });
  } finally {
    await session.close();
  }
}

// Per engine: each page's median first frame, bytes raw and gzipped, and for each page after the first, the median of
// the first page's time over its time, paired load by load in the same round.
function printTable(engineResults, pages) {
  const cell = (text) => String(text).padStart(14);
  const row = (label, values) => console.log(label.padEnd(34) + values.map(cell).join(''));
  console.log('\nEach drawing page showed the scene first; then the pages were loaded in turn, round by round.\n');
  row('', pages.map((page) => page.name));
  for (const engine of engines) {
    const { rounds, clockStepMs, loads } = engineResults[engine];
    const times = pages.map((page) => loads[page.name].map((load) => load.firstPaintMs));
    console.log(`${engine}: ${rounds} rounds, clock step ${clockStepMs.toFixed(3)} ms`);
    row('  first frame, median, ms', times.map((values) => median(values).toFixed(1)));
    const programPages = pages.filter((page) => page.isProgram);
    for (const [index, page] of pages.entries()) {
      if (page.isProgram) {
        continue;
      }
      row(`  paired ratio to ${page.name}`, programPages.map((_, programIndex) =>
        pairedRatio(times[programIndex], times[index]).toFixed(2)));
    }
    // The page with its worker in control, load by load against the page without.
    row('  paired ratio to program page', pages.filter((page) => page.isProgram).map((page, index) =>
      (page.app ? pairedRatio(times[index], times[0]).toFixed(2) : '')));
    row('  bytes (first visit)', pages.map((page) => median(loads[page.name].map((load) => load.bytes))));
    row('  gzipped', pages.map((page) => median(loads[page.name].map((load) => load.gzipBytes))));
    row('  bytes offline', pages.map((page) => (page.app ? median(loads[page.name].map((load) => load.offlineBytes)) : '')));
  }
}

async function main() {
  const [programPage, checker, logs, roundsText = '10', ...otherBuilds] = process.argv.slice(2);
  const rounds = Number(roundsText);
  if (!logs || !Number.isInteger(rounds) || rounds < 1) {
    console.error('usage: page_bench.js PROGRAM_PAGE_FOLDER PICTURE_CHECKER LOG_FOLDER [ROUNDS [OTHER_PAGE_FOLDER...]]');
    console.error('Firefox and WebKit need a display: run it on one, such as plovantricWithXServer gives.');
    return 2;
  }
  // The program's pages come first, then the pages they are measured against.
  const pages = [
    { name: 'program page', folder: programPage, drawsTheScene: true, isProgram: true },
    { name: 'with worker', folder: programPage, app: appHeaders(programPage), drawsTheScene: true, isProgram: true },
    ...otherBuilds.map((folder) => ({ name: path.basename(path.resolve(folder)), folder, drawsTheScene: true, isProgram: true })),
    { name: 'hand-written', folder: path.join(__dirname, 'pages', 'webgl'), drawsTheScene: true },
    { name: 'clear only', folder: path.join(__dirname, 'pages', 'clear'), drawsTheScene: false },
  ];
  const browsers = {};
  const engineResults = {};
  let mostOtherWorkSeen = await otherWorkBefore('at all');
  try {
    for (const engine of engines) {
      browsers[engine] = await launchBrowser(engine);
      let clockStepMs = 0;
      for (const page of pages.filter((page) => page.drawsTheScene)) {
        clockStepMs = await proveThePicture(browsers[engine], engine, page, checker, logs);
      }
      engineResults[engine] = {
        rounds: clockStepMs >= coarseClockMs ? rounds * coarseClockRounds : rounds,
        clockStepMs,
        loads: Object.fromEntries(pages.map((page) => [page.name, []])),
      };
    }
    // Each round loads every page once in each browser, in an order that turns from round to round, so that whatever
    // else the machine does, and whatever a load leaves behind for the next, falls on all pages alike.
    const mostRounds = Math.max(...engines.map((engine) => engineResults[engine].rounds));
    for (let round = 0; round < mostRounds; round += 1) {
      mostOtherWorkSeen = Math.max(mostOtherWorkSeen,
        await otherWorkBefore(`round ${round + 1} of ${mostRounds}, nor give the rounds before it`));
      for (const engine of engines.filter((engine) => round < engineResults[engine].rounds)) {
        for (let turn = 0; turn < pages.length; turn += 1) {
          const page = pages[(round + turn) % pages.length];
          engineResults[engine].loads[page.name].push(await measureOnce(browsers[engine], engine, page));
        }
      }
    }
  } finally {
    for (const browser of Object.values(browsers)) {
      await browser.close();
    }
  }
  printTable(engineResults, pages);
  console.log(`\nOther work took at most ${Math.round(mostOtherWorkSeen * 100)} % of the processors this process may ` +
    'use before each round.');
  return 0;
}

main().then((status) => process.exit(status), (error) => {
  console.error(error.message);
  process.exit(1);
});
