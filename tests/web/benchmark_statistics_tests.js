// The page benchmark's statistics (bench/statistics.js), on samples whose answers are known: a benchmark run prints
// them but checks nothing of them.
'use strict';
const assert = require('assert/strict');
const { it } = require('node:test');
const { median, pairedRatio } = require('../../bench/statistics');

// Each: the sample, and its median.
const medians = [
  [[3, 1, 2], 2],
  [[4, 1, 3, 2], 2.5],
  // As numbers, not as text: 9 comes before 10.
  [[10, 9, 100], 10],
  [[7], 7],
];
for (const [values, expected] of medians) {
  it(`takes ${expected} as the median of ${values.join(', ')}`, () => {
    assert.equal(median(values), expected);
  });
}

it('pairs each load with the other page\'s load of the same round', () => {
  // Paired: 1 / 1 and 4 / 2, whose median is 1.5; not the medians' ratio (2.5 / 1.5), nor the rounds crossed.
  assert.equal(pairedRatio([1, 4], [1, 2]), 1.5);
});
