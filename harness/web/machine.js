// How much of the machine the web harness has, as harness/machine.h says for the desktop's: the processors this
// process may use, the one factor from the environment that every wait grows by, and how busy the machine was, for a
// message that gives up waiting.
'use strict';
const fs = require('fs');
const os = require('os');

// The processors this process may run on (its affinity), not the machine's total.
function usableProcessors() {
  return os.availableParallelism();
}

// PLOVANTRIC_TIMEOUT_SCALE, a number from 0.1 to 100 (1 when it is not set); throws, naming it, for any other value.
function timeoutScale() {
  const text = process.env.PLOVANTRIC_TIMEOUT_SCALE;
  if (text === undefined || text === '') {
    return 1;
  }
  const value = timeoutScaleOf(text);
  if (value === null) {
    throw new Error(`PLOVANTRIC_TIMEOUT_SCALE must be a number from 0.1 to 100, not "${text}"`);
  }
  return value;
}

// The factor that a value of PLOVANTRIC_TIMEOUT_SCALE gives, by the rule that ctest's bounds and the desktop harness
// follow too (cmake/PlovantricTimeoutScale.cmake): a plain decimal from 0.1 to 100; null for any other text.
function timeoutScaleOf(text) {
  const value = Number(text);
  return /^[0-9]+(\.[0-9]+)?$/.test(text) && value >= 0.1 && value <= 100 ? value : null;
}

// A wait in ms, multiplied by timeoutScale().
function scaled(ms) {
  return Math.round(ms * timeoutScale());
}

// A wait's length as a message gives it, such as "30 s".
function inSeconds(ms) {
  return `${Number((ms / 1000).toPrecision(3))} s`;
}

// The load average over 1, 5 and 15 minutes and the processors this process may use.
function machineLoad() {
  const load = os.loadavg().map((value) => value.toFixed(2)).join(', ');
  const processors = usableProcessors();
  return `load average ${load} (1, 5, 15 min) on ${processors} usable processor${processors === 1 ? '' : 's'}`;
}

// The share (0 to 1) of the usable processors' time that went to any work over the next spanMs, from /proc/stat: the
// work of others when this process and its children are idle meanwhile. Resolves to a negative number when it cannot
// be read.
async function busyShare(spanMs) {
  const times = () => processorTimesIn(fs.readFileSync('/proc/stat', 'utf8'), usableSet());
  let before;
  try {
    before = times();
  } catch {
    return -1;
  }
  await new Promise((resolve) => setTimeout(resolve, spanMs));
  const after = times();
  return after.total > before.total ? (after.busy - before.busy) / (after.total - before.total) : -1;
}

// The time that the processors of the set spent at work and in all (every processor when the set is null), in ticks
// since the machine started, from the text of /proc/stat, as harness/machine.h reads it.
function processorTimesIn(stat, processors) {
  let busy = 0;
  let total = 0;
  for (const line of stat.split('\n')) {
    const match = /^cpu(\d+) (.*)$/.exec(line);
    if (match && (!processors || processors.has(Number(match[1])))) {
      // user nice system idle iowait irq softirq steal: idle and iowait are time with nothing to run; guest time is
      // counted in user's already.
      match[2].trim().split(/\s+/).slice(0, 8).map(Number).forEach((value, field) => {
        total += value;
        busy += field === 3 || field === 4 ? 0 : value;
      });
    }
  }
  return { busy, total };
}

// A benchmark's refusal to measure on a busy machine, as harness/machine.h's otherWorkBefore: before it times
// anything, with nothing of its own at work, other work may take at most mostOtherWork of the usable processors over
// quietSpanMs, or its figures would time that work as well. Resolves to the share that other work took; rejects,
// saying so, above mostOtherWork or when /proc/stat cannot be read. what: what it refuses to measure.
const mostOtherWork = 0.25;
const quietSpanMs = 500;
async function otherWorkBefore(what) {
  const busy = await busyShare(quietSpanMs);
  if (busy < 0) {
    throw new Error('refused to measure: /proc/stat cannot be read, so whether other work would be measured too ' +
      'cannot be told');
  }
  if (busy > mostOtherWork) {
    throw new Error(`refused to measure ${what}: other work took ${Math.round(busy * 100)} % of the processors this ` +
      `process may use over ${inSeconds(quietSpanMs)}, more than ${mostOtherWork * 100} %, and its figures would ` +
      `time that work too (${machineLoad()}); run it on a quieter machine`);
  }
  return busy;
}

// The processors this process may run on, from /proc/self/status ("Cpus_allowed_list: 0-3,8"); null when unknown.
function usableSet() {
  const list = /^Cpus_allowed_list:\s*(.+)$/m.exec(fs.readFileSync('/proc/self/status', 'utf8'));
  if (!list) {
    return null;
  }
  const usable = new Set();
  for (const range of list[1].trim().split(',')) {
    const [first, last = first] = range.split('-').map(Number);
    for (let processor = first; processor <= last; processor += 1) {
      usable.add(processor);
    }
  }
  return usable;
}

module.exports = {
  usableProcessors, timeoutScale, timeoutScaleOf, scaled, inSeconds, machineLoad, busyShare, processorTimesIn,
  otherWorkBefore,
};
