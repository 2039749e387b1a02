// A static file server on 127.0.0.1 at a free port, serving one folder, counting the bytes it sends, raw and as gzip
// would compress them, and noting the requests it fails.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// The HTML page with a script put first in its head, or at its start when it has none.
function withHeadScript(html, script) {
  const tag = `<script>${script}</script>`;
  const head = /<head[^>]*>/i.exec(html);
  return head ? html.slice(0, head.index + head[0].length) + tag + html.slice(head.index + head[0].length) : tag + html;
}

// The site's headers for an HTML file that carries the head script: a Content-Security-Policy that allows inline
// scripts by their hashes (script-src 'sha256-...') allows the head script's too, so that it runs where the page's
// own scripts do; any other policy is sent as it is.
function headersWithHeadScript(headers, script) {
  const policy = headers['Content-Security-Policy'];
  if (policy === undefined) {
    return headers;
  }
  const hash = `'sha256-${crypto.createHash('sha256').update(script).digest('base64')}'`;
  return {
    ...headers,
    'Content-Security-Policy': policy.replace(/(^|;)(\s*script-src\s[^;]*'sha256-[^;]*)/, `$1$2 ${hash}`),
  };
}

// Resolves to { url, bytesSent(), gzipBytes(), failedRequests(), setHeadScript(script), close() } once the server
// listens. The bytes are those of the folder's files only, not of a head script. headers are sent with every HTML
// file besides the server's own (a site's Content-Security-Policy, say, which then allows the head script too).
function serveFolder(folder, { headers = {} } = {}) {
  const root = path.resolve(folder);
  let bytesSent = 0;
  let gzipBytes = 0;
  let headScript = null;
  const failures = []; // "URL: HTTP status"
  const server = http.createServer((request, response) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      failures.push(`${request.url}: HTTP 400`);
      response.writeHead(400, { 'Content-Type': 'text/plain' });
      response.end('bad request: the path is not percent-encoded UTF-8\n');
      return;
    }
    const file = path.resolve(root, '.' + (pathname.endsWith('/') ? pathname + 'index.html' : pathname));
    // Nothing outside the folder, whatever the request's path says.
    const inside = file.startsWith(root + path.sep);
    fs.readFile(inside ? file : root, (error, body) => {
      if (error || request.method !== 'GET') {
        failures.push(`${request.url}: HTTP 404`);
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found\n');
        return;
      }
      bytesSent += body.length;
      const html = path.extname(file) === '.html';
      const sent = headScript !== null && html ? Buffer.from(withHeadScript(body.toString('utf8'), headScript)) : body;
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': sent.length,
        // Fetched again on every load, but, unlike no-store, kept in the
        // browsers' back/forward cache, as a site's page is.
        'Cache-Control': 'no-cache',
        ...(html ? (headScript !== null ? headersWithHeadScript(headers, headScript) : headers) : {}),
      });
      gzipBytes += zlib.gzipSync(body, { level: 9 }).length;
      response.end(sent);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        bytesSent: () => bytesSent,
        gzipBytes: () => gzipBytes,
        failedRequests: () => [...failures],
        // Puts a script before the page's own in every HTML file served from now on.
        setHeadScript: (script) => { headScript = script; },
        // Browsers keep idle connections open, which would hold close() up.
        close: () =>
          new Promise((done) => {
            server.close(done);
            server.closeAllConnections();
          }),
      });
    });
  });
}

module.exports = { serveFolder, withHeadScript };
