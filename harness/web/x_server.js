// A private virtual X server (Xvfb) for one browser, on a display number that it picks itself.
'use strict';
const { spawn } = require('child_process');
const { endProcess } = require('./ending');
const { inSeconds, machineLoad } = require('./machine');
const { waits } = require('./program');

// Resolves to { display, log(), close() } once the server accepts clients.
// Its screen is 1280 x 1024 pixels times scale, for a browser that scales.
async function startXServer({ scale = 1, timeoutMs = waits.serverMs } = {}) {
  const screen = `${1280 * scale}x${1024 * scale}x24`;
  // -displayfd: Xvfb writes the display number it took to descriptor 3 once it is ready.
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let log = '';
  server.stderr.on('data', (data) => { log += data; });
  const exited = new Promise((resolve) => server.once('exit', resolve));
  // Should this process end without closing it, the server goes too, and the
  // browser on it with its display.
  const killAtExit = () => server.kill('SIGKILL');
  process.on('exit', killAtExit);
  const close = async () => {
    process.off('exit', killAtExit);
    await endProcess(server, exited);
  };
  try {
    const number = await new Promise((resolve, reject) => {
      let written = '';
      server.stdio[3].on('data', (data) => {
        written += data;
        if (written.endsWith('\n')) {
          resolve(written.trim());
        }
      });
      server.once('error', reject);
      exited.then(() => reject(new Error('Xvfb ended before it was ready')));
      setTimeout(() => reject(new Error(`Xvfb was not ready within ${inSeconds(timeoutMs)} (${machineLoad()})`)),
        timeoutMs).unref();
    });
    return { display: `:${number}`, log: () => log, close };
  } catch (error) {
    await close();
    throw new Error(`${error.message}${log ? `:\n${log}` : ''}`);
  }
}

module.exports = { startXServer };
