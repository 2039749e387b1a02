// The page benchmark's statistics of a sample, plain functions, apart from the measuring so that the tests can check
// them.
'use strict';

// The middle value; for an even count, the mean of the two middle values.
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const half = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
}

// The median of one page's times over another's, paired load by load: times[round] with others[round], loaded in the
// same round.
function pairedRatio(times, others) {
  return median(times.map((time, round) => time / others[round]));
}

module.exports = { median, pairedRatio };
