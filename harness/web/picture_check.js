// The harness's picture checker (plovantricCheckPicture) from JavaScript: does a PNG file show the scene?
'use strict';
const { execFile } = require('child_process');

// Resolves to { ok, report }; the expected picture is written to expectedPath on a mismatch.
function checkPicture(checker, picturePath, width, height, ties, expectedPath) {
  return new Promise((resolve, reject) => {
    execFile(checker, [picturePath, String(width), String(height), ties, expectedPath], (error, stdout, stderr) => {
      if (error && error.code !== 1) {
        reject(new Error(`${checker} failed: ${stderr || error.message}`));
        return;
      }
      resolve({ ok: !error, report: stdout.trim() });
    });
  });
}

module.exports = { checkPicture };
