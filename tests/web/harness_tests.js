// The web harness's own faults, where a user meets them: the static server that scripts/web and the page tests serve
// the page with answers 400 to a request it cannot read and goes on serving, serves nothing outside its folder, answers
// HEAD as GET without the body, sends a folder's address on to its page, and names the app's files' types; a kept
// browser's pages share no cookie; a WebDriver answer that is not WebDriver's says which request it answered, its
// status and its body's first line; the
// picture checker's verdict, as the page tests take it, refuses a wrong picture and leaves the expected one; the waits
// grow with the environment's factor, and one that gives up says for how long it waited and how busy the machine was.
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { it } = require('node:test');
const { engineNamed } = require('../../harness/web/browsers');
const { WebDriverBrowser } = require('../../harness/web/drivers/webdriver');
const { KeptBrowsers, PageSession } = require('../../harness/web/page_session');
const { checkPicture } = require('../../harness/web/picture_check');
const { serveFolder } = require('../../harness/web/static_server');
const { startXServer } = require('../../harness/web/x_server');
const { processorTimesIn, timeoutScaleOf } = require('../../harness/web/machine');

// Resolves to { status, body } of a GET (or method) of the raw path, sent as written, and with headers when asked.
function get(url, rawPath, { method = 'GET', withHeaders = false } = {}) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    http.request({ hostname, port, path: rawPath, method }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body,
        ...(withHeaders ? { headers: response.headers } : {}) }));
    }).on('error', reject).end();
  });
}

// Serves a new folder holding files ({ name: text }) to body(server), then removes it.
async function withServedFiles(files, body) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'plovantric-served-'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), text);
  }
  const server = await serveFolder(folder);
  try {
    await body(server);
  } finally {
    await server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

it('answers 400 to a path that is not percent-encoded UTF-8 or holds a NUL, and serves the page after it', () =>
  withServedFiles({ 'index.html': '<p>the page</p>' }, async (server) => {
    const bad = ['/%', '/%E0%A4%A', '/%00', '/a%00b/index.html'];
    for (const request of bad) {
      assert.equal((await get(server.url, request)).status, 400, `the answer to ${request}`);
    }
    assert.deepEqual(await get(server.url, '/'), { status: 200, body: '<p>the page</p>' });
    assert.deepEqual(server.failedRequests(), bad.map((request) => `${request}: HTTP 400`));
  }));

it('answers HEAD with the headers of GET and no body, and counts no bytes for it', () =>
  withServedFiles({ 'index.html': '<p>the page</p>' }, async (server) => {
    const head = await get(server.url, '/', { method: 'HEAD', withHeaders: true });
    const whole = await get(server.url, '/', { withHeaders: true });
    assert.deepEqual([head.status, head.body], [200, '']);
    for (const name of ['content-type', 'content-length', 'cache-control']) {
      assert.equal(head.headers[name], whole.headers[name], name);
    }
    assert.equal(server.bytesSent(), '<p>the page</p>'.length, 'HEAD counted as bytes sent');
    assert.equal((await get(server.url, '/none.html', { method: 'HEAD' })).status, 404);
  }));

it('sends a folder named without its slash on to the folder with it, its query left off, and a file as it is', () =>
  withServedFiles({ 'app/index.html': '<p>the page</p>', 'app/a.txt': 'a' }, async (server) => {
    for (const [request, location] of [['/app', '/app/'], ['/app?x=1', '/app/'], ['/%61pp', '/%61pp/']]) {
      const { status, headers } = await get(server.url, request, { withHeaders: true });
      assert.deepEqual([status, headers.location], [301, location], `the answer to ${request}`);
    }
    assert.deepEqual(await get(server.url, '/app/'), { status: 200, body: '<p>the page</p>' });
    assert.deepEqual(await get(server.url, '/app/a.txt'), { status: 200, body: 'a' });
    assert.equal((await get(server.url, '/app/a.txt/x')).status, 404, 'a file taken for a folder');
  }));

// Each: a file's name, and the type that the browsers need for it.
const types = [['index.html', 'text/html; charset=utf-8'], ['worker.js', 'text/javascript; charset=utf-8'],
  ['manifest.webmanifest', 'application/manifest+json'], ['plovantricGlut.svg', 'image/svg+xml'],
  ['a.json', 'application/json'], ['app-headers.txt', 'text/plain; charset=utf-8'], ['a.png', 'image/png']];
it(`sends each of the app's files with its type: ${types.map(([name]) => name).join(', ')}`, () =>
  withServedFiles(Object.fromEntries(types.map(([name]) => [name, 'x'])), async (server) => {
    for (const [name, type] of types) {
      assert.equal((await get(server.url, `/${name}`, { withHeaders: true })).headers['content-type'], type, name);
    }
  }));

it('serves nothing outside its folder, not even from a folder whose name starts with its own', async () => {
  const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'plovantric-served-'));
  const folder = path.join(parent, 'site');
  for (const [file, text] of [['site/index.html', '<p>the page</p>'], ['site-evil/secret.txt', 'secret'],
    ['secret.txt', 'secret']]) {
    fs.mkdirSync(path.dirname(path.join(parent, file)), { recursive: true });
    fs.writeFileSync(path.join(parent, file), text);
  }
  const server = await serveFolder(folder);
  try {
    // An encoded slash is a separator once decoded, so that ".." climbs: back into the folder is inside it.
    assert.deepEqual(await get(server.url, '/..%2fsite%2findex.html'), { status: 200, body: '<p>the page</p>' });
    for (const outside of ['/..%2fsecret.txt', '/..%2fsite-evil%2fsecret.txt']) {
      assert.equal((await get(server.url, outside)).status, 404, `the answer to ${outside}`);
    }
  } finally {
    await server.close();
    fs.rmSync(parent, { recursive: true, force: true });
  }
});

