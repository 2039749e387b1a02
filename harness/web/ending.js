// Ending a process that the harness started: asked first, killed when it does not end.
'use strict';

// Sends child SIGTERM unless it has ended, and resolves once it has (exited resolves then), killing it when it has
// not within graceMs. The grace's timer is cleared when the child ends in time: a timer left running holds this
// process up for as long after its last test.
async function endProcess(child, exited, graceMs = 5000) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return;
  }
  child.kill('SIGTERM');
  let timer;
  const ended = await Promise.race([
    exited.then(() => true),
    new Promise((resolve) => { timer = setTimeout(resolve, graceMs, false); }),
  ]);
  clearTimeout(timer);
  if (!ended) {
    child.kill('SIGKILL');
    await exited;
  }
}

module.exports = { endProcess };