// Each: what the driver's server answers, and what the error must say.
const answers = [
  [500, 'text/html', '<html><body>\n<h1>Internal Server Error</h1>', /POST \/url: HTTP 500, not a WebDriver answer: <html><body>$/],
  [200, 'application/json', '{}', /POST \/url: HTTP 200, not a WebDriver answer: \{\}$/],
  [404, 'application/json', JSON.stringify({ value: { error: 'no such window', message: 'closed' } }),
    /POST \/url: HTTP 404, no such window: closed$/],
];
for (const [status, type, body, said] of answers) {
  it(`names the request, the status and the body when WebDriver answers ${status} ${body.split('\n')[0]}`, async () => {
    const server = http.createServer((request, response) => {
      response.writeHead(status, { 'Content-Type': type });
      response.end(body);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const driver = { base: `http://127.0.0.1:${server.address().port}` };
      await assert.rejects(WebDriverBrowser.prototype.request.call(driver, 'POST', '/session/1234/url', {}), said);
    } finally {
      server.close();
    }
  });
}

// The page tests' kept browsers (KeptBrowsers) open each case's page in a context of its own: a cookie, which all
// the sessions' servers on 127.0.0.1 share whatever their ports, left by one case's page is not another's.
for (const engine of ['chromium', 'firefox']) {
  it(`keeps each page's cookies from the other pages of a kept ${engine}`, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'plovantric-kept-'));
    fs.writeFileSync(path.join(folder, 'index.html'), '<!DOCTYPE html><title>a page</title>');
    const xServer = engineNamed(engine).needsDisplay ? await startXServer() : null;
    const kept = new KeptBrowsers();
    const sessions = [];
    try {
      const browser = await kept.browser(engine, xServer ? { display: xServer.display } : {});
      for (let page = 0; page < 2; page += 1) {
        sessions.push(await PageSession.openIn(browser, engine, folder, { apart: true }));
      }
      await sessions[0].evaluate(() => { document.cookie = 'left=behind'; });
      assert.equal(await sessions[0].evaluate(() => document.cookie), 'left=behind', 'the cookie was not set');
      assert.equal(await sessions[1].evaluate(() => document.cookie), '', "another page's cookie");
    } finally {
      for (const session of sessions) {
        await session.close();
      }
      await kept.close();
      await (xServer && xServer.close());
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}

// An undisturbed page has a lane of the kept browsers to itself: two at once get two browsers (each on an X server
// of its own where the engine needs a display), and of two that come after the first has closed, one gets the
// first's.
for (const engine of ['chromium', 'firefox']) {
  it(`gives each undisturbed page of a kept ${engine} a browser that holds no other page, and keeps it for the next`,
    async () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'plovantric-lanes-'));
      fs.writeFileSync(path.join(folder, 'index.html'), '<!DOCTYPE html><title>a page</title>');
      const kept = new KeptBrowsers();
      const sessions = [];
      const open = async () => {
        const session = await PageSession.open(engine, folder, { keptBrowsers: kept, undisturbed: true });
        sessions.push(session);
        return session;
      };
      try {
        const [first, second] = await Promise.all([open(), open()]);
        const lane = first.lane.lane;
        assert.notEqual(lane.browser, second.lane.lane.browser, 'two pages at once in one browser');
        if (engineNamed(engine).needsDisplay) {
          assert.notEqual(lane.xServer.display, second.lane.lane.xServer.display, 'two pages at once on one display');
        }
        await first.close();
        const next = (await Promise.all([open(), open()])).map((session) => session.lane.lane);
        assert.ok(next.includes(lane), "the first page's browser was not kept for the next");
        assert.notEqual(next[0], next[1], 'two pages at once in one browser');
      } finally {
        for (const session of sessions) {
          await session.close();
        }
        await kept.close();
        fs.rmSync(folder, { recursive: true, force: true });
      }
    });
}

it('refuses a wrong picture, naming its first wrong pixel and leaving the expected picture, and passes a right one',
  async () => {
    const checker = process.env.PLOVANTRIC_CHECK_PICTURE;
    assert.ok(checker && process.env.PLOVANTRIC_RSVG_CONVERT, 'PLOVANTRIC_CHECK_PICTURE and PLOVANTRIC_RSVG_CONVERT');
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'plovantric-pictures-'));
    try {
      // A canvas that drew nothing: black all over.
      const black = path.join(folder, 'black.png');
      const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40"/></svg>';
      fs.writeFileSync(black, execFileSync(process.env.PLOVANTRIC_RSVG_CONVERT, ['--format=png'], { input: svg }));
      const expected = path.join(folder, 'black-expected.png');
      const wrong = await checkPicture(checker, black, 40, 40, 'left-bottom', expected);
      assert.equal(wrong.ok, false, wrong.report);
      assert.match(wrong.report, /is not the scene at 40 x 40 .*: first wrong pixel at \(\d+, \d+\)/);
      assert.ok(fs.existsSync(expected), 'no expected picture beside the wrong one');
      assert.deepEqual(await checkPicture(checker, black, 40, 40, 'blank', expected),
        { ok: true, report: `${black} is blank at 40 x 40` });
      const missing = path.join(folder, 'none.png');
      await assert.rejects(checkPicture(checker, missing, 40, 40, 'blank', expected), /cannot read/);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

// The harness's waits as a process with that PLOVANTRIC_TIMEOUT_SCALE sees them, or the error it ends with.
function waitsUnder(scale) {
  const program = path.join(__dirname, '../../harness/web/program.js');
  try {
    return JSON.parse(execFileSync(process.execPath, ['-e', `console.log(JSON.stringify(require(${JSON.stringify(program)}).waits))`],
      { env: { ...process.env, PLOVANTRIC_TIMEOUT_SCALE: scale }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
  } catch (error) {
    return String(error.stderr);
  }
}

it('makes every wait that gives up grow with PLOVANTRIC_TIMEOUT_SCALE, and refuses a factor that is no number', () => {
  const [one, twice] = [waitsUnder('1'), waitsUnder('2')];
  for (const wait of ['drawMs', 'pictureMs', 'browserMs', 'navigateMs', 'serverMs']) {
    assert.equal(twice[wait], 2 * one[wait], wait);
  }
  assert.match(waitsUnder('2x'), /PLOVANTRIC_TIMEOUT_SCALE must be a number from 0\.1 to 100, not "2x"/);
});

it('reads every case of the rule for PLOVANTRIC_TIMEOUT_SCALE that ctest\'s bounds and the desktop harness follow', () => {
  const cases = fs.readFileSync(path.join(__dirname, '../timeout_scale_cases.txt'), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'));
  assert.ok(cases.length > 0, 'no case in tests/timeout_scale_cases.txt');
  for (const line of cases) {
    const tab = line.indexOf('\t');
    assert.notEqual(tab, -1, `no tab in the case "${line}"`);
    const [text, expected] = [line.slice(0, tab), line.slice(tab + 1)];
    const value = timeoutScaleOf(text);
    // The cases give the factor in hundredths, rounded up, as ctest's bounds have it.
    assert.equal(value === null ? 'refused' : String(Math.ceil(value * 100 - 1e-6)), expected,
      `PLOVANTRIC_TIMEOUT_SCALE="${text}"`);
  }
});

it('counts the work of the given processors alone in /proc/stat, as the desktop harness does', () => {
  // Processors 0, 1, 10 and 11 (tests/proc_stat_sample.txt, which the desktop harness is tested with too): of cpu1 and
  // cpu10, all but idle and iowait is work, guest time being in user's already; not the machine's line, nor cpu0 or
  // cpu11.
  const stat = fs.readFileSync(path.join(__dirname, '../proc_stat_sample.txt'), 'utf8');
  assert.deepEqual(processorTimesIn(stat, new Set([1, 10])), {
    busy: (200 + 2 + 100 + 10 + 3) + (300 + 3 + 150 + 15),
    total: (200 + 2 + 100 + 800 + 20 + 10 + 3) + (300 + 3 + 150 + 700 + 30 + 15),
  });
});

it('refuses, as the page benchmark, to measure while other work keeps its processors busy', () => {
  // On one of the processors that this process may use, kept busy by a process of its own, which takes it over.
  const first = /^Cpus_allowed_list:\s*(\d+)/m.exec(fs.readFileSync('/proc/self/status', 'utf8'))[1];
  const machine = path.join(__dirname, '../../harness/web/machine.js');
  const script = `
    const { busyShare, otherWorkBefore } = require(${JSON.stringify(machine)});
    const busy = require('child_process').spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
    (async () => {
      const share = await busyShare(500);
      let refusal = '';
      await otherWorkBefore("the test's nothing").catch((error) => { refusal = error.message; });
      busy.kill();
      console.log(JSON.stringify({ share, refusal }));
    })();`;
  const { share, refusal } = JSON.parse(execFileSync('taskset', ['-c', first, process.execPath, '-e', script],
    { encoding: 'utf8' }));
  // That processor's share at work, whatever else the machine does: a share of all the machine's processors would
  // be as high only on a machine kept busy all over.
  assert.ok(share >= 0.9, `processor ${first}, kept busy, is said to have been at work for ${share} of its time only`);
  assert.match(refusal, /^refused to measure the test's nothing: other work took \d+ % of the processors/);
});

it('says, when an X server is not ready in time, how long it waited and how busy the machine was', async () => {
  await assert.rejects(startXServer({ timeoutMs: 1 }),
    /^Error: Xvfb was not ready within 0\.001 s \(load average [0-9.]+, [0-9.]+, [0-9.]+ \(1, 5, 15 min\) on [0-9]+ usable processors?\)/);
});
